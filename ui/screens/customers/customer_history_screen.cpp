/*
 * Shows one customer's purchase history: a card with the invoice count and the total spent, a debt
 * banner shown while any debt has money remaining, and a lazily built list of invoice cards read a
 * page at a time through a keyset pager keyed on SalePageKey. load() restarts the pager, reads the
 * ledger figures, and only after they are stored reads the first invoice page; a failure reading
 * the figures puts the pager into its failed state, which the list scaffold shows. Clicking a card
 * reads that invoice's items and opens InvoiceDetailsDialog. Paying a debt runs DebtPaymentDialog
 * and then rereads only the figures. showSummary runs again on each pager state change and each
 * settings change, so figures, visibility and the currency word stay in step.
 */
#include "ui/screens/customers/customer_history_screen.h"

#include "core/base/helpers.h"
#include "core/base/money.h"
#include "core/db/areas/ledger_service.h"
#include "core/db/areas/sales_service.h"
#include "core/settings/settings_service.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/lazy_list.h"
#include "ui/kit/list_scaffold.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/problem_state.h"
#include "ui/kit/states.h"
#include "ui/kit/text_label.h"
#include "ui/screens/customers/debt_payment_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace
{

// Arabic texts start at the leading (left) edge of their row like the rest of
// the layout.
constexpr Qt::Alignment kLeading = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;

// The next page is read once a row this close to the end is built.
constexpr int kPrefetchRows = 15;

// Qt::AlignAbsolute makes AlignLeft mean the physical left edge even under a right-to-left layout
// direction.
TextLabel* leadingText(const QString& text, TextStyle style, QWidget* parent, TextColor color = {})
{
    auto* label = new TextLabel(text, style, color, parent);
    label->setAlignment(kLeading);
    return label;
}

// One title serves the card's text, its accessible name and the dialog subtitle, so all three read
// the same.
QString invoiceTitle(const Sale& sale)
{
    return QStringLiteral("فاتورة ") + sale.shownNumber();
}

QFrame* divider(QWidget* parent, Qt::Orientation orientation)
{
    // The look's style sheet paints lines in the border colour.
    auto* line = new QFrame(parent);
    // A horizontal line is held 1 pixel high and a vertical one 1 pixel wide, so neither grows
    // with its layout.
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

// One invoice in the list: number, time, total and payment method.
class InvoiceCard : public Card
{
public:
    // The card is only made clickable here; the screen connects its clicked signal to open the
    // invoice details.
    InvoiceCard(const Sale& sale, const QString& currency, QWidget* parent = nullptr)
        : Card(parent)
    {
        setObjectName(QStringLiteral("invoiceCard"));
        setClickable(true);
        setPadding(14);
        setAccessibleName(invoiceTitle(sale));
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        contentLayout()->addLayout(row);

        auto* icon = new IconView(QStringLiteral("receipt"), 22, Kit::theme().scheme().primary, this);
        icon->setTile(44, 0.12, 12);
        row->addWidget(icon);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(leadingText(invoiceTitle(sale), TextStyle::TitleSmall, this));
        texts->addWidget(leadingText(helpers::formatDateTime(sale.createdAt), TextStyle::BodySmall, this));
        row->addLayout(texts, 1);

        auto* money = new QVBoxLayout;
        money->setSpacing(2);
        TextLabel* total =
            leadingText(helpers::formatCurrency(sale.totalAmount, currency), TextStyle::TitleSmall, this);
        total->setObjectName(QStringLiteral("invoiceTotal"));
        // Unlike the texts, the amount and the method take AlignRight without AlignAbsolute, so
        // their edge follows the layout direction.
        total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        money->addWidget(total);
        TextLabel* method = leadingText(sale.paymentMethod, TextStyle::BodySmall, this);
        method->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        money->addWidget(method);
        row->addLayout(money);
    }
};

} // namespace

// A dialog listing each sold line with its quantity, unit price and line total, then the invoice
// total; it only displays what it is given and reads nothing itself.
InvoiceDetailsDialog::InvoiceDetailsDialog(const Sale& sale, const QList<SaleItem>& items, const QString& currency,
                                           QWidget* parent)
    : KitDialog(QStringLiteral("تفاصيل الفاتورة"), parent)
{
    // The kit's dialog layout, as the payment and confirm dialogs: its title,
    // the content, and the closing button in the button row.
    setObjectName(QStringLiteral("invoiceDetailsDialog"));
    setContentWidth(440);

    TextLabel* subtitle =
        leadingText(invoiceTitle(sale) + QStringLiteral(" - ") + helpers::formatDateTime(sale.createdAt),
                    TextStyle::BodyMedium, this);
    subtitle->setObjectName(QStringLiteral("invoiceSubtitle"));
    contentLayout()->addWidget(subtitle);
    contentLayout()->addWidget(divider(this, Qt::Horizontal));

    // The lines take the height they need, up to a limit past which they scroll.
    auto* lines = new QWidget;
    lines->setObjectName(QStringLiteral("invoiceLines"));
    auto* linesLayout = new QVBoxLayout(lines);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    linesLayout->setSpacing(10);
    const QString& word = currency;
    for (const SaleItem& item : items) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* names = new QVBoxLayout;
        names->setSpacing(0);
        TextLabel* name = leadingText(item.productName, TextStyle::TitleSmall, lines);
        name->setObjectName(QStringLiteral("lineName"));
        names->addWidget(name);
        // The variant text is added only when non-empty, so a line without a variant takes a
        // single text row.
        const QString variant = item.variantLabel();
        if (!variant.isEmpty()) {
            TextLabel* label = leadingText(variant, TextStyle::BodySmall, lines);
            label->setObjectName(QStringLiteral("lineVariant"));
            names->addWidget(label);
        }
        row->addLayout(names, 1);
        // Reads as quantity × unit price, for example "3 × " followed by the formatted unit price.
        TextLabel* quantity = leadingText(QString::number(item.quantity) + QStringLiteral(" × ")
                                              + helpers::formatCurrency(item.unitPrice, word),
                                          TextStyle::BodySmall, lines);
        quantity->setObjectName(QStringLiteral("lineQuantity"));
        row->addWidget(quantity);
        TextLabel* amount =
            leadingText(helpers::formatCurrency(money::fromCents(item.total()), word), TextStyle::TitleSmall, lines);
        amount->setObjectName(QStringLiteral("lineAmount"));
        amount->setMinimumWidth(100);
        amount->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        row->addWidget(amount);
        linesLayout->addLayout(row);
    }
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(lines);
    // The scroll area takes the lines' own height plus 2, capped at 360: lines wanting 200 pixels
    // get 202, lines wanting 500 get 360 and scroll.
    scroll->setFixedHeight(std::min(lines->sizeHint().height() + 2, 360));
    contentLayout()->addWidget(scroll);

    contentLayout()->addWidget(divider(this, Qt::Horizontal));
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(leadingText(QStringLiteral("الإجمالي"), TextStyle::TitleMedium, this), 1);
    TextLabel* total = leadingText(helpers::formatCurrency(sale.totalAmount, word), TextStyle::TitleMedium, this,
                                   TextColor::Role::Primary);
    total->setObjectName(QStringLiteral("invoiceTotal"));
    // The total ends where the line amounts end.
    total->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    total->setMinimumWidth(100);
    totalRow->addWidget(total);
    contentLayout()->addLayout(totalRow);

    // The close button ends the dialog with QDialog::Rejected; the dialog has no other result.
    addButton(QStringLiteral("إغلاق"), KitButton::Variant::Text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("closeButton"));
}

