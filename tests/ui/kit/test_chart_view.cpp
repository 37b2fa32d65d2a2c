// The kit's chart: what it draws follows the chart rule (series, value axis,
// grid, labels), assistive technology reads the series, and a change of look
// recolours it at once.
#include "core/theme/theme.h"
#include "support/screen_harness.h"
#include "ui/kit/chart_view.h"

#include <QAbstractSeries>
#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>

using Entries = QList<ChartView::Entry>;
// Registers the enum with Qt's meta-type system so that QTest::addColumn and QFETCH can carry a
// chart kind through the data rows.
Q_DECLARE_METATYPE(ChartView::Kind)

class TestChartView : public QObject
{
    Q_OBJECT

private slots:
    // Every test starts from the light look, so the colours one test compares never depend on the
    // look another test left behind.
    void init() { ScreenHarness::applyLook(false); }

    // The expected numbers follow one pattern. The axis top is 1.2 times the largest value: 120
    // gives 144 and 250 gives 300. The grid step is a quarter of the largest value: 120 gives 30
    // and 250 gives 62.5. The step never drops below 0.1, so 0.2/4 = 0.05 becomes 0.1. All zeros
    // fall back to the range 0…1 with a step of 0.25.
    void axisGridAndLabelsFollowTheRule_data()
    {
        QTest::addColumn<ChartView::Kind>("kind");
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("step");
        QTest::addColumn<QStringList>("labels");

        const auto line = ChartView::Kind::Line;
        const auto bars = ChartView::Kind::Bars;
        // The labels keep the order of the entries, so "1" comes after "30" and is not sorted
        // before it.
        QTest::newRow("a week across a month's end")
            << line << Entries{{"25", 0}, {"26", 40}, {"27", 0}, {"28", 120}, {"29", 10}, {"30", 0}, {"1", 60}} << 144.0
            << 30.0 << QStringList{"25", "26", "27", "28", "29", "30", "1"};
        QTest::newRow("all zero lies flat on 0 … 1")
            << line << Entries{{"1", 0}, {"2", 0}, {"3", 0}} << 1.0 << 0.25 << QStringList{"1", "2", "3"};
        QTest::newRow("grid never closer than 0.1")
            << bars << Entries{{"9", 0.2}, {"10", 0.1}} << 0.24 << 0.1 << QStringList{"9", "10"};
        // Equal labels (the same day of two months, keys that are no date)
        // each keep their own place.
        QTest::newRow("equal and empty labels")
            << bars << Entries{{"5", 10}, {"5", 20}, {"", 5}, {"", 8}} << 24.0 << 5.0 << QStringList{"5", "5", "", ""};
        // With a single bar, 250 gives a top of 300 and a step of 62.5.
        QTest::newRow("one bar") << bars << Entries{{"3", 250}} << 300.0 << 62.5 << QStringList{"3"};
    }

