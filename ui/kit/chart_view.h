#pragma once
// The kit's chart: a line with its points and the area under it shaded, or a
// bar per entry, over a list of (label, value). The value axis follows the
// shop's chart rule (0 … 1.2 × the largest value, a grid line every quarter),
// with horizontal grid lines only, no border and no axis titles; each label
// sits under its point or bar. Coloured from the look in force and recoloured
// as soon as it changes; assistive technology reads the series as text.
#include <QChartView>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "core/rules/report_period.h"

class QAbstractAxis;
class QAreaSeries;
class QBarSet;
class QLineSeries;
class QValueAxis;

class ChartView : public QChartView
{
    Q_OBJECT
public:
    enum class Kind
    {
        Line,
        Bars,
    };

    struct Entry
    {
        QString label;
        double value = 0;
        bool operator==(const Entry&) const = default;
    };

    explicit ChartView(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }

    // Replaces what the chart shows; entries are drawn in the order given.
    void setEntries(const QList<Entry>& entries);
    QList<Entry> entries() const { return m_entries; }

    // How a value reads in the accessible text (two decimals by default; the
    // screens pass the shop's currency format).
    void setValueFormat(std::function<QString(double)> format);

    // The value axis in force and the labels under the points or bars, in
    // the entries' order.
    report_rules::ValueAxis axis() const { return m_axis; }
    QValueAxis* valueAxis() const { return m_valueAxis; }
    QStringList shownLabels() const;
    // "25: 120.00، 26: 0.00، …": every label with its value.
    QString seriesText() const;

    // The colours in force: the series (accent), the grid (outline) and the
    // labels (on-surface-variant).
    QColor seriesColor() const;
    QColor gridColor() const;
    QColor labelColor() const;

private:
    void rebuild();
    void applyTheme();
    void updateAccessibleText();

    Kind m_kind;
    QList<Entry> m_entries;
    std::function<QString(double)> m_format;
    QString m_autoName;
    report_rules::ValueAxis m_axis;
    QValueAxis* m_valueAxis = nullptr;
    QAbstractAxis* m_labelAxis = nullptr;
    QLineSeries* m_line = nullptr;
    QAreaSeries* m_area = nullptr;
    QBarSet* m_bars = nullptr;
};