// The pager builds each row's page key with SalePageKey::of and asks the sales service for the
// rows after that key; a customer without an id is asked for as -1.
CustomerHistoryScreen::CustomerHistoryScreen(const AppContext& context, Customer customer, QWidget* parent)
    : Page(QStringLiteral("سجل العميل: ") + customer.name, parent)
    , m_context(context)
    , m_customer(std::move(customer))
    , m_pager(
          this, kPageSize, kPrefetchRows, [](const Sale& row) { return SalePageKey::of(row); },
          [this](std::optional<SalePageKey> after, int limit) {
              return m_context.sales.getCustomerSalesPage(m_customer.id.value_or(-1), after, limit);
          })
{
    setObjectName(QStringLiteral("customerHistoryScreen"));

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("historyContent"));
    content->setAttribute(Qt::WA_StyledBackground, true);
    content->setProperty("page", true);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    // Invoice count and total spent, side by side.
    m_summary = new Card(content);
    m_summary->setObjectName(QStringLiteral("summaryBanner"));
    auto* figures = new QHBoxLayout;
    m_summary->contentLayout()->addLayout(figures);
    // Fills the two label pointers passed by reference, so each figure's value and caption land in
    // the members named at the call.
    auto figure = [&](TextLabel*& value, TextLabel*& label, const QString& caption, const char* name) {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        value = new TextLabel(TextStyle::HeadlineSmall, TextColor::Role::Primary, m_summary);
        value->setObjectName(QString::fromLatin1(name));
        value->setAlignment(Qt::AlignCenter);
        label = new TextLabel(caption, TextStyle::BodyMedium, TextColor::Role::TextSecondary, m_summary);
        label->setAlignment(Qt::AlignCenter);
        box->addWidget(value);
        box->addWidget(label);
        figures->addLayout(box, 1);
    };
    figure(m_countValue, m_countLabel, QStringLiteral("عدد الفواتير"), "invoiceCount");
    // The vertical divider sits between the two figure columns, both added with stretch 1 so they
    // share the width equally.
    m_divider = divider(m_summary, Qt::Vertical);
    figures->addWidget(m_divider);
    figure(m_spentValue, m_spentLabel, QStringLiteral("إجمالي المشتريات"), "totalSpent");
    column->addWidget(m_summary);

    // What is still owed, shown while a debt is open.
    m_debtBanner = new Card(content);
    m_debtBanner->setObjectName(QStringLiteral("debtBanner"));
    auto* debtRow = new QHBoxLayout;
    debtRow->setSpacing(14);
    m_debtBanner->contentLayout()->addLayout(debtRow);
    auto* warning = new IconView(QStringLiteral("warning_amber"), 24, Kit::theme().danger(), m_debtBanner);
    warning->setTile(46, 0.14, 12);
    debtRow->addWidget(warning);
    auto* debtTexts = new QVBoxLayout;
    debtTexts->setSpacing(2);
    m_debtTitle = new TextLabel(QStringLiteral("المديونية الحالية"), TextStyle::TitleSmall,
                                TextColor::Role::TextPrimary, m_debtBanner);
    m_debtCount = new TextLabel(TextStyle::BodySmall, TextColor::Role::TextSecondary, m_debtBanner);
    m_debtCount->setObjectName(QStringLiteral("openDebtCount"));
    // Both debt texts keep to the physical left edge, like the texts made with leadingText.
    m_debtTitle->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_debtCount->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    debtTexts->addWidget(m_debtTitle);
    debtTexts->addWidget(m_debtCount);
    debtRow->addLayout(debtTexts, 1);
    m_debtAmount = new TextLabel(TextStyle::HeadlineSmall, TextColor::Role::Danger, m_debtBanner);
    m_debtAmount->setObjectName(QStringLiteral("debtAmount"));
    debtRow->addWidget(m_debtAmount);
    m_payButton =
        new KitButton(QStringLiteral("سداد"), QStringLiteral("payments"), KitButton::Variant::Filled, m_debtBanner);
    m_payButton->setObjectName(QStringLiteral("payDebtButton"));
    connect(m_payButton, &QAbstractButton::clicked, this, [this] { payDebt(); });
    debtRow->addWidget(m_payButton);
    column->addWidget(m_debtBanner);

    // The invoices, or a note that there are none.
    m_list = new LazyList;
    m_list->setObjectName(QStringLiteral("invoiceList"));
    m_list->setRowHeight(78);
    m_list->setSpacing(10);
    m_list->setFactory([this](int index) { return buildInvoiceCard(index); });
    // The scaffold switches between the list, the empty note, the loading state and the problem
    // state according to the pager.
    m_scaffold = new ListScaffold(m_list, QStringLiteral("receipt_long"), QStringLiteral("لا توجد مشتريات لهذا العميل"),
                                  content);
    m_scaffold->emptyState()->setObjectName(QStringLiteral("historyEmpty"));
    // A retry or a restored file reads the figures with the invoices; the
    // figures follow every state.
    m_scaffold->attach(
        m_pager, "reading a customer's history", [this] { load(); }, [this] { showSummary(); });
    m_scaffold->follow(m_context);
    column->addWidget(m_scaffold, 1);
    setBody(content);

    // The banner background is the danger colour at 10% alpha on a dark theme and 6% on a light
    // one, with a 35% border; the same lambda runs again on every theme change.
    auto tintBanner = [this] {
        const AppTheme& theme = Kit::theme();
        m_debtBanner->setBackgroundColor(Kit::withAlpha(theme.danger(), theme.dark() ? 0.10 : 0.06));
        m_debtBanner->setBorderColor(Kit::withAlpha(theme.danger(), 0.35));
    };
    tintBanner();
    Kit::onThemeChanged(this, tintBanner);
    // The currency word reaches every amount at once.
    connect(&m_context.settings, &SettingsService::changed, this, [this] { showSummary(); });

    // The scaffold is refreshed before the first load so it shows a state from the start; load()
    // refreshes it again after restarting the pager.
    m_scaffold->refresh();
    load();
}

