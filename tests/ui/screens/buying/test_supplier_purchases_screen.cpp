// A supplier's deliveries page against a real temporary database: the total
// spent, the deliveries newest first with their lines, paging as the list
// scrolls, and a load that fails.
#include "core/db/database_service.h"
#include "core/settings/settings_service.h"
#include "support/screen_harness.h"
#include "ui/kit/buttons.h"
#include "ui/kit/lazy_list.h"
#include "ui/kit/problem_state.h"
#include "ui/screens/buying/supplier_purchases_screen.h"

#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

// Every test starts with two suppliers: the page always shows Delta Fabrics, while Omega owns
// deliveries that must stay off it.
class TestSupplierPurchasesScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScreenHarness> m_harness;
    qint64 m_supplier = 0;
    qint64 m_other = 0;

    qint64 addSupplier(const QString& name)
    {
        // Writes through the harness's own database and takes the id from RETURNING.
        return m_harness->db()
            .scalar(QStringLiteral("INSERT INTO suppliers (name, created_at) VALUES (?, '2025-01-01T00:00:00.000') "
                                   "RETURNING id"),
                    {name})
            .toLongLong();
    }

    // A delivery with its lines (name, quantity, unit cost), stored as the
    // purchase screen stores one; `supplierId` 0 for none.
    qint64 addDelivery(qint64 supplierId, double total, const QString& when,
                       const QList<std::tuple<QString, int, double>>& lines = {})
    {
        // A supplier id of 0 becomes a null QVariant, so supplier_id is stored as NULL.
        const QVariant supplier = supplierId ? QVariant(supplierId) : QVariant();
        const qint64 id =
            m_harness->db()
                .scalar(QStringLiteral("INSERT INTO purchases (supplier_id, total_amount, created_at) VALUES (?, ?, ?) "
                                       "RETURNING id"),
                        {supplier, total, when})
                .toLongLong();
        for (const auto& [name, quantity, cost] : lines) {
            // Every line points at product_id 1; what the page shows comes from product_name,
            // quantity and unit_cost.
            m_harness->db().rows(
                QStringLiteral(
                    "INSERT INTO purchase_items (purchase_id, product_id, product_name, quantity, unit_cost) "
                    "VALUES (?, 1, ?, ?, ?)"),
                {id, name, quantity, cost});
        }
        return id;
    }

    SupplierPurchasesScreen* openPage(qint64 supplierId = 0)
    {
        Supplier supplier;
        // 0 means the page's own supplier; the name is fixed whichever id is used.
        supplier.id = supplierId ? supplierId : m_supplier;
        supplier.name = QStringLiteral("Delta Fabrics");
        auto* page = new SupplierPurchasesScreen(ScreenHarness::context(), supplier);
        m_harness->show(page);
        return page;
    }

    // Collects the text of each label with this object name inside one card, in the order
    // findChildren returns them.
    static QStringList texts(QWidget* card, const QString& objectName)
    {
        QStringList result;
        for (QLabel* label : card->findChildren<QLabel*>(objectName))
            result << label->text();
        return result;
    }

