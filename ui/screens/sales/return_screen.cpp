/*
 * Builds the return page for one past sale around a ReturnDraft, which holds the pieces sold,
 * already returned and chosen for each line. The constructor lays out one LineCard per sale line
 * and a bottom bar. loadReturned then reads the earlier returns and switches the stack from
 * loading, or from the problem state, to the content. Every change the user makes goes through
 * raise or lower into the draft, then through refresh, which writes the draft's numbers and limits
 * into the cards, the total, the cap note and the button. confirm asks, stores through
 * SalesService and, on success, ends the page with true; m_storing and m_done lock the controls
 * during and after the store.
 */
#include "ui/screens/sales/return_screen.h"

#include "core/base/helpers.h"
#include "core/db/areas/sales_service.h"
#include "core/db/data_errors.h"
#include "core/db/data_problem.h"
#include "core/settings/settings_service.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/problem_state.h"
#include "ui/kit/states.h"
#include "ui/kit/text_label.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace
{

// AlignAbsolute keeps left and right literal, so in a right-to-left layout kLeading still means
// the left edge and kTrailing the right edge instead of swapping.
constexpr Qt::Alignment kLeading = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
constexpr Qt::Alignment kTrailing = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
// The lines and the bottom bar keep to a readable column on a wide window.
constexpr int kColumnWidth = 760;

// kChooseText labels the button while nothing is chosen; kConfirmText labels it once a piece is
// chosen, and also serves as the dialog's title, its accept button and the tooltip.
const QString kConfirmText = QStringLiteral("تأكيد الإرجاع");
const QString kChooseText = QStringLiteral("اختر كمية للإرجاع");

// Creates a TextLabel owned by parent; the colour defaults to a value-initialised TextColor and
// the alignment to kLeading.
TextLabel* text(const QString& value, TextStyle style, QWidget* parent, TextColor color = {},
                Qt::Alignment alignment = kLeading)
{
    auto* label = new TextLabel(value, style, color, parent);
    label->setAlignment(alignment);
    return label;
}

// Appends the keys in brackets, e.g. a label with "Ctrl+Enter" becomes "label (Ctrl+Enter)".
QString withKey(const QString& label, const QString& keys)
{
    return label + QStringLiteral(" (") + keys + QLatin1Char(')');
}

} // namespace

