/*
 * Builds the widgets of the report cards. Helpers in the anonymous namespace make the labels,
 * badges, dividers and currency texts that every card uses. MeterBar paints a rounded track with a
 * proportional fill. LoadingCard shows a spinner until a subclass calls stopWaiting and fills
 * body(); ProfitCard, TopProductsCard and SellersCard are filled later through their show* calls.
 * SalesChartCard and DailySalesCard build everything in their constructors from the day list.
 * Colours that depend on the theme are computed again through Kit::onThemeChanged.
 */
#include "ui/screens/figures/report_cards.h"

#include "core/base/helpers.h"
#include "core/base/money.h"
#include "core/rules/report_period.h"
#include "ui/kit/avatar.h"
#include "ui/kit/chart_view.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/spinner.h"
#include "ui/kit/status_pill.h"
#include "ui/kit/text_label.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <functional>
#include <utility>

namespace
{

// AlignAbsolute keeps kStart on the physical left and kEnd on the physical right, even when the
// layout direction is right-to-left.
constexpr Qt::Alignment kStart = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
constexpr Qt::Alignment kEnd = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
// The per-day texts under the bar chart, this many to a line.
constexpr int kDayTextsPerLine = 4;

// Every label in these cards comes through here, so the object name and alignment are set in one
// place; the parent takes ownership.
TextLabel* text(const QString& value, TextStyle style, TextColor color, const QString& name, QWidget* parent,
                Qt::Alignment alignment = kStart)
{
    auto* label = new TextLabel(value, style, color, parent);
    label->setObjectName(name);
    label->setAlignment(alignment);
    return label;
}

TextLabel* cardTitle(const QString& value, QWidget* parent)
{
    return text(value, TextStyle::TitleMedium, TextColor::Role::TextPrimary, QStringLiteral("cardTitle"), parent);
}

// What a card says when it has nothing to show.
TextLabel* emptyNote(const QString& value, QWidget* parent)
{
    // Centred and at least 64 pixels high, so a card with no data still has some body rather than
    // a single line.
    auto* label = text(value, TextStyle::BodyMedium, TextColor::Role::TextSecondary, QStringLiteral("emptyNote"),
                       parent, Qt::AlignCenter);
    label->setMinimumHeight(64);
    return label;
}

// A horizontal rule held at exactly 1 pixel high, so the layout never stretches it.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("divider"));
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    return line;
}

QString amountText(double amount, const QString& currency)
{
    return helpers::formatCurrency(amount, currency);
}

// Turns integer cents back into an amount, so figures kept as cents and figures kept as doubles go
// through the same helpers::formatCurrency call.
QString centsText(money::Cents amount, const QString& currency)
{
    return amountText(money::fromCents(amount), currency);
}

// The first three places have colours of their own, the rest are grey.
QColor rankColor(int rank)
{
    // Rank 1 borrows the theme's lowStock colour; ranks 2 and 3 each pick one of two fixed colours
    // by whether the dark look is on; every other rank uses the muted text colour.
    const AppTheme& theme = Kit::theme();
    const bool dark = theme.dark();
    switch (rank) {
    case 1:
        return theme.lowStock();
    case 2:
        return dark ? QColor(0xFF60A5FA) : QColor(0xFF3B82F6);
    case 3:
        return dark ? QColor(0xFFFB923C) : QColor(0xFFF97316);
    default:
        return theme.palette().textMuted;
    }
}

// A badge whose colour follows the look in force.
StatusPill* themedPill(const QString& value, std::function<QColor()> color, QWidget* parent)
{
    // The colour is a function rather than a value: it is called now, and again on each theme
    // change. It is copied into the hook, so it outlives this call, and the hook is tied to the
    // pill.
    auto* pill = new StatusPill(value, color(), parent);
    pill->setBold(true);
    Kit::onThemeChanged(pill, [pill, color] { pill->setColor(color()); });
    return pill;
}

double share(double part, double whole)
{
    // Gives part as a fraction of whole, clamped to 0…1; a zero or negative whole gives 0 instead
    // of dividing. For example, share(30, 120) is 0.25, and share(150, 100) clamps to 1.0.
    return whole > 0 ? std::clamp(part / whole, 0.0, 1.0) : 0.0;
}

} // namespace

