/*
 * Rebuilds the Qt chart from scratch whenever the entries change. rebuild drops the old series and
 * axes and sizes the value axis with report_rules::valueAxis from the largest value. For a line it
 * then adds an area plus a line with points on a category axis; otherwise it adds one bar set on a
 * bar-category axis. applyTheme colours whichever series and axes exist and runs again on each
 * theme change. updateAccessibleText sets the label-and-value text as the description, and as the
 * name unless the owner set one. Equal labels are made distinct with zero-width spaces, which
 * shownLabels strips again.
 */
#include "ui/kit/chart_view.h"

#include "ui/kit/kit_style.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>

namespace
{

// How far the first and last points sit from the chart's ends, in steps
// between points, so that their markers and labels are not cut.
constexpr double kLineEndSpace = 0.35;

// Qt's category axes drop a label already present; equal labels (or several
// empty ones) are told apart by trailing zero-width spaces, which draw nothing.
QStringList distinctLabels(const QList<ChartView::Entry>& entries)
{
    QStringList labels;
    for (const auto& entry : entries) {
        QString label = entry.label;
        // Example: labels "a", "a", "" become "a", "a" plus one zero-width space, and ""; a second
        // empty label would get one space.
        while (labels.contains(label))
            label += QChar(0x200B);
        labels.append(label);
    }
    return labels;
}

QString plainLabel(QString label)
{
    // Strips every zero-width space, so shownLabels matches the entries' labels only when those
    // held none.
    label.remove(QChar(0x200B));
    return label;
}

} // namespace

ChartView::ChartView(Kind kind, QWidget* parent)
    : QChartView(parent)
    , m_kind(kind)
    , m_format([](double value) { return QString::number(value, 'f', 2); })
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 8, 4, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);
    setChart(chart);

    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(Qt::NoBrush);
    // The translucent background, together with the brushes and fills turned off around it, lets
    // the surface behind the chart show through.
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A picture of figures: no keyboard stop, but its text reaches
    // assistive technology.
    setFocusPolicy(Qt::NoFocus);
    setMinimumHeight(120);

    rebuild();
    Kit::onThemeChanged(this, [this] { applyTheme(); });
}

void ChartView::setEntries(const QList<Entry>& entries)
{
    m_entries = entries;
    rebuild();
}

void ChartView::setValueFormat(std::function<QString(double)> format)
{
    m_format = std::move(format);
    updateAccessibleText();
}

QStringList ChartView::shownLabels() const
{
    QStringList labels;
    if (auto* categories = qobject_cast<QCategoryAxis*>(m_labelAxis)) {
        for (const auto& label : categories->categoriesLabels())
            labels.append(plainLabel(label));
    } else if (auto* categories = qobject_cast<QBarCategoryAxis*>(m_labelAxis)) {
        for (const auto& label : categories->categories())
            labels.append(plainLabel(label));
    }
    return labels;
}

QString ChartView::seriesText() const
{
    QStringList parts;
    for (const auto& entry : m_entries) {
        // Falls back to two decimals when setValueFormat was given an empty function.
        const QString value = m_format ? m_format(entry.value) : QString::number(entry.value, 'f', 2);
        parts.append(entry.label.isEmpty() ? value : entry.label + QStringLiteral(": ") + value);
    }
    return parts.join(QStringLiteral("، "));
}

QColor ChartView::seriesColor() const
{
    if (m_line)
        return m_line->color();
    if (m_bars)
        return m_bars->color();
    return Kit::theme().scheme().primary;
}

QColor ChartView::gridColor() const
{
    return m_valueAxis ? m_valueAxis->gridLineColor() : QColor();
}

QColor ChartView::labelColor() const
{
    return m_labelAxis ? m_labelAxis->labelsColor() : QColor();
}