namespace returns
{

// One sale line: what it is, what was sold and can still come back, its unit
// price, and the pieces chosen with minus and plus. The + and - keys work on
// the line that holds the focus (its buttons or the card itself).
class LineCard : public Card
{
public:
    // raise and lower are the screen's callbacks, already bound to this line's index; the card
    // only forwards button clicks to them and shows whatever setState last wrote.
    LineCard(const SaleItem& line, std::function<void()> raise, std::function<void()> lower, QWidget* parent)
        : Card(parent)
        , m_line(line)
    {
        setObjectName(QStringLiteral("returnLine"));
        setPadding(14);
        // A click on the card gives the keys to its line; Tab goes to the buttons.
        setFocusPolicy(Qt::ClickFocus);
        const QString variant = line.variantLabel();
        // The title joins product and variant, e.g. a product with the variant "Red" reads
        // "Product - Red"; without a variant it is the product name alone.
        const QString title = variant.isEmpty() ? line.productName : line.productName + QStringLiteral(" - ") + variant;
        setAccessibleName(title);

        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        contentLayout()->addLayout(row);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        TextLabel* name = text(line.productName, TextStyle::TitleMedium, this, TextColor::Role::TextPrimary);
        name->setObjectName(QStringLiteral("lineName"));
        name->setElided(true);
        texts->addWidget(name);
        // The variant row is added only when there is a variant, so a plain product has no empty
        // row between its name and its pieces.
        if (!variant.isEmpty()) {
            TextLabel* label = text(variant, TextStyle::BodySmall, this, TextColor::Role::Highlight);
            label->setObjectName(QStringLiteral("lineVariant"));
            texts->addWidget(label);
        }
        m_pieces = text(QString(), TextStyle::BodySmall, this, TextColor::Role::TextSecondary);
        m_pieces->setObjectName(QStringLiteral("linePieces"));
        texts->addWidget(m_pieces);
        m_price = text(QString(), TextStyle::BodyMedium, this, TextColor::Role::TextPrimary);
        m_price->setObjectName(QStringLiteral("linePrice"));
        texts->addWidget(m_price);
        row->addLayout(texts, 1);

        m_minus = new IconButton(QStringLiteral("remove"), withKey(QStringLiteral("إنقاص"), QStringLiteral("-")), this);
        m_minus->setObjectName(QStringLiteral("minusButton"));
        m_minus->setAccessibleName(QStringLiteral("إنقاص"));
        m_minus->setAccessibleDescription(title);
        m_minus->setFocusPolicy(Qt::StrongFocus);
        // The card is the connection's context, so the callback is disconnected when the card is
        // destroyed.
        connect(m_minus, &QAbstractButton::clicked, this, std::move(lower));
        row->addWidget(m_minus);

        m_selected =
            text(QStringLiteral("0"), TextStyle::TitleMedium, this, TextColor::Role::TextPrimary, Qt::AlignCenter);
        m_selected->setObjectName(QStringLiteral("lineSelected"));
        m_selected->setMinimumWidth(32);
        row->addWidget(m_selected);

        m_plus = new IconButton(QStringLiteral("add"), withKey(QStringLiteral("زيادة"), QStringLiteral("+")), this);
        m_plus->setObjectName(QStringLiteral("plusButton"));
        m_plus->setAccessibleName(QStringLiteral("زيادة"));
        m_plus->setAccessibleDescription(title);
        m_plus->setFocusPolicy(Qt::StrongFocus);
        m_plus->setTinted(true);
        connect(m_plus, &QAbstractButton::clicked, this, std::move(raise));
        row->addWidget(m_plus);
        applyTheme();
        // applyTheme runs once now and again on every theme change, so both buttons keep the
        // current highlight colour.
        Kit::onThemeChanged(this, [this] { applyTheme(); });
    }

    // Writes one line of the draft: sold and returnable go into the pieces text, selected into the
    // count, and canLower and canRaise decide which buttons stay enabled. The currency is passed
    // in on each call, so a changed setting shows at the next refresh.
    void setState(qint64 sold, qint64 returnable, qint64 selected, bool canLower, bool canRaise,
                  const QString& currency)
    {
        const QString pieces = QStringLiteral("المُباع: ") + QString::number(sold) + QStringLiteral(" • قابل للإرجاع: ")
            + QString::number(returnable);
        m_pieces->setText(pieces);
        m_price->setText(helpers::formatCurrency(m_line.unitPrice, currency));
        m_selected->setText(QString::number(selected));
        setAccessibleDescription(pieces + QStringLiteral("، ") + m_price->text());

        // A button that goes off under the focus hands it to its neighbour (or
        // the card), so the keys keep working on this line.
        if (m_plus->hasFocus() && !canRaise) {
            if (canLower)
                m_minus->setFocus();
            else
                setFocus();
        }
        // Both checks run, so when neither button can act, focus lands on the card itself; the
        // card still receives + and -, and clicking a disabled button does nothing.
        if (m_minus->hasFocus() && !canLower) {
            if (canRaise)
                m_plus->setFocus();
            else
                setFocus();
        }
        // Focus moves before the buttons are disabled, because Qt passes focus onward from a
        // widget that is disabled while it holds focus, which could take it off this line.
        m_minus->setEnabled(canLower);
        m_plus->setEnabled(canRaise);
    }