// The fraction is clamped once here, so paintEvent never draws past the track; the bar is 8 pixels
// high and takes any width it is given.
MeterBar::MeterBar(double fraction, QWidget* parent)
    : QWidget(parent)
    , m_fraction(std::clamp(fraction, 0.0, 1.0))
{
    setObjectName(QStringLiteral("meterBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(8);
}

QSize MeterBar::sizeHint() const
{
    return {120, 8};
}

void MeterBar::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = Kit::theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    // Half the height as the radius gives both ends a full round cap.
    const qreal radius = track.height() / 2;
    painter.setBrush(theme.scheme().surfaceContainerHighest);
    painter.drawRoundedRect(track, radius, radius);
    // A zero fraction leaves only the track visible.
    if (m_fraction <= 0)
        return;
    QRectF filled = track;
    // The fill is never narrower than the track is high, so any positive fraction shows at least a
    // round dot. For example, a 200-pixel track at 0.01 would be 2 pixels wide and is raised to 8.
    filled.setWidth(std::max(track.height(), track.width() * m_fraction));
    painter.setBrush(theme.scheme().primary);
    painter.drawRoundedRect(filled, radius, radius);
}

// m_body is added before the spinner, so content added later sits above the spot where the spinner
// was, and it takes that place once the spinner is deleted.
LoadingCard::LoadingCard(QWidget* parent)
    : Card(parent)
{
    m_body = new QVBoxLayout;
    m_body->setSpacing(12);
    m_body->setContentsMargins(0, 0, 0, 0);
    contentLayout()->addLayout(m_body);
    m_spinner = new Spinner(28, this);
    m_spinner->setObjectName(QStringLiteral("cardSpinner"));
    contentLayout()->addWidget(m_spinner, 0, Qt::AlignCenter);
}

// Can be called more than once: after the first call m_spinner is null and only the flag is set.
// The spinner is hidden at once and deleted through the event loop.
void LoadingCard::stopWaiting()
{
    m_waiting = false;
    if (m_spinner) {
        m_spinner->hide();
        m_spinner->deleteLater();
        m_spinner = nullptr;
    }
}

ProfitCard::ProfitCard(QString currency, QWidget* parent)
    : LoadingCard(parent)
    , m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("profitCard"));
    setAccessibleName(QStringLiteral("الأرباح"));
}

// Clears the spinner, then adds a title, three tiles and a note. The card's accessible description
// lists each tile as "label: amount".
void ProfitCard::showProfit(const ProfitFigures& profit)
{
    stopWaiting();
    body()->addWidget(cardTitle(QStringLiteral("الأرباح"), this));

    // name becomes the object name of the tile's amount label; color is the tile's amount colour.
    struct Tile
    {
        const char* name;
        QString label;
        money::Cents amount;
        TextColor color;
    };
    const QList<Tile> tiles = {
        {"grossProfit", QStringLiteral("إجمالي الربح (مبيعات - تكلفة)"), profit.grossProfit,
         TextColor::Role::Available},
        {"profitReturns", QStringLiteral("المرتجعات"), profit.returns, TextColor::Role::Danger},
        {"netProfit", QStringLiteral("صافي الربح"), profit.netProfit(), TextColor::Role::Primary},
    };
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    QStringList description;
    // Each tile is a nested Card with stretch 1, so the three tiles share the row equally.
    for (const Tile& tile : tiles) {
        auto* box = new Card(this);
        box->setObjectName(QStringLiteral("profitTile"));
        box->setRadius(12);
        box->setPadding(12);
        const QString amount = centsText(tile.amount, m_currency);
        box->setAccessibleName(tile.label);
        box->setAccessibleDescription(amount);
        box->contentLayout()->setSpacing(4);
        box->contentLayout()->addWidget(
            text(tile.label, TextStyle::BodySmall, TextColor::Role::TextSecondary, QStringLiteral("tileLabel"), box));
        box->contentLayout()->addWidget(
            text(amount, TextStyle::TitleMedium, tile.color, QString::fromLatin1(tile.name), box));
        row->addWidget(box, 1);
        description << tile.label + QStringLiteral(": ") + amount;
    }
    body()->addLayout(row);

    auto* note = text(QStringLiteral("الربح يُحسب بطرح تكلفة البضاعة (من فواتير الشراء) من المبيعات، ثم خصم المرتجعات."),
                      TextStyle::BodySmall, TextColor::Role::TextMuted, QStringLiteral("profitNote"), this);
    note->setWordWrap(true);
    body()->addWidget(note);
    // The parts are joined with an Arabic comma, so a screen reader hears all three figures as one
    // description.
    setAccessibleDescription(description.join(QStringLiteral("، ")));
}