CustomerHistoryScreen::~CustomerHistoryScreen() = default;

ProblemState* CustomerHistoryScreen::problemState() const
{
    // The scaffold's problem state is returned only while the pager is failed, so a stale widget
    // is never reported.
    return m_pager.hasFailed() ? m_scaffold->problemState() : nullptr;
}

// Sums the remaining amount of every debt, including those at zero, while openDebtCount counts
// only those above zero; debts remaining 50, 0 and 20 give a balance of 70 and a count of 2.
double CustomerHistoryScreen::debtBalance() const
{
    double sum = 0;
    for (const DebtModel& debt : m_figures.debts)
        sum += debt.remaining;
    return sum;
}

int CustomerHistoryScreen::openDebtCount() const
{
    int count = 0;
    for (const DebtModel& debt : m_figures.debts) {
        if (debt.remaining > 0)
            ++count;
    }
    return count;
}

QString CustomerHistoryScreen::currency() const
{
    return m_context.settings.get(settings::kCurrency);
}

// Texts are set on every call even while hidden, so they are already current when the pager leaves
// its loading or failed state.
void CustomerHistoryScreen::showSummary()
{
    // The figures show with the invoices (or the note that there are none),
    // not over the loading or problem state.
    const bool shown = !m_pager.isLoading() && !m_pager.hasFailed();
    m_summary->setVisible(shown);
    m_countValue->setText(QString::number(m_figures.invoiceCount));
    m_spentValue->setText(helpers::formatCurrency(m_figures.totalSpent, currency()));
    const int open = openDebtCount();
    // The banner needs both a shown list and at least one debt with money remaining.
    m_debtBanner->setVisible(shown && open > 0);
    m_debtCount->setText(QString::number(open) + QStringLiteral(" عملية آجلة غير مسددة"));
    m_debtAmount->setText(helpers::formatCurrency(debtBalance(), currency()));
}