    // Gives the keyboard to the line's "+" when a piece more can come back.
    bool takeKeys()
    {
        // Returns false so that focusFirstLine moves on to the next card when this line cannot
        // give another piece back.
        if (!m_plus->isEnabled())
            return false;
        m_plus->setFocus(Qt::OtherFocusReason);
        return true;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Shift and the keypad flag are masked out, so keypad + and -, and a + typed with Shift,
        // all count; any other modifier, such as Ctrl for the confirm shortcut, falls through.
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        if (modifiers == Qt::NoModifier) {
            if (event->key() == Qt::Key_Plus) {
                // click() does nothing on a disabled button, so a key past the line's limit is
                // ignored; otherwise it reaches raise or lower by the same path as a mouse press.
                m_plus->click();
                event->accept();
                return;
            }
            if (event->key() == Qt::Key_Minus) {
                m_minus->click();
                event->accept();
                return;
            }
        }
        // Any other key is left to Card's own handling.
        Card::keyPressEvent(event);
    }

private:
    void applyTheme()
    {
        const AppTheme& theme = Kit::theme();
        m_plus->setColor(theme.highlight());
        m_minus->setColor(theme.highlight());
    }

    // A copy of the sale line; after construction only its unit price is read.
    SaleItem m_line;
    TextLabel* m_pieces = nullptr;
    TextLabel* m_price = nullptr;
    TextLabel* m_selected = nullptr;
    IconButton* m_minus = nullptr;
    IconButton* m_plus = nullptr;
};

} // namespace returns

using returns::LineCard;