// With no days the card holds only the empty note: there is no title, and m_chart stays null,
// which chart() reports.
SalesChartCard::SalesChartCard(const QList<DayAmount>& days, const QString& currency, QWidget* parent)
    : Card(parent)
{
    setObjectName(QStringLiteral("salesChartCard"));
    contentLayout()->setSpacing(12);
    if (days.isEmpty()) {
        const QString none = QStringLiteral("لا توجد بيانات لهذه الفترة");
        setAccessibleName(none);
        contentLayout()->addWidget(emptyNote(none, this));
        return;
    }
    const QString title = QStringLiteral("المبيعات خلال الفترة");
    setAccessibleName(title);
    contentLayout()->addWidget(cardTitle(title, this));

    QList<ChartView::Entry> entries;
    for (const DayAmount& day : days)
        entries.append({QString::number(day.day.day()), day.amount});
    m_chart = new ChartView(ChartView::Kind::Bars, this);
    m_chart->setObjectName(QStringLiteral("salesChart"));
    m_chart->setFixedHeight(kChartHeight);
    // The formatter copies currency, so the chart can still format values after the constructor
    // returns.
    m_chart->setValueFormat([currency](double value) { return amountText(value, currency); });
    m_chart->setEntries(entries);
    contentLayout()->addWidget(m_chart);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    // Day i goes to row i / 4, column i % 4. For example, i = 6 lands in row 1, column 2.
    for (int i = 0; i < days.size(); ++i) {
        const DayAmount& day = days.at(i);
        const QString value =
            helpers::formatDate(day.day.startOfDay()) + QStringLiteral(": ") + amountText(day.amount, currency);
        grid->addWidget(
            text(value, TextStyle::BodySmall, TextColor::Role::TextSecondary, QStringLiteral("dayText"), this),
            i / kDayTextsPerLine, i % kDayTextsPerLine);
    }
    // Equal stretch on all four columns keeps them aligned even when the last row is only partly
    // filled.
    for (int column = 0; column < kDayTextsPerLine; ++column)
        grid->setColumnStretch(column, 1);
    contentLayout()->addLayout(grid);
}

// Sorts a copy of the days by date and finds the largest amount; each row's bar is share(amount,
// largest). Amounts 50 and 200 give bars of 0.25 and 1.0. If no amount is above zero, largest
// stays 0 and every bar is empty. An empty list leaves only the title.
DailySalesCard::DailySalesCard(const QList<DayAmount>& days, const QString& currency, QWidget* parent)
    : Card(parent)
{
    setObjectName(QStringLiteral("dailySalesCard"));
    const QString title = QStringLiteral("ملخص المبيعات اليومية");
    setAccessibleName(title);
    contentLayout()->setSpacing(10);
    contentLayout()->addWidget(cardTitle(title, this));

    QList<DayAmount> ordered = days;
    std::sort(ordered.begin(), ordered.end(), [](const DayAmount& a, const DayAmount& b) { return a.day < b.day; });
    double largest = 0;
    for (const DayAmount& day : ordered)
        largest = std::max(largest, day.amount);

    for (const DayAmount& day : ordered) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("dailyRow"));
        const QString date = helpers::formatDate(day.day.startOfDay());
        const QString amount = amountText(day.amount, currency);
        row->setAccessibleName(date);
        row->setAccessibleDescription(amount);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        auto* dateLabel =
            text(date, TextStyle::BodyMedium, TextColor::Role::TextSecondary, QStringLiteral("dayDate"), row);
        // The minimum widths on the date and the amount keep those columns aligned from row to
        // row.
        dateLabel->setMinimumWidth(96);
        line->addWidget(dateLabel);
        line->addWidget(new MeterBar(share(day.amount, largest), row), 1);
        auto* amountLabel =
            text(amount, TextStyle::TitleSmall, TextColor::Role::TextPrimary, QStringLiteral("dayAmount"), row, kEnd);
        amountLabel->setMinimumWidth(120);
        line->addWidget(amountLabel);
        contentLayout()->addWidget(row);
    }
}