QWidget* CustomerHistoryScreen::buildInvoiceCard(int index)
{
    // Any index outside the rows read so far gets no card.
    if (index < 0 || index >= m_pager.rows().size())
        return nullptr;
    // The sale is copied so the click lambda keeps its own record even after the pager's rows
    // change.
    const Sale sale = m_pager.rows().at(index);
    auto* card = new InvoiceCard(sale, currency());
    connect(card, &Card::clicked, this, [this, sale] { showInvoiceDetails(sale); });
    return card;
}

// Reads the totals, then the debts, one after the other; the invoice count is narrowed to int and
// the spent total converted from cents.
QCoro::Task<CustomerHistoryScreen::Figures> CustomerHistoryScreen::readFigures(LedgerService& ledger, qint64 customerId)
{
    auto counting = ledger.getCustomerTotals(customerId);
    const CustomerTotals totals = co_await counting;
    auto owing = ledger.getDebtsForCustomer(customerId);
    Figures figures;
    figures.debts = co_await owing;
    figures.invoiceCount = static_cast<int>(totals.invoices);
    figures.totalSpent = money::fromCents(totals.spent);
    co_return figures;
}

QCoro::Task<void> CustomerHistoryScreen::load()
{
    QPointer<CustomerHistoryScreen> self(this);
    LedgerService& ledger = m_context.ledger; // the page may be gone after a suspension
    // restart returns a generation; a result belonging to an older generation is dropped, so a
    // slow earlier load cannot overwrite a newer one.
    const quint64 generation = m_pager.restart(true);
    m_scaffold->refresh();
    try {
        auto reading = readFigures(ledger, m_customer.id.value_or(-1));
        Figures figures = co_await reading;
        // Figures are discarded if the page is gone or another load started while they were read.
        if (!self || !m_pager.isCurrent(generation))
            co_return;
        m_figures = std::move(figures);
    } catch (const std::exception& e) {
        // The failure is reported under this load's generation, so the pager can ignore it if a
        // newer load is current.
        if (self)
            m_pager.fail(generation, e);
        co_return;
    }
    // The invoices are read only after the figures are stored, so the summary and the list come
    // from the same load.
    auto paging = m_pager.readFirstPage(generation, 0, false);
    co_await paging;
}