    void axisGridAndLabelsFollowTheRule()
    {
        QFETCH(ChartView::Kind, kind);
        QFETCH(Entries, entries);
        QFETCH(double, max);
        QFETCH(double, step);
        QFETCH(QStringList, labels);

        // The chart is built from the kind alone; the entries then produce every series and axis
        // checked below.
        ChartView chart(kind);
        chart.setEntries(entries);

        // The series are looked up by position, so the area must come before the line.
        const auto series = chart.chart()->series();
        if (kind == ChartView::Kind::Line) {
            // The shaded area and the line with its points over the same values.
            QCOMPARE(series.size(), 2);
            auto* area = qobject_cast<QAreaSeries*>(series[0]);
            auto* line = qobject_cast<QLineSeries*>(series[1]);
            QVERIFY(area && line);
            QVERIFY(line->pointsVisible());
            // Both the shaded area's upper edge and the line must hold the point (index, value)
            // for each entry. The x coordinate is the entry's position, never its label.
            for (QXYSeries* xy : {static_cast<QXYSeries*>(area->upperSeries()), static_cast<QXYSeries*>(line)}) {
                QCOMPARE(xy->count(), entries.size());
                for (int i = 0; i < entries.size(); ++i)
                    QCOMPARE(xy->at(i), QPointF(i, entries[i].value));
            }
        } else {
            // Bars use one series holding one bar set, with one bar per entry.
            QCOMPARE(series.size(), 1);
            auto* barSeries = qobject_cast<QBarSeries*>(series[0]);
            QVERIFY(barSeries);
            QCOMPARE(barSeries->count(), 1);
            QCOMPARE(barSeries->barSets().first()->count(), entries.size());
        }

        QValueAxis* axis = chart.valueAxis();
        // qFuzzyCompare fails against exactly 0, so adding 1 to both sides checks that the axis
        // minimum is 0.
        QVERIFY(qFuzzyCompare(axis->min() + 1, 1.0));
        QVERIFY2(qFuzzyCompare(axis->max(), max), qPrintable(QString::number(axis->max())));
        // Dynamic ticks are what make the axis honour tickInterval, so the step compared next is
        // the spacing the grid lines are really drawn with.
        QCOMPARE(axis->tickType(), QValueAxis::TicksDynamic);
        QVERIFY2(qFuzzyCompare(axis->tickInterval(), step), qPrintable(QString::number(axis->tickInterval())));
        QVERIFY(axis->isGridLineVisible());
        // The value axis draws only its grid lines; it shows no numbers and no title.
        QVERIFY(!axis->labelsVisible());
        QVERIFY(!axis->isTitleVisible());

        // The category axis along the bottom is checked separately from the value axis.
        const auto bottom = chart.chart()->axes(Qt::Horizontal);
        QCOMPARE(bottom.size(), 1);
        QVERIFY(!bottom.first()->isGridLineVisible()); // no vertical grid lines
        QVERIFY(!bottom.first()->isLineVisible());
        // shownLabels must equal the entries' labels one for one, including duplicates and empty
        // strings.
        QCOMPARE(chart.shownLabels(), labels);
    }

    // The accessible text lists the series through the chart's value format.
    void accessibleTextGivesTheSeries()
    {
        ChartView chart(ChartView::Kind::Line);
        chart.setValueFormat([](double value) { return QString::number(value, 'f', 2) + QStringLiteral(" ج.م"); });
        chart.setEntries({{"30", 120}, {"1", 0}});
        // Each entry reads "label: formatted value", and entries are joined by an Arabic comma and
        // a space.
        const QString expected = QStringLiteral("30: 120.00 ج.م، 1: 0.00 ج.م");
        QCOMPARE(chart.accessibleDescription(), expected);
        QCOMPARE(chart.accessibleName(), expected);

        // A name given by the owner stays; the description follows the data.
        chart.setAccessibleName(QStringLiteral("المبيعات"));
        // After the owner sets a name, new entries change only the description; the name stays.
        chart.setEntries({{"2", 5}});
        QCOMPARE(chart.accessibleName(), QStringLiteral("المبيعات"));
        QCOMPARE(chart.accessibleDescription(), QStringLiteral("2: 5.00 ج.م"));
    }

    void aChangeOfLookRecoloursAtOnce_data()
    {
        QTest::addColumn<ChartView::Kind>("kind");
        QTest::newRow("line") << ChartView::Kind::Line;
        QTest::newRow("bars") << ChartView::Kind::Bars;
    }

    // Recolouring is checked for both kinds, with entries already drawn before the look changes.
    void aChangeOfLookRecoloursAtOnce()
    {
        QFETCH(ChartView::Kind, kind);
        ChartView chart(kind);
        chart.setEntries({{"1", 10}, {"2", 20}});
        // The test goes back to light after dark, so the colours must follow every change, not
        // only the first.
        for (bool dark : {false, true, false}) {
            ScreenHarness::applyLook(dark);
            const ColorScheme& scheme = currentTheme().scheme();
            QCOMPARE(chart.seriesColor(), scheme.primary);
            QCOMPARE(chart.gridColor(), scheme.outline);
            QCOMPARE(chart.labelColor(), scheme.onSurfaceVariant);
        }
        // Dark and light outlines differ, so the grid colour check above can tell the two looks
        // apart.
        QVERIFY(AppTheme::build(AppTheme::defaultAccent(), true).scheme().outline
                != AppTheme::build(AppTheme::defaultAccent(), false).scheme().outline);
    }
};

QTEST_MAIN(TestChartView)
#include "test_chart_view.moc"