// The draft is built here from the sale and its lines; the figures for earlier returns arrive
// later, through loadReturned.
ReturnScreen::ReturnScreen(const AppContext& context, Sale sale, QList<SaleItem> lines, QWidget* parent)
    : Page(QStringLiteral("إرجاع فاتورة ") + sale.shownNumber(), parent)
    , m_context(context)
    , m_draft(sale, lines)
{
    setObjectName(QStringLiteral("return_screen"));

    // The stack holds the loading state, the problem state and the content; loadReturned decides
    // which one is shown.
    m_stack = new QStackedWidget;
    m_stack->setAttribute(Qt::WA_StyledBackground, true);
    m_stack->setProperty("page", true);
    m_loadingState = new LoadingState(m_stack);
    m_stack->addWidget(m_loadingState);
    m_problemState = new ProblemState(DataProblem::Other, m_stack);
    m_problemState->setObjectName(QStringLiteral("returnProblem"));
    // Retry simply calls loadReturned again; the run counter discards any answer from an earlier
    // attempt that arrives later.
    connect(m_problemState, &ProblemState::retryRequested, this, [this] { loadReturned(); });
    m_stack->addWidget(m_problemState);

    m_content = new QWidget(m_stack);
    m_content->setObjectName(QStringLiteral("returnContent"));
    m_content->setAttribute(Qt::WA_StyledBackground, true);
    m_content->setProperty("page", true);
    auto* outer = new QVBoxLayout(m_content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The lines, in the order of the sale.
    auto* linesPanel = new QWidget;
    linesPanel->setAttribute(Qt::WA_StyledBackground, true);
    linesPanel->setProperty("page", true);
    auto* centre = new QHBoxLayout(linesPanel);
    centre->setContentsMargins(20, 20, 20, 12);
    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    centre->addStretch(1);
    // Stretches of 1 on each side against 100 for the column centre the cards, and kColumnWidth
    // caps their width.
    centre->addLayout(column, 100);
    centre->addStretch(1);
    // Cards are appended in draft order, so m_cards[i] is line i of the draft; refresh and the
    // captured index i both depend on this.
    for (int i = 0; i < m_draft.lines().size(); ++i) {
        auto* card = new LineCard(
            m_draft.lines().at(i), [this, i] { raise(i); }, [this, i] { lower(i); }, linesPanel);
        card->setMaximumWidth(kColumnWidth);
        column->addWidget(card);
        m_cards.append(card);
    }
    column->addStretch(1);
    auto* scroll = new QScrollArea(m_content);
    scroll->setObjectName(QStringLiteral("returnLines"));
    // The scroll area takes no focus itself, so Tab moves directly between the line buttons and
    // the bar.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(linesPanel);
    outer->addWidget(scroll, 1);

    // The bottom bar: the refund and the confirming button.
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(20, 8, 20, 20);
    auto* bar = new Card(m_content);
    bar->setObjectName(QStringLiteral("returnBar"));
    bar->setMaximumWidth(kColumnWidth);
    bar->contentLayout()->setSpacing(12);
    auto* totalRow = new QHBoxLayout;
    totalRow->setSpacing(12);
    totalRow->addWidget(
        text(QStringLiteral("إجمالي المرتجع"), TextStyle::TitleMedium, bar, TextColor::Role::TextPrimary), 1);
    m_total = text(QString(), TextStyle::TitleLarge, bar, TextColor::Role::Danger, kTrailing);
    m_total->setObjectName(QStringLiteral("refundTotal"));
    totalRow->addWidget(m_total);
    bar->contentLayout()->addLayout(totalRow);
    // The cap note stays hidden until refresh finds that the draft's refund is capped.
    m_capNote = text(QStringLiteral("المبلغ محدود بإجمالي الفاتورة"), TextStyle::BodySmall, bar,
                     TextColor::Role::TextSecondary);
    m_capNote->setObjectName(QStringLiteral("capNote"));
    m_capNote->setWordWrap(true);
    m_capNote->hide();
    bar->contentLayout()->addWidget(m_capNote);
    // Created with the choose label; refresh, at the end of the constructor, sets its label, icon
    // and enabled state from the draft.
    m_confirm = new KitButton(kChooseText, KitButton::Variant::Danger, bar);
    m_confirm->setObjectName(QStringLiteral("confirmReturnButton"));
    m_confirm->setFixedHeight(50);
    m_confirm->setToolTip(withKey(kConfirmText, QStringLiteral("Ctrl+Enter")));
    connect(m_confirm, &QAbstractButton::clicked, this, [this] { confirm(); });
    bar->contentLayout()->addWidget(m_confirm);
    barRow->addStretch(1);
    barRow->addWidget(bar, 100);
    barRow->addStretch(1);
    outer->addLayout(barRow);

    m_stack->addWidget(m_content);
    setBody(m_stack);

    // Ctrl with either the main Return key or the keypad Enter confirms;
    // WidgetWithChildrenShortcut limits this to when focus is inside this page.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { confirm(); });
    }

    // A settings change redraws the page, so the amounts follow the current currency setting.
    connect(&m_context.settings, &SettingsService::changed, this, [this] { refresh(); });
    // refresh runs before loadReturned so the cards and the total have text; the line controls
    // stay off because the draft is not loaded yet.
    refresh();
    loadReturned();
}

ProblemState* ReturnScreen::problemState() const
{
    // Answers only while the problem page is current; a failure on a later reload keeps the
    // content and so reports nullptr.
    return m_stack->currentWidget() == m_problemState ? m_problemState : nullptr;
}

QString ReturnScreen::amountText(money::Cents cents) const
{
    // Turns cents back into a money value and formats it with the currency setting as it is now.
    return helpers::formatCurrency(money::fromCents(cents), m_context.settings.get(settings::kCurrency));
}

void ReturnScreen::refresh()
{
    const QString currency = m_context.settings.get(settings::kCurrency);
    // The lines can be edited only once earlier returns are read, and never during or after a
    // store; the draft's own limits then narrow each line further.
    const bool editable = m_draft.isLoaded() && !m_storing && !m_done;
    for (int i = 0; i < m_cards.size(); ++i) {
        m_cards[i]->setState(m_draft.sold(i), m_draft.returnable(i), m_draft.selected(i),
                             editable && m_draft.canLower(i), editable && m_draft.canRaise(i), currency);
    }
    m_total->setText(amountText(m_draft.refund()));
    m_capNote->setVisible(m_draft.isCapped());
    // While storing the button stays busy with its label.
    if (!m_storing) {
        // hasSelection drives the label, the icon and the enabled state together, e.g. choosing
        // one piece enables the button with the confirm label and the return icon, and lowering
        // back to none reverts all three.
        const bool chosen = m_draft.hasSelection() && !m_done;
        m_confirm->setText(chosen ? kConfirmText : kChooseText);
        m_confirm->setIconName(chosen ? QStringLiteral("assignment_return") : QString());
        m_confirm->setEnabled(chosen);
    }
}

