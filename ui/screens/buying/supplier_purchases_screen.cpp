/*
 * Shows one supplier's deliveries as a lazily built list of cards, under a summary card with the
 * total spent. A KeysetPager reads the rows page by page through getSupplierPurchasesPage, keyed
 * by PurchasePageKey. The LazyList asks buildCard() for each visible index and asks for each row's
 * height, which cardHeight() derives from the row's number of lines so that it matches the
 * fixed-height parts a DeliveryCard lays out. load() reads the supplier's totals first and only
 * then the first page, both under one pager generation. The ListScaffold shows the empty, loading
 * and problem states and runs showSummary() alongside them.
 */
#include "ui/screens/buying/supplier_purchases_screen.h"

#include "core/base/helpers.h"
#include "core/db/areas/purchases_service.h"
#include "core/records/product_variant.h"
#include "core/settings/settings_service.h"
#include "ui/kit/card.h"
#include "ui/kit/failure_reason.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/lazy_list.h"
#include "ui/kit/list_scaffold.h"
#include "ui/kit/problem_state.h"
#include "ui/kit/states.h"
#include "ui/kit/text_label.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace
{

// The next page is read once a card this close to the end is built.
constexpr int kPrefetchRows = 8;

// Fixed heights of a delivery card's parts, so that a card's height is known
// from its number of lines before it is built.
constexpr int kPadding = 14;
constexpr int kTitleHeight = 26;
constexpr int kDateHeight = 18;
constexpr int kLineHeight = 22;
constexpr int kGap = 4;

// The base is the padding on both sides plus the title, one gap and the date. With lines, 2 * kGap
// covers the layout spacing under the date and the extra spacing added before the first line, and
// each further line adds its height and one gap. For example, 0 lines give 28 + 26 + 4 + 18 = 76,
// and 3 lines give 76 + 8 + 66 + 8 = 158.
int cardHeight(int lines)
{
    int height = 2 * kPadding + kTitleHeight + kGap + kDateHeight;
    if (lines > 0)
        height += 2 * kGap + lines * kLineHeight + (lines - 1) * kGap;
    return height;
}

// Arabic texts start at the leading (left) edge of their row like the rest of
// the layout; amounts end at the far edge.
constexpr Qt::Alignment kLeading = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
constexpr Qt::Alignment kTrailing = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;

// Every label gets a fixed height so that a built card is as tall as cardHeight() said it would
// be.
TextLabel* label(const QString& text, TextStyle style, TextColor color, Qt::Alignment alignment, int height,
                 QWidget* parent)
{
    auto* result = new TextLabel(text, style, color, parent);
    result->setAlignment(alignment);
    result->setFixedHeight(height);
    return result;
}

QString deliveryTitle(const Purchase& purchase)
{
    // A delivery without an id is shown as number 0.
    return QStringLiteral("استلام #") + QString::number(purchase.id.value_or(0));
}

// One line of a delivery: "3 × 20.00" and the currency word.
QString lineAmount(const PurchaseItem& item, const QString& currency)
{
    return QString::number(item.quantity) + QStringLiteral(" × ") + helpers::formatCurrency(item.unitCost, currency);
}

// The size and colour a line received ("L - أحمر"), as the delivery form
// names them; empty for a product without sizes.
QString lineVariant(const PurchaseItem& item)
{
    // A line with either a size or a colour gets a label. It is built by a ProductVariant that
    // holds only these two fields.
    if (item.size.isEmpty() && item.color.isEmpty())
        return QString();
    ProductVariant variant;
    variant.size = item.size;
    variant.color = item.color;
    return variant.label();
}

// One delivery: its number and total, its time, and its lines.
class DeliveryCard : public Card
{
public:
    // The accessible description joins the total, the time and one "name variant amount" entry per
    // line with the Arabic comma, so a screen reader hears what the rows show.
    DeliveryCard(const PurchaseWithLines& delivery, const QString& currency, QWidget* parent = nullptr)
        : Card(parent)
    {
        setObjectName(QStringLiteral("deliveryCard"));
        setPadding(kPadding);
        setRadius(14);
        const Purchase& purchase = delivery.purchase;
        const QString title = deliveryTitle(purchase);
        const QString total = helpers::formatCurrency(purchase.totalAmount, currency);
        const QString when = helpers::formatDateTime(purchase.createdAt);
        setAccessibleName(title);
        QStringList description{total, when};
        for (const PurchaseItem& item : delivery.lines) {
            const QString variant = lineVariant(item);
            description << item.productName + (variant.isEmpty() ? QString() : QLatin1Char(' ') + variant)
                    + QLatin1Char(' ') + lineAmount(item, currency);
        }
        setAccessibleDescription(description.join(QStringLiteral("، ")));

        QVBoxLayout* column = contentLayout();
        column->setSpacing(kGap);

        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        auto* icon = new IconView(QStringLiteral("move_to_inbox"), 20, Kit::theme().scheme().primary, this);
        top->addWidget(icon);
        auto* titleLabel =
            label(title, TextStyle::TitleSmall, TextColor::Role::TextPrimary, kLeading, kTitleHeight, this);
        titleLabel->setObjectName(QStringLiteral("deliveryTitle"));
        top->addWidget(titleLabel, 1);
        auto* totalLabel = label(total, TextStyle::TitleSmall, TextColor::Role::Primary, kTrailing, kTitleHeight, this);
        totalLabel->setObjectName(QStringLiteral("deliveryTotal"));
        top->addWidget(totalLabel);
        column->addLayout(top);

        auto* date = label(when, TextStyle::BodySmall, TextColor::Role::TextMuted, kLeading, kDateHeight, this);
        date->setObjectName(QStringLiteral("deliveryDate"));
        column->addWidget(date);

        // This spacing is the second gap that cardHeight() counts. Adding a row part or changing a
        // height here means cardHeight() must change too, or the list gives cards the wrong
        // height.
        if (!delivery.lines.isEmpty())
            column->addSpacing(kGap);
        for (const PurchaseItem& item : delivery.lines) {
            auto* row = new QHBoxLayout;
            row->setSpacing(12);
            auto* name = label(item.productName, TextStyle::BodyMedium, TextColor::Role::TextPrimary, kLeading,
                               kLineHeight, this);
            name->setObjectName(QStringLiteral("lineName"));
            // Long product names are elided so the variant and amount stay visible within the
            // fixed line height.
            name->setElided(true);
            row->addWidget(name, 1);
            const QString variant = lineVariant(item);
            if (!variant.isEmpty()) {
                auto* size =
                    label(variant, TextStyle::LabelLarge, TextColor::Role::Primary, kTrailing, kLineHeight, this);
                size->setObjectName(QStringLiteral("lineVariant"));
                row->addWidget(size);
            }
            auto* amount = label(lineAmount(item, currency), TextStyle::BodyMedium, TextColor::Role::TextSecondary,
                                 kTrailing, kLineHeight, this);
            amount->setObjectName(QStringLiteral("lineAmount"));
            row->addWidget(amount);
            column->addLayout(row);
        }
        column->addStretch(1);
    }
};

} // namespace