void ChartView::rebuild()
{
    QChart* chart = this->chart();
    chart->removeAllSeries(); // deletes them
    // removeAxis only detaches an axis, so each one is deleted here.
    for (auto* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    // Cleared so that applyTheme and the colour getters skip any kind the new chart does not have.
    m_line = nullptr;
    m_area = nullptr;
    m_bars = nullptr;

    // Starting at 0 means empty or all-negative entries still size the axis from 0.
    double largest = 0;
    for (const auto& entry : m_entries)
        largest = std::max(largest, entry.value);
    m_axis = report_rules::valueAxis(largest);

    m_valueAxis = new QValueAxis;
    m_valueAxis->setRange(0, m_axis.max);
    m_valueAxis->setTickType(QValueAxis::TicksDynamic);
    // Dynamic ticks anchored at 0 put a grid line at each multiple of gridStep.
    m_valueAxis->setTickAnchor(0);
    m_valueAxis->setTickInterval(m_axis.gridStep);
    m_valueAxis->setLabelsVisible(false);
    m_valueAxis->setLineVisible(false);
    m_valueAxis->setTitleVisible(false);
    m_valueAxis->setMinorGridLineVisible(false);
    chart->addAxis(m_valueAxis, Qt::AlignLeft);

    const QStringList labels = distinctLabels(m_entries);
    if (m_kind == Kind::Line) {
        // The shaded area under the line, then the line with its points on
        // top (the area's own outline would also draw its sides).
        auto* upper = new QLineSeries(chart);
        // A second series with the same points draws the visible line and markers, because the
        // area gets no pen.
        m_line = new QLineSeries;
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            upper->append(double(i), m_entries[i].value);
            m_line->append(double(i), m_entries[i].value);
        }
        m_area = new QAreaSeries(upper);
        chart->addSeries(m_area);
        m_line->setPointsVisible(true);
        m_line->setMarkerSize(8);
        chart->addSeries(m_line);

        auto* days = new QCategoryAxis;
        days->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        // Example: 7 entries give a range of −0.35 to 6.35. With no entries, size − 1 is −1, the
        // max makes it 0, and the range is −0.35 to 0.35.
        days->setStartValue(-kLineEndSpace);
        for (qsizetype i = 0; i < labels.size(); ++i)
            days->append(labels[i], double(i));
        const double last = std::max<double>(0, double(m_entries.size() - 1));
        days->setRange(-kLineEndSpace, last + kLineEndSpace);
        m_labelAxis = days;
    } else {
        auto* bars = new QBarSeries;
        m_bars = new QBarSet(QString());
        for (const auto& entry : m_entries)
            m_bars->append(entry.value);
        bars->append(m_bars);
        // Each bar takes 55 % of its category's width.
        bars->setBarWidth(0.55);
        chart->addSeries(bars);
        auto* days = new QBarCategoryAxis;
        days->append(labels);
        m_labelAxis = days;
    }
    m_labelAxis->setGridLineVisible(false);
    m_labelAxis->setMinorGridLineVisible(false);
    m_labelAxis->setLineVisible(false);
    m_labelAxis->setTitleVisible(false);
    chart->addAxis(m_labelAxis, Qt::AlignBottom);
    // Both axes are attached to every series, the area included, so all of them share one scale.
    for (auto* series : chart->series()) {
        series->attachAxis(m_labelAxis);
        series->attachAxis(m_valueAxis);
    }
    applyTheme();
    updateAccessibleText();
}

void ChartView::applyTheme()
{
    const auto& theme = Kit::theme();
    const QColor accent = theme.scheme().primary;
    if (m_area) {
        m_area->setPen(Qt::NoPen);
        // The area is shaded more strongly in a dark look.
        m_area->setBrush(Kit::withAlpha(accent, theme.dark() ? 0.22 : 0.14));
    }
    if (m_line) {
        QPen pen(accent, 2.5);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        m_line->setPen(pen);
        m_line->setColor(accent);
    }
    if (m_bars) {
        m_bars->setColor(accent);
        m_bars->setBorderColor(accent);
    }
    if (m_valueAxis) {
        QPen grid(Kit::withAlpha(theme.scheme().outline, 1.0), 1);
        grid.setStyle(Qt::DashLine);
        m_valueAxis->setGridLinePen(grid);
        // The colour is set again on its own so that gridColor reads the outline back from the
        // axis.
        m_valueAxis->setGridLineColor(theme.scheme().outline);
    }
    if (m_labelAxis) {
        m_labelAxis->setLabelsFont(Kit::font(TextStyle::LabelSmall));
        m_labelAxis->setLabelsColor(theme.scheme().onSurfaceVariant);
    }
}

void ChartView::updateAccessibleText()
{
    const QString text = seriesText();
    setAccessibleDescription(text);
    // The name is the series too, unless the owner named the chart.
    if (accessibleName().isEmpty() || accessibleName() == m_autoName) {
        m_autoName = text;
        setAccessibleName(text);
    }
}