void ReturnScreen::raise(int line)
{
    // Repeats the conditions refresh applies to the buttons, because a click or a key can still
    // arrive while storing or after the store.
    if (m_storing || m_done || !m_draft.canRaise(line))
        return;
    m_draft.raise(line);
    refresh();
}

void ReturnScreen::lower(int line)
{
    if (m_storing || m_done || !m_draft.canLower(line))
        return;
    m_draft.lower(line);
    refresh();
}

QCoro::Task<void> ReturnScreen::loadReturned()
{
    QPointer<ReturnScreen> self(this);
    SalesService& sales = m_context.sales;
    const qint64 saleId = m_draft.sale().id.value_or(0);
    // Each call takes a new run number, and only the call whose number is still current may change
    // the screen, so an older read that answers late is dropped.
    const int run = ++m_loadRun;
    // first means the draft is not loaded yet: only then is the loading state shown, and only then
    // does a failure replace the lines with the problem state.
    const bool first = !m_draft.isLoaded();
    if (first)
        m_stack->setCurrentWidget(m_loadingState);

    QMap<qint64, qint64> returned;
    double refunded = 0;
    try {
        // The pieces and the amount are read one after the other; if either read fails, neither is
        // applied.
        auto readingPieces = sales.getReturnedQuantities(saleId);
        returned = co_await readingPieces;
        auto readingAmount = sales.getReturnedAmountForSale(saleId);
        refunded = co_await readingAmount;
    } catch (const std::exception& e) {
        failures::logFailure(e, "reading the returned pieces");
        // A later read has started meanwhile, or the page is gone.
        if (!self || run != m_loadRun)
            co_return;
        // Once loaded, the limits shown stay; the store checks them again.
        if (first) {
            m_problemState->setProblem(classifyDataProblem(e));
            m_stack->setCurrentWidget(m_problemState);
        }
        co_return;
    }
    if (!self || run != m_loadRun)
        co_return;

    // Whatever was chosen and can still come back stays chosen.
    QList<qint64> chosen;
    // The choices are copied before setReturnedBefore; the loop after it raises each line one
    // piece at a time until it reaches its old count or canRaise refuses, e.g. 3 chosen where only
    // 2 may still come back stops at 2.
    for (int i = 0; i < m_draft.lines().size(); ++i)
        chosen.append(m_draft.selected(i));
    m_draft.setReturnedBefore(returned, refunded);
    for (int i = 0; i < chosen.size(); ++i) {
        while (m_draft.selected(i) < chosen.at(i) && m_draft.canRaise(i))
            m_draft.raise(i);
    }
    // Switches to the lines even after an earlier failure, so a retry that succeeds replaces the
    // problem state.
    m_stack->setCurrentWidget(m_content);
    refresh();
    // Focus moves only on the first load; later reloads leave focus where the user has it.
    if (first)
        focusFirstLine();
}

void ReturnScreen::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    // The lines may have been read before the page was shown.
    QPointer<ReturnScreen> self(this);
    // A zero timer waits until showing has finished, so isVisible holds and any focus set on
    // showing is in place before focusFirstLine looks at it.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_draft.isLoaded())
            self->focusFirstLine();
    });
}

void ReturnScreen::focusFirstLine()
{
    // The pieces are chosen first: the keyboard goes to the first line that
    // can give one back, unless the user has already gone somewhere.
    const QWidget* focus = QApplication::focusWidget();
    // Does nothing while the page is hidden, or while focus already sits on a widget inside the
    // page other than the page itself.
    if (!isVisible() || (focus && focus != this && isAncestorOf(focus)))
        return;
    // The first card with an enabled plus takes focus; if no card can, focus stays where it is.
    for (LineCard* card : std::as_const(m_cards)) {
        if (card->takeKeys())
            return;
    }
}

