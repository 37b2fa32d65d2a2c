#pragma once
// Every delivery received from one supplier, newest first, with its lines,
// and what was spent with the supplier in all. Read only. The deliveries are
// read a page at a time as the list scrolls; the total is the sum of every
// stored delivery, not of the pages read.
#include "core/records/purchase_summary.h"
#include "core/records/supplier.h"
#include "ui/app/app_context.h"
#include "ui/kit/keyset_pager.h"
#include "ui/kit/page_stack.h"

#include <QList>

#include <QCoro/QCoroTask>

class Card;
class LazyList;
class ListScaffold;
class ProblemState;
class TextLabel;

class SupplierPurchasesScreen : public Page
{
    Q_OBJECT
public:
    SupplierPurchasesScreen(const AppContext& context, Supplier supplier, QWidget* parent = nullptr);
    ~SupplierPurchasesScreen() override;

    static constexpr int kPageSize = 30;

    const Supplier& supplier() const { return m_supplier; }
    bool isLoading() const { return m_pager.isLoading(); }
    // The state shown in place of the deliveries when the last load failed;
    // nullptr when it did not.
    ProblemState* problemState() const;
    const QList<PurchaseWithLines>& shownPurchases() const { return m_pager.rows(); }
    bool hasMorePurchases() const { return m_pager.hasMore(); }
    const SupplierPurchaseTotals& totals() const { return m_totals; }
    LazyList* list() const { return m_list; }
    // The total spent as shown in the summary.
    QString totalText() const;

    // Reads the total and the first page again (the progress indicator shows).
    QCoro::Task<void> load();
    QCoro::Task<void> loadMore();

private:
    void showSummary();
    QWidget* buildCard(int index);
    QString currency() const;

    AppContext m_context;
    Supplier m_supplier;
    SupplierPurchaseTotals m_totals;
    KeysetPager<PurchaseWithLines, PurchasePageKey> m_pager;

    Card* m_summary = nullptr;
    TextLabel* m_totalLabel = nullptr;
    LazyList* m_list = nullptr;
    ListScaffold* m_scaffold = nullptr;
};
