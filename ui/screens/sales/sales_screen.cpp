/*
 * Shows the sales history as a lazily built list, read page by page and filtered by the search
 * text, with one card per sale. The pager reads each page after the key of the last row it holds,
 * and the LazyList asks buildRow for rows by index; the scaffold links the list, the search field
 * and the empty and problem states to the pager. A row's view or return action first reads that
 * sale's lines through linesToOpen, then pushes a receipt page or a return page. m_opening blocks
 * other opens until that page ends, and a stored return reloads the list in place.
 */
#include "ui/screens/sales/sales_screen.h"

#include "core/base/helpers.h"
#include "core/db/areas/sales_service.h"
#include "core/settings/settings_service.h"
#include "ui/kit/card.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/lazy_list.h"
#include "ui/kit/list_scaffold.h"
#include "ui/kit/message_bar.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/problem_state.h"
#include "ui/kit/search_delay.h"
#include "ui/kit/search_field.h"
#include "ui/kit/section_header.h"
#include "ui/kit/states.h"
#include "ui/kit/status_pill.h"
#include "ui/kit/text_label.h"
#include "ui/screens/sales/return_screen.h"
#include "ui/screens/selling/receipt_screen.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPointer>

#include <functional>

namespace
{

const QString kSearchHint = QStringLiteral("ابحث بالعميل أو رقم الفاتورة...");
// These labels are used both in the visible badge and in the row's accessible description, so the
// two always read the same.
const QString kPartlyReturned = QStringLiteral("مُرتَجع جزئيًا");
const QString kFullyReturned = QStringLiteral("مُرتَجع بالكامل");
const QString kViewTip = QStringLiteral("عرض الفاتورة");
const QString kReturnTip = QStringLiteral("إرجاع");
const QString kOpenFailed = QStringLiteral("تعذر فتح الفاتورة: ");

// The next page is read once a row this close to the end is built.
constexpr int kPrefetchRows = 15;

// Shared by the row's title and its accessible name.
QString invoiceTitle(const Sale& sale)
{
    return QStringLiteral("فاتورة ") + sale.shownNumber();
}

// Customer (or none), seller when known, and time, as the row's grey line.
QString subtitleOf(const SaleSummary& summary)
{
    // A sale with no customer name gets a fixed placeholder, and the seller is added only when
    // known, e.g. "customer • seller • time" or "placeholder • time".
    QString text = summary.customerName.isEmpty() ? QStringLiteral("بدون عميل") : summary.customerName;
    if (!summary.sale.sellerName.isEmpty())
        text += QStringLiteral(" • ") + summary.sale.sellerName;
    return text + QStringLiteral(" • ") + helpers::formatDateTime(summary.sale.createdAt);
}

TextLabel* elidedLabel(const QString& text, TextStyle style, TextColor color, QWidget* parent)
{
    auto* label = new TextLabel(text, style, color, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setElided(true);
    // A fixed height of one text line keeps the elided subtitle on a single line inside the row.
    label->setFixedHeight(label->fontMetrics().height());
    return label;
}

// One sale of the history: receipt icon, number, payment method, refund
// badge, customer • seller • time, total and refunds, and the eye and return
// buttons. Enter opens the receipt.
class SaleRow : public Card
{
public:
    struct Actions
    {
        std::function<void()> view;
        std::function<void()> giveBack;
    };

    SaleRow(const SaleSummary& summary, const QString& currency, Actions actions, QWidget* parent = nullptr)
        : Card(parent)
    {
        setObjectName(QStringLiteral("saleRow"));
        setPadding(12);
        setRadius(14);
        setClickable(true);
        // A tap on the card and the eye button both run view.
        connect(this, &Card::clicked, this, actions.view);

        const AppTheme& theme = Kit::theme();
        const Sale& sale = summary.sale;
        const bool full = summary.fullyReturned;
        // A full return takes precedence over a partial one; partly needs some returned amount
        // without being full, and a sale with nothing returned gets no badge.
        const bool partly = !full && summary.returnedAmount > 0;
        const QString total = helpers::formatCurrency(sale.totalAmount, currency);
        const QString returned = QStringLiteral("مُرتَجع: -") + helpers::formatCurrency(summary.returnedAmount, currency);
        const QString subtitle = subtitleOf(summary);

        // The accessible description lists the same facts as the visible row, in reading order:
        // payment method, badge if any, subtitle, total and returned amount.
        QStringList description{sale.paymentMethod};
        if (full || partly)
            description << (full ? kFullyReturned : kPartlyReturned);
        description << subtitle << total;
        if (summary.returnedAmount > 0)
            description << returned;
        setAccessibleName(invoiceTitle(sale));
        setAccessibleDescription(description.join(QStringLiteral("، ")));

        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        contentLayout()->addLayout(row);

        auto* icon = new IconView(QStringLiteral("receipt"), 22, theme.highlight(), this);
        icon->setObjectName(QStringLiteral("saleIcon"));
        icon->setTile(44, 0.12, 12);
        row->addWidget(icon);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        row->addLayout(texts, 1);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        auto* title = new TextLabel(invoiceTitle(sale), TextStyle::TitleSmall, TextColor::Role::TextPrimary, this);
        title->setObjectName(QStringLiteral("saleTitle"));
        top->addWidget(title);
        auto* method = new StatusPill(sale.paymentMethod, theme.highlight(), this);
        method->setObjectName(QStringLiteral("methodChip"));
        method->setDense(true);
        top->addWidget(method);
        if (full || partly) {
            auto* badge =
                new StatusPill(full ? kFullyReturned : kPartlyReturned, full ? theme.danger() : theme.lowStock(), this);
            badge->setObjectName(QStringLiteral("returnBadge"));
            badge->setDense(true);
            badge->setBold(true);
            top->addWidget(badge);
        }
        top->addStretch(1);
        texts->addLayout(top);
        auto* details = elidedLabel(subtitle, TextStyle::BodySmall, TextColor::Role::TextSecondary, this);
        details->setObjectName(QStringLiteral("saleDetails"));
        texts->addWidget(details);

        auto* money = new QVBoxLayout;
        money->setSpacing(2);
        money->addStretch(1);
        auto* totalLabel = new TextLabel(total, TextStyle::TitleSmall, TextColor::Role::TextPrimary, this);
        totalLabel->setObjectName(QStringLiteral("saleTotal"));
        totalLabel->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        money->addWidget(totalLabel);
        if (summary.returnedAmount > 0) {
            auto* refund = new TextLabel(returned, TextStyle::BodySmall, TextColor::Role::Danger, this);
            refund->setObjectName(QStringLiteral("returnedAmount"));
            refund->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
            money->addWidget(refund);
        }
        money->addStretch(1);
        row->addLayout(money);

        auto* view = new IconButton(QStringLiteral("visibility"), kViewTip, this);
        view->setObjectName(QStringLiteral("viewButton"));
        view->setColor(theme.highlight());
        connect(view, &QAbstractButton::clicked, this, actions.view);
        row->addWidget(view);
        auto* giveBack = new IconButton(QStringLiteral("assignment_return"), kReturnTip, this);
        giveBack->setObjectName(QStringLiteral("returnButton"));
        // A fully returned sale has nothing left to give back, so its return button is muted and
        // disabled.
        giveBack->setColor(full ? theme.palette().textMuted : theme.lowStock());
        giveBack->setEnabled(!full);
        connect(giveBack, &QAbstractButton::clicked, this, actions.giveBack);
        row->addWidget(giveBack);
    }
};

} // namespace

SalesScreen::SalesScreen(const AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_pager(
          this, kPageSize, kPrefetchRows, [](const SaleSummary& row) { return SalePageKey::of(row.sale); },
          [this](std::optional<SalePageKey> after, int limit) {
              // Rows are keyed by SalePageKey::of their sale; each read asks for up to limit sales
              // after the last key held, filtered by m_query as it stands at that call.
              return m_context.sales.getSalesPage(m_query, after, limit);
          })
{
    setObjectName(QStringLiteral("sales_screen"));
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("page", true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto* header = new SectionHeader(QStringLiteral("المبيعات"), QStringLiteral("الفواتير والمرتجعات"), this);
    header->setObjectName(QStringLiteral("salesHeader"));
    m_search = new SearchField(kSearchHint, this);
    m_search->setObjectName(QStringLiteral("salesSearch"));
    m_search->setFixedWidth(320);
    m_search->lineEdit()->setAccessibleName(kSearchHint);
    // The history's query takes up to 200 characters of search text.
    m_search->lineEdit()->setMaxLength(200);
    header->addAction(m_search);
    layout->addWidget(header);

    m_list = new LazyList;
    m_list->setObjectName(QStringLiteral("salesList"));
    m_list->setRowHeight(kRowHeight);
    m_list->setSpacing(10);
    // The list builds rows only on demand, through buildRow, by index into the pager's rows.
    m_list->setFactory([this](int index) { return buildRow(index); });
    m_scaffold = new ListScaffold(m_list, QStringLiteral("receipt_long"), QStringLiteral("لا توجد مبيعات بعد"), this);
    m_scaffold->emptyState()->setObjectName(QStringLiteral("salesEmpty"));
    m_scaffold->setSearch(m_search, this);
    // Each edit reported by the search delay replaces the query and reloads from the first page.
    connect(m_scaffold->search(), &SearchDelay::edited, this, [this](const QString& text) {
        m_query = text;
        loadSales();
    });
    m_scaffold->attach(m_pager, "reading the sales history");
    // The rows take the state colours of the look and the currency word in
    // force; a restored file holds other sales.
    m_scaffold->follow(m_context);
    layout->addWidget(m_scaffold, 1);

    m_scaffold->refresh();
    loadSales();
}

SalesScreen::~SalesScreen() = default;

ProblemState* SalesScreen::problemState() const
{
    // Gives the scaffold's problem state only while the pager's last read has failed.
    return m_pager.hasFailed() ? m_scaffold->problemState() : nullptr;
}

QCoro::Task<void> SalesScreen::loadSales()
{
    // Returns the pager's task, so a caller can await the reload.
    return m_pager.reload();
}

QCoro::Task<void> SalesScreen::loadMoreSales()
{
    return m_pager.loadMore();
}

QWidget* SalesScreen::buildRow(int index)
{
    // An index outside the rows held yields no widget.
    if (index < 0 || index >= m_pager.rows().size())
        return nullptr;
    // The summary is copied and the callbacks capture the sale by value, so a row does not depend
    // on the pager's list, which a reload replaces.
    const SaleSummary summary = m_pager.rows().at(index);
    SaleRow::Actions actions;
    actions.view = [this, sale = summary.sale] { openReceipt(sale); };
    actions.giveBack = [this, sale = summary.sale] { openReturn(sale); };
    // The currency setting is read at the moment each row is built.
    return new SaleRow(summary, m_context.settings.get(settings::kCurrency), actions);
}

QCoro::Task<std::optional<QList<SaleItem>>> SalesScreen::linesToOpen(Sale sale)
{
    // A tap while another page is opening or open, or a sale without an id, gives nothing.
    if (m_opening || !sale.id)
        co_return std::nullopt;
    QPointer<SalesScreen> self(this);
    SalesService& sales = m_context.sales;
    // Until the page it opens has ended, further taps are ignored.
    m_opening = true;
    try {
        auto reading = sales.getSaleItems(*sale.id);
        // On success m_opening stays true; the caller clears it once the page it pushes has ended.
        QList<SaleItem> items = co_await reading;
        if (!self)
            co_return std::nullopt;
        co_return items;
    } catch (const std::exception& e) {
        // On failure the lock is released at once and the reason is shown, so the user can tap
        // again.
        const QString reason = failures::reasonInArabic(e, "reading a sale's lines");
        if (self) {
            m_opening = false;
            showMessage(this, kOpenFailed + reason);
        }
    }
    co_return std::nullopt;
}

QCoro::Task<void> SalesScreen::openReceipt(Sale sale)
{
    QPointer<SalesScreen> self(this);
    auto reading = linesToOpen(sale);
    const std::optional<QList<SaleItem>> items = co_await reading;
    if (!self || !items)
        co_return;
    // Awaiting the push waits until the receipt page ends; only then may another sale be opened.
    auto pushed = PageStack::push(this, new ReceiptScreen(m_context, sale, *items));
    co_await pushed;
    if (!self)
        co_return;
    m_opening = false;
}

QCoro::Task<void> SalesScreen::openReturn(Sale sale)
{
    QPointer<SalesScreen> self(this);
    auto reading = linesToOpen(sale);
    const std::optional<QList<SaleItem>> items = co_await reading;
    if (!self || !items)
        co_return;
    auto pushed = PageStack::push(this, new ReturnScreen(m_context, sale, *items));
    // The result is true only when the return page stored a return; false, no value or a closed
    // screen all skip the reload.
    const std::optional<bool> result = co_await pushed;
    if (!self)
        co_return;
    m_opening = false;
    if (result != std::optional<bool>(true))
        co_return;
    // The row returned on stays where it was.
    auto reloading = m_pager.reloadInPlace();
    // The task ends only after the list has been read again.
    co_await reloading;
}