QCoro::Task<void> ReturnScreen::confirm()
{
    // m_asking stops a second dialog from opening while one is open, e.g. on a repeated
    // Ctrl+Enter.
    if (m_asking || m_storing || m_done || !m_draft.hasSelection())
        co_return;
    QPointer<ReturnScreen> self(this);
    SalesService& sales = m_context.sales;

    m_asking = true;
    auto asking =
        ::confirm(this, kConfirmText, QStringLiteral("سيتم إرجاع الكمية للمخزون وتسجيل عملية المرتجع. هل أنت متأكد؟"),
                  kConfirmText);
    const bool yes = co_await asking;
    // The page can be closed while the dialog is open; in that case nothing more runs.
    if (!self)
        co_return;
    m_asking = false;
    // The state is checked again after the dialog, because a store or a change to the selection
    // may have happened while it was open.
    if (!yes || m_storing || m_done || !m_draft.hasSelection())
        co_return;

    // One press, one return: nothing changes or leaves until the store ends.
    m_storing = true;
    // Back is disabled and the button shows as busy; refresh, with m_storing set, disables every
    // line but leaves the button's label alone.
    setBackEnabled(false);
    m_confirm->setBusy(true);
    refresh();

    // The record is stamped with the current time, and the items come from the chosen pieces; both
    // are fixed before the store starts.
    const ReturnModel record = m_draft.buildReturn(QDateTime::currentDateTime());
    const QList<ReturnItem> items = m_draft.buildItems();
    StoredReturn stored;
    try {
        auto storing = sales.storeReturn(record, items);
        stored = co_await storing;
    } catch (const std::exception& e) {
        // The reason and whether the error is a ReturnLimitError are taken while the exception is
        // still at hand, before self is checked.
        const QString reason = failures::reasonInArabic(e, "storing a return");
        const bool overLimit = dynamic_cast<const ReturnLimitError*>(&e) != nullptr;
        if (!self)
            co_return;
        // Nothing was stored: the choices stay and may be confirmed again.
        finishStoring();
        showMessage(this, QStringLiteral("فشل الإرجاع: ") + reason);
        // Another return took pieces of this sale meanwhile: show what is left.
        if (overLimit)
            loadReturned();
        co_return;
    }
    if (!self)
        co_return;

    // m_done is set before finishStoring, so its refresh keeps every control off and focus is not
    // handed back to the button.
    m_done = true;
    setBackResult(true);
    finishStoring();
    QString message = QStringLiteral("تم تسجيل المرتجع وإرجاع الكمية للمخزون");
    // The money paid back is the refund minus the debt it cleared, in cents, e.g. a refund of
    // 50.00 with 20.00 of debt lowered gives 3000 cents. That amount joins the message only when
    // some debt was lowered and something is still left to pay back.
    const money::Cents payBack = money::toCents(stored.refund) - money::toCents(stored.debtLowered);
    if (money::toCents(stored.debtLowered) > 0 && payBack > 0)
        message += QStringLiteral("، ويُرد للعميل ") + amountText(payBack);
    showMessage(this, message);
    // Ends the page with true; openReturn in the sales list reloads only on a true result.
    finish(true);
}

// Lifts the storing lock after either outcome; focus goes to the confirm button only if the return
// was not stored, the button is usable and focus has left the page.
void ReturnScreen::finishStoring()
{
    m_storing = false;
    setBackEnabled(true);
    m_confirm->setBusy(false);
    refresh();
    // The controls went off under the focus while storing: give it back.
    QWidget* focus = QApplication::focusWidget();
    if (!m_done && (!focus || !isAncestorOf(focus)) && m_confirm->isEnabled())
        m_confirm->setFocus();
}