// The pager's fetch lambda reads m_context and m_supplier. Both are declared before m_pager, so
// they are initialised before the lambda can run.
SupplierPurchasesScreen::SupplierPurchasesScreen(const AppContext& context, Supplier supplier, QWidget* parent)
    : Page(QStringLiteral("مشتريات ") + supplier.name, parent)
    , m_context(context)
    , m_supplier(std::move(supplier))
    , m_pager(
          this, kPageSize, kPrefetchRows,
          [](const PurchaseWithLines& row) { return PurchasePageKey::of(row.purchase); },
          [this](std::optional<PurchasePageKey> after, int limit) {
              // A supplier without an id is read as id 0.
              return m_context.purchases.getSupplierPurchasesPage(m_supplier.id.value_or(0), after, limit);
          })
{
    setObjectName(QStringLiteral("supplierPurchasesScreen"));

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("supplierPurchasesContent"));
    content->setAttribute(Qt::WA_StyledBackground, true);
    content->setProperty("page", true);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    m_summary = new Card(content);
    m_summary->setObjectName(QStringLiteral("purchasesSummary"));
    auto* summaryRow = new QHBoxLayout;
    summaryRow->setSpacing(12);
    m_summary->contentLayout()->addLayout(summaryRow);
    auto* coin = new IconView(QStringLiteral("monetization_on"), 24, Kit::theme().info(), m_summary);
    coin->setTile(44, 0.12, 12);
    // The tile's colour is taken when it is built; this applies the info colour again when the
    // look changes.
    Kit::onThemeChanged(coin, [coin] { coin->setColor(Kit::theme().info()); });
    summaryRow->addWidget(coin);
    auto* caption = new TextLabel(QStringLiteral("إجمالي المشتريات"), TextStyle::TitleMedium,
                                  TextColor::Role::TextPrimary, m_summary);
    caption->setAlignment(kLeading);
    summaryRow->addWidget(caption, 1);
    m_totalLabel = new TextLabel(TextStyle::HeadlineSmall, TextColor::Role::Info, m_summary);
    m_totalLabel->setObjectName(QStringLiteral("totalSpent"));
    m_totalLabel->setAlignment(kTrailing);
    summaryRow->addWidget(m_totalLabel);
    column->addWidget(m_summary);

    m_list = new LazyList;
    m_list->setObjectName(QStringLiteral("purchasesList"));
    m_list->setSpacing(10);
    // Heights are asked by index before cards exist. An index past the rows read so far gets the
    // height of a card with no lines.
    m_list->setRowHeightFunction([this](int index) {
        const QList<PurchaseWithLines>& rows = m_pager.rows();
        return cardHeight(index < rows.size() ? static_cast<int>(rows.at(index).lines.size()) : 0);
    });
    m_list->setFactory([this](int index) { return buildCard(index); });
    m_scaffold =
        new ListScaffold(m_list, QStringLiteral("move_to_inbox"), QStringLiteral("لا توجد مشتريات بعد"), content);
    m_scaffold->emptyState()->setObjectName(QStringLiteral("purchasesEmpty"));
    // A retry or a restored file reads the total with the deliveries; the
    // summary follows every state.
    m_scaffold->attach(
        m_pager, "reading a supplier's deliveries", [this] { load(); }, [this] { showSummary(); });
    // The currency word reaches every amount at once.
    m_scaffold->follow(m_context);
    // A change of settings may change the currency word, so the total is formatted again.
    connect(&m_context.settings, &SettingsService::changed, this, [this] { showSummary(); });
    column->addWidget(m_scaffold, 1);
    setBody(content);

    // The scaffold shows its state for the still-empty pager before the first read starts.
    m_scaffold->refresh();
    load();
}