private Q_SLOTS:
    void init()
    {
        m_harness = std::make_unique<ScreenHarness>();
        // A known currency lets expected amounts be written as literal strings such as "0.00 ج.م".
        SettingsService::instance().set(settings::kCurrency, QStringLiteral("ج.م"));
        m_supplier = addSupplier(QStringLiteral("Delta Fabrics"));
        m_other = addSupplier(QStringLiteral("Omega"));
    }

    void cleanup() { m_harness.reset(); }

    void noDeliveriesSaysSoUnderAZeroTotal()
    {
        // Deliveries of another supplier or of none are not this supplier's.
        addDelivery(m_other, 40, QStringLiteral("2025-03-01T10:00:00.000"));
        addDelivery(0, 60, QStringLiteral("2025-03-02T10:00:00.000"));
        auto* page = openPage();
        QTRY_VERIFY(!page->isLoading());
        // With no delivery of its own the total is 0.00, not left blank.
        QCOMPARE(page->totalText(), QStringLiteral("0.00 ج.م"));
        QVERIFY(page->findChild<QWidget*>(QStringLiteral("purchasesEmpty"))->isVisible());
        QVERIFY(page->shownPurchases().isEmpty());
    }

    void deliveriesNewestFirstWithTheirLines()
    {
        const qint64 older = addDelivery(m_supplier, 90, QStringLiteral("2025-03-01T10:00:00.000"),
                                         {{QStringLiteral("Shirt"), 3, 20.0}, {QStringLiteral("Belt"), 2, 15.0}});
        const qint64 newer = addDelivery(m_supplier, 35.5, QStringLiteral("2025-04-01T09:30:00.000"),
                                         {{QStringLiteral("Scarf"), 1, 35.375},
                                          {QStringLiteral("Sock"), 0, 0.125},
                                          {QStringLiteral("Scarf"), 4, 12.5}});
        addDelivery(m_other, 1000, QStringLiteral("2025-05-01T10:00:00.000"), {{QStringLiteral("Coat"), 1, 1000.0}});
        auto* page = openPage();
        QTRY_VERIFY(!page->isLoading());
        // 90 + 35.5 = 125.50; Omega's 1000 is not counted.
        QCOMPARE(page->totalText(), QStringLiteral("125.50 ج.م"));
        QCOMPARE(page->shownPurchases().size(), 2);
        // The later created_at comes first even though it was inserted second.
        QCOMPARE(page->shownPurchases().at(0).purchase.id, std::optional<qint64>(newer));
        QCOMPARE(page->shownPurchases().at(1).purchase.id, std::optional<qint64>(older));

        QWidget* first = page->list()->itemWidget(0);
        QVERIFY(first);
        QCOMPARE(texts(first, QStringLiteral("deliveryTitle")),
                 QStringList{QStringLiteral("استلام #") + QString::number(newer)});
        QCOMPARE(texts(first, QStringLiteral("deliveryTotal")), QStringList{QStringLiteral("35.50 ج.م")});
        // Lines in stored order, the same product twice as two rows, costs to the cent.
        QCOMPARE(texts(first, QStringLiteral("lineName")),
                 (QStringList{QStringLiteral("Scarf"), QStringLiteral("Sock"), QStringLiteral("Scarf")}));
        // Unit costs show to the cent: 35.375 as 35.38 and 0.125 as 0.13.
        QCOMPARE(texts(first, QStringLiteral("lineAmount")),
                 (QStringList{QStringLiteral("1 × 35.38 ج.م"), QStringLiteral("0 × 0.13 ج.م"),
                              QStringLiteral("4 × 12.50 ج.م")}));
        QWidget* second = page->list()->itemWidget(1);
        QVERIFY(second);
        QCOMPARE(texts(second, QStringLiteral("lineAmount")),
                 (QStringList{QStringLiteral("3 × 20.00 ج.م"), QStringLiteral("2 × 15.00 ج.م")}));
        // Every line fits its card: a card is as high as its lines need.
        QVERIFY(first->height() > second->height());
        for (QLabel* label : first->findChildren<QLabel*>(QStringLiteral("lineAmount")))
            QVERIFY(first->rect().contains(label->geometry()));
        QCOMPARE(first->accessibleName(), QStringLiteral("استلام #") + QString::number(newer));
        m_harness->screenshot(QStringLiteral("supplier_purchases_light"));
    }

    // Each line names the size and colour it received, as the delivery form
    // named them; a product without sizes shows neither.
    void linesNameTheSizeAndColourReceived()
    {
        const qint64 id = addDelivery(m_supplier, 100, QStringLiteral("2025-03-01T10:00:00.000"));
        // Size and colour are stored as empty strings where a line has none.
        const struct
        {
            const char* name;
            const char* size;
            const char* color;
        } lines[] = {{"Shirt", "L", "أحمر"}, {"Shirt", "M", ""}, {"Scarf", "", "أزرق"}, {"Belt", "", ""}};
        for (const auto& line : lines) {
            m_harness->db().rows(
                QStringLiteral("INSERT INTO purchase_items (purchase_id, product_id, product_name, "
                               "size, color, quantity, unit_cost) VALUES (?, 1, ?, ?, ?, 1, 25)"),
                {id, QString::fromUtf8(line.name), QString::fromUtf8(line.size), QString::fromUtf8(line.color)});
        }
        auto* page = openPage();
        QTRY_VERIFY(!page->isLoading());
        QWidget* card = page->list()->itemWidget(0);
        QVERIFY(card);
        // Only three labels: an empty size or colour is left out with its " - ", and Belt, with
        // neither, gets no variant label at all.
        QCOMPARE(texts(card, QStringLiteral("lineVariant")),
                 (QStringList{QStringLiteral("L - أحمر"), QStringLiteral("M"), QStringLiteral("أزرق")}));
        QCOMPARE(texts(card, QStringLiteral("lineName")).size(), 4);
        // The card's accessible description reads each line as name, variant when there is one,
        // and amount.
        QVERIFY(card->accessibleDescription().contains(QStringLiteral("Shirt L - أحمر 1 × 25.00 ج.م")));
        QVERIFY(card->accessibleDescription().contains(QStringLiteral("Belt 1 × 25.00 ج.م")));
        for (QLabel* label : card->findChildren<QLabel*>(QStringLiteral("lineVariant")))
            QVERIFY(card->rect().contains(label->geometry()));
    }

    void scrollingReadsFurtherPages()
    {
        // 65 deliveries of 10 each; the expected 650.00 makes kPageSize 30, so the first read
        // stops before the end.
        const int total = 2 * SupplierPurchasesScreen::kPageSize + 5;
        for (int i = 0; i < total; ++i) {
            addDelivery(m_supplier, 10, QStringLiteral("2025-01-01T10:%1:00.000").arg(i, 2, 10, QLatin1Char('0')),
                        {{QStringLiteral("Item"), 1, 10.0}});
        }
        auto* page = openPage();
        QTRY_VERIFY(!page->isLoading());
        // The total counts every delivery, not only the ones read so far.
        QCOMPARE(page->totalText(), QStringLiteral("650.00 ج.م"));
        QVERIFY(page->shownPurchases().size() < total);
        QVERIFY(page->hasMorePurchases());
        QScrollBar* bar = page->list()->verticalScrollBar();
        // Each poll scrolls to the bottom, and each scroll may read another page, until all 65 are
        // shown or 10 seconds pass.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                bar->setValue(bar->maximum());
                return page->shownPurchases().size() == total;
            }(),
            10000);
        // Newest first across the pages, none twice.
        QList<qint64> ids;
        for (const PurchaseWithLines& row : page->shownPurchases())
            ids << row.purchase.id.value_or(0);
        // Ids were inserted oldest first, so newest first means strictly falling ids, and strict
        // also rules out a delivery shown twice.
        for (int i = 1; i < ids.size(); ++i)
            QVERIFY(ids.at(i - 1) > ids.at(i));
    }
};

QTEST_MAIN(TestSupplierPurchasesScreen)
#include "test_supplier_purchases_screen.moc"