TopProductsCard::TopProductsCard(QString currency, QWidget* parent)
    : LoadingCard(parent)
    , m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("topProductsCard"));
    setAccessibleName(QStringLiteral("أفضل المنتجات مبيعاً"));
}

// An empty list swaps the accessible name for the note and adds no title. Otherwise each bar is
// measured against the first row's pieces, so the first row is taken as the largest; a larger
// later row clamps to a full bar.
void TopProductsCard::showProducts(const QList<ProductSales>& rows)
{
    stopWaiting();
    if (rows.isEmpty()) {
        const QString none = QStringLiteral("لا توجد بيانات عن المنتجات المبيعة");
        setAccessibleName(none);
        body()->addWidget(emptyNote(none, this));
        return;
    }
    body()->addWidget(cardTitle(QStringLiteral("أفضل المنتجات مبيعاً"), this));
    // If the first row has zero pieces, share returns 0 and every bar is empty.
    const double first = static_cast<double>(rows.first().pieces);
    for (int i = 0; i < rows.size(); ++i) {
        const ProductSales& product = rows.at(i);
        // The rank comes from the row's position in the list, starting at 1.
        const int rank = i + 1;
        const QString& name = product.productName;
        const qint64 quantity = product.pieces;
        const QString pieces = QString::number(quantity) + QStringLiteral(" قطعة");
        const QString revenue = centsText(product.revenue, m_currency);

        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("productRow"));
        row->setAccessibleName(QString::number(rank) + QStringLiteral(". ") + name);
        row->setAccessibleDescription(pieces + QStringLiteral("، ") + revenue);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        // The rank is captured by value, so the badge can compute its colour again after a theme
        // change.
        auto* badge = themedPill(
            QString::number(rank), [rank] { return rankColor(rank); }, row);
        badge->setObjectName(QStringLiteral("rankBadge"));
        badge->setMinimumWidth(32);
        badge->setAlignment(Qt::AlignCenter);
        line->addWidget(badge);

        auto* middle = new QVBoxLayout;
        middle->setSpacing(6);
        auto* nameLabel =
            text(name, TextStyle::TitleSmall, TextColor::Role::TextPrimary, QStringLiteral("productName"), row);
        // Long product names are elided instead of widening the row.
        nameLabel->setElided(true);
        middle->addWidget(nameLabel);
        middle->addWidget(new MeterBar(share(static_cast<double>(quantity), first), row));
        line->addLayout(middle, 1);

        auto* end = new QVBoxLayout;
        end->setSpacing(2);
        end->addWidget(
            text(pieces, TextStyle::TitleSmall, TextColor::Role::TextPrimary, QStringLiteral("productQty"), row, kEnd));
        end->addWidget(text(revenue, TextStyle::BodySmall, TextColor::Role::TextSecondary,
                            QStringLiteral("productRevenue"), row, kEnd));
        line->addLayout(end);
        body()->addWidget(row);
    }
}

// The heading goes into body() in the constructor, so the title and the rate are shown while the
// rows are still loading. A positive rate shows a badge with the text from
// report_rules::rateBadge; otherwise a stretch pushes a settings hint to the end of the line.
SellersCard::SellersCard(QString currency, double ratePercent, QWidget* parent)
    : LoadingCard(parent)
    , m_currency(std::move(currency))
    , m_rate(ratePercent)
{
    setObjectName(QStringLiteral("sellersCard"));
    const QString title = QStringLiteral("عمولات البائعين");
    setAccessibleName(title);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(cardTitle(title, this));
    if (m_rate > 0) {
        auto* badge = themedPill(
            report_rules::rateBadge(m_rate), [] { return Kit::theme().scheme().primary; }, this);
        badge->setObjectName(QStringLiteral("rateBadge"));
        heading->addWidget(badge);
        heading->addStretch(1);
    } else {
        heading->addStretch(1);
        heading->addWidget(text(QStringLiteral("حدد نسبة العمولة من الإعدادات"), TextStyle::BodySmall,
                                TextColor::Role::TextMuted, QStringLiteral("rateHint"), this));
    }
    body()->addLayout(heading);
}

