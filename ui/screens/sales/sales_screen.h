#pragma once
// Every sale of the shop's life, newest first, paged as the list scrolls,
// with its customer, seller, time, payment method, total and refunds; a
// search box narrows it. A sale opens its receipt or a return.
#include "core/records/sale.h"
#include "core/records/sale_item.h"
#include "core/records/sale_summary.h"
#include "ui/app/app_context.h"
#include "ui/kit/keyset_pager.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class LazyList;
class ListScaffold;
class ProblemState;
class SearchField;

class SalesScreen : public QWidget
{
    Q_OBJECT
public:
    explicit SalesScreen(const AppContext& context, QWidget* parent = nullptr);
    ~SalesScreen() override;

    // Sales are read a page at a time as the list scrolls.
    static constexpr int kPageSize = 60;
    // Height of one sale row.
    static constexpr int kRowHeight = 76;

    // The first load has not ended yet.
    bool isLoading() const { return m_pager.isLoading(); }
    // The state shown in place of the list when the last load failed; nullptr
    // when it did not.
    ProblemState* problemState() const;
    const QList<SaleSummary>& shownSales() const { return m_pager.rows(); }
    bool hasMoreSales() const { return m_pager.hasMore(); }
    // The search text the shown sales were read for.
    const QString& query() const { return m_query; }
    LazyList* list() const { return m_list; }
    SearchField* searchField() const { return m_search; }
    // A receipt or return page is being opened or is open.
    bool isOpeningPage() const { return m_opening; }

    // What the user can do, also driven by tests.
    // Reads the first page again for the current search; the rows on screen
    // stay until it arrives (the progress indicator shows on the first load only).
    QCoro::Task<void> loadSales();
    QCoro::Task<void> loadMoreSales();
    // The sale's lines, unless a page is already opening or open, or they
    // cannot be read (said in the message bar). Marks a page as opening.
    QCoro::Task<std::optional<QList<SaleItem>>> linesToOpen(Sale sale);
    QCoro::Task<void> openReceipt(Sale sale);
    QCoro::Task<void> openReturn(Sale sale);

private:
    QWidget* buildRow(int index);

    AppContext m_context;
    QString m_query;
    bool m_opening = false;
    KeysetPager<SaleSummary, SalePageKey> m_pager;

    SearchField* m_search = nullptr;
    LazyList* m_list = nullptr;
    ListScaffold* m_scaffold = nullptr;
};
