#pragma once
// Takes goods of one past sale back: the pieces still returnable per line,
// the pieces chosen, the refund, a confirmation, then the return stored with
// the stock put back and the sale's debt lowered. Ends with true after a
// stored return.
#include "core/records/sale.h"
#include "core/records/sale_item.h"
#include "core/rules/return_draft.h"
#include "ui/app/app_context.h"
#include "ui/kit/page_stack.h"

#include <QList>

#include <QCoro/QCoroTask>

class KitButton;
class LoadingState;
class ProblemState;
class QStackedWidget;
class TextLabel;

namespace returns
{
class LineCard;
}

class ReturnScreen : public Page
{
    Q_OBJECT
public:
    ReturnScreen(const AppContext& context, Sale sale, QList<SaleItem> lines, QWidget* parent = nullptr);

    const ReturnDraft& draft() const { return m_draft; }
    // True from the confirmed dialog until the store has ended.
    bool isStoring() const { return m_storing; }
    // The state shown in place of the lines when reading the earlier returns
    // failed; nullptr when it did not.
    ProblemState* problemState() const;

    // Reads what earlier returns took of the sale; selections that are still
    // possible are kept.
    QCoro::Task<void> loadReturned();
    // Asks, then stores the return; does nothing without a selection, while
    // asking or storing, or once stored.
    QCoro::Task<void> confirm();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Gives the keyboard to the first line that can give a piece back.
    void focusFirstLine();
    void raise(int line);
    void lower(int line);
    // Shows the draft: every line, the refund, the cap note and the button.
    void refresh();
    QString amountText(money::Cents cents) const;
    void finishStoring();

    AppContext m_context;
    ReturnDraft m_draft;

    QStackedWidget* m_stack = nullptr;
    LoadingState* m_loadingState = nullptr;
    ProblemState* m_problemState = nullptr;
    QWidget* m_content = nullptr;
    QList<returns::LineCard*> m_cards;
    TextLabel* m_total = nullptr;
    TextLabel* m_capNote = nullptr;
    KitButton* m_confirm = nullptr;

    int m_loadRun = 0;
    bool m_asking = false;
    bool m_storing = false;
    bool m_done = false;
};