QCoro::Task<void> CustomerHistoryScreen::loadMore()
{
    return m_pager.loadMore();
}

// Unlike load(), a failure here only shows a message: the pager state and the previous figures
// stay as they were.
QCoro::Task<void> CustomerHistoryScreen::reloadFigures()
{
    QPointer<CustomerHistoryScreen> self(this);
    LedgerService& ledger = m_context.ledger;
    try {
        auto reading = readFigures(ledger, m_customer.id.value_or(-1));
        Figures figures = co_await reading;
        if (!self)
            co_return;
        m_figures = std::move(figures);
        showSummary();
    } catch (const std::exception& e) {
        const QString reason = failures::reasonInArabic(e, "reading a customer's debts");
        if (self)
            showMessage(this, QStringLiteral("فشل تحميل المديونية: ") + reason);
    }
}

// The sale is taken by value because the coroutine may outlive the card that started it.
QCoro::Task<void> CustomerHistoryScreen::showInvoiceDetails(Sale sale)
{
    QPointer<CustomerHistoryScreen> self(this);
    QList<SaleItem> items;
    try {
        // A sale without an id is asked for as -1.
        auto reading = m_context.sales.getSaleItems(sale.id.value_or(-1));
        items = co_await reading;
    } catch (const std::exception& e) {
        const QString reason = failures::reasonInArabic(e, "loading an invoice");
        if (self)
            showMessage(this, QStringLiteral("فشل تحميل الفاتورة: ") + reason);
        co_return;
    }
    if (!self)
        co_return;
    // Held by QPointer because the dialog is a child of the page and can be deleted with it while
    // running; it is hidden and deleted only if it still exists.
    QPointer<InvoiceDetailsDialog> dialog = new InvoiceDetailsDialog(sale, items, currency(), this);
    auto running = Dialogs::run(dialog);
    co_await running;
    if (dialog) {
        dialog->hide();
        dialog->deleteLater();
    }
}

QCoro::Task<void> CustomerHistoryScreen::payDebt()
{
    // Without a stored id there is no customer to record a payment for.
    if (!m_customer.id)
        co_return;
    QPointer<CustomerHistoryScreen> self(this);
    auto collecting =
        DebtPaymentDialog::collect(m_context, this, QStringLiteral("سداد الدين"), *m_customer.id, debtBalance());
    const bool paid = co_await collecting;
    // A cancelled dialog or a page that is gone reads nothing more.
    if (!self || !paid)
        co_return;
    // A payment changes the debts, not the invoices.
    auto reload = reloadFigures();
    co_await reload;
}