SupplierPurchasesScreen::~SupplierPurchasesScreen() = default;

QString SupplierPurchasesScreen::currency() const
{
    return m_context.settings.get(settings::kCurrency);
}

QString SupplierPurchasesScreen::totalText() const
{
    return m_totalLabel->text();
}

QCoro::Task<void> SupplierPurchasesScreen::load()
{
    QPointer<SupplierPurchasesScreen> self(this);
    PurchasesService& purchases = m_context.purchases; // the page may be gone after a suspension
    const qint64 supplierId = m_supplier.id.value_or(0);
    // Starts a new generation and returns its number. Each result below is checked against it, so
    // a load started later makes this one drop its totals and its page.
    const quint64 generation = m_pager.restart(true);
    // The totals are cleared so that totals() gives no sums from the previous read while the new
    // ones are being read.
    m_totals = {};
    m_scaffold->refresh();
    try {
        auto counting = purchases.getSupplierPurchaseTotals(supplierId);
        const SupplierPurchaseTotals totals = co_await counting;
        // If the page is gone or a newer load has begun, the totals are dropped and no page is
        // read.
        if (!self || !m_pager.isCurrent(generation))
            co_return;
        m_totals = totals;
    } catch (const std::exception& e) {
        // A failed totals read fails the whole load through the pager, so the problem state shows
        // instead of a list without a total.
        if (self)
            m_pager.fail(generation, e);
        co_return;
    }
    // The first page is read only after the totals have arrived, under the same generation.
    auto reading = m_pager.readFirstPage(generation, 0, false);
    co_await reading;
}

QCoro::Task<void> SupplierPurchasesScreen::loadMore()
{
    return m_pager.loadMore();
}

ProblemState* SupplierPurchasesScreen::problemState() const
{
    // The scaffold's problem state is reported only while the pager is in its failed state.
    return m_pager.hasFailed() ? m_scaffold->problemState() : nullptr;
}

void SupplierPurchasesScreen::showSummary()
{
    // The summary is hidden together with the list when a load failed.
    m_summary->setVisible(!m_pager.hasFailed());
    // While loading the summary shows the total of no deliveries.
    m_totalLabel->setText(helpers::formatCurrency(m_pager.isLoading() ? 0.0 : m_totals.spent, currency()));
}

QWidget* SupplierPurchasesScreen::buildCard(int index)
{
    // An index outside the rows read so far yields no widget.
    if (index < 0 || index >= m_pager.rows().size())
        return nullptr;
    // The currency word is read when the card is built. Settings changes reach existing cards
    // through the scaffold's follow().
    return new DeliveryCard(m_pager.rows().at(index), currency());
}