// Each row's net comes from seller.net(), and the commission is report_rules::commission of that
// net at m_rate. The returns line appears only when returns are above zero, both in view and in
// the accessible description. An empty list shows the note under the heading.
void SellersCard::showSellers(const QList<SellerSales>& rows)
{
    stopWaiting();
    if (rows.isEmpty()) {
        body()->addWidget(emptyNote(QStringLiteral("لا توجد مبيعات ببائعين لهذه الفترة"), this));
        return;
    }
    // With no rate set, the commission texts are shown in the muted colour.
    const TextColor commissionColor = m_rate > 0 ? TextColor::Role::Available : TextColor::Role::TextMuted;
    for (const SellerSales& seller : rows) {
        const QString& name = seller.sellerName;
        const money::Cents returns = seller.returns;
        const QString netText = centsText(seller.net(), m_currency);
        const QString summary = QString::number(seller.saleCount) + QStringLiteral(" فاتورة • صافي ") + netText;
        const QString returned = QStringLiteral("مُرتَجع: -") + centsText(returns, m_currency);
        const QString commissionText =
            QStringLiteral("العمولة: ") + centsText(report_rules::commission(seller.net(), m_rate), m_currency);

        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("sellerRow"));
        QStringList description{summary};
        if (returns > 0)
            description << returned;
        description << netText << commissionText;
        // An empty name is read out as "?", while the avatar and the name label still get the
        // empty name.
        row->setAccessibleName(name.isEmpty() ? QStringLiteral("?") : name);
        row->setAccessibleDescription(description.join(QStringLiteral("، ")));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(12);
        auto* avatar = new Avatar(name, 40, row);
        avatar->setObjectName(QStringLiteral("sellerAvatar"));
        line->addWidget(avatar);

        auto* middle = new QVBoxLayout;
        middle->setSpacing(2);
        auto* nameLabel =
            text(name, TextStyle::TitleSmall, TextColor::Role::TextPrimary, QStringLiteral("sellerName"), row);
        nameLabel->setElided(true);
        middle->addWidget(nameLabel);
        middle->addWidget(
            text(summary, TextStyle::BodySmall, TextColor::Role::TextSecondary, QStringLiteral("sellerSummary"), row));
        if (returns > 0)
            middle->addWidget(
                text(returned, TextStyle::BodySmall, TextColor::Role::Danger, QStringLiteral("sellerReturns"), row));
        line->addLayout(middle, 1);

        auto* end = new QVBoxLayout;
        end->setSpacing(2);
        // The stretches above and below centre the net and the commission vertically against the
        // middle column.
        end->addStretch(1);
        end->addWidget(
            text(netText, TextStyle::TitleSmall, TextColor::Role::TextPrimary, QStringLiteral("sellerNet"), row, kEnd));
        end->addWidget(
            text(commissionText, TextStyle::BodySmall, commissionColor, QStringLiteral("sellerCommission"), row, kEnd));
        end->addStretch(1);
        line->addLayout(end);
        body()->addWidget(row);
    }
    // Without a positive rate there is no divider and no total row.
    if (m_rate <= 0)
        return;
    body()->addWidget(divider(this));
    auto* total = new QWidget(this);
    total->setObjectName(QStringLiteral("commissionTotalRow"));
    const QString label = QStringLiteral("إجمالي العمولات");
    // The total comes from report_rules::totalCommission over all the rows at the same rate.
    const QString amount = centsText(report_rules::totalCommission(rows, m_rate), m_currency);
    total->setAccessibleName(label);
    total->setAccessibleDescription(amount);
    auto* line = new QHBoxLayout(total);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(text(label, TextStyle::TitleSmall, TextColor::Role::TextPrimary,
                         QStringLiteral("commissionTotalLabel"), total));
    line->addStretch(1);
    line->addWidget(text(amount, TextStyle::TitleSmall, TextColor::Role::Available, QStringLiteral("commissionTotal"),
                         total, kEnd));
    body()->addWidget(total);
}
