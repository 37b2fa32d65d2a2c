// The sales history driven as a cashier would, against a real temporary
// database: refund badges, the search, paging, the receipt and return pages,
// failures and the keyboard.
#include "core/base/helpers.h"
#include "core/db/areas/data_areas.h"
#include "core/db/database_service.h"
#include "support/screen_harness.h"
#include "support/shop_builders.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/lazy_list.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/problem_state.h"
#include "ui/kit/search_field.h"
#include "ui/kit/states.h"
#include "ui/kit/status_pill.h"
#include "ui/kit/text_field.h"
#include "ui/kit/text_label.h"
#include "ui/screens/sales/return_screen.h"
#include "ui/screens/sales/sales_screen.h"
#include "ui/screens/selling/receipt_screen.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QTest>

namespace
{

// (pieces, price) of sale lines, or (pieces of the first line, refund) of returns.
using Pairs = QList<std::pair<int, double>>;

// kPartly and kFull are the two badge texts a returned sale's row can carry; a sale with nothing
// returned carries neither, and its badge label reads empty.
const QString kPartly = QStringLiteral("مُرتَجع جزئيًا");
const QString kFull = QStringLiteral("مُرتَجع بالكامل");
// A sale with no customer, or whose customer was deleted, shows this text where the customer's
// name would go, at the start of its details line.
const QString kNoCustomer = QStringLiteral("بدون عميل");
// kOnAccount is stored as a payment method and is also typed as a search term, so the search
// matches on the method as well as on names.
const QString kOnAccount = QStringLiteral("آجل");

// A sale of `lines` (pieces, unit price) of one product, with its total and
// discount, stored through the service; returns the sale id.
qint64 storeSale(const Pairs& lines, double total, double discount = 0, std::optional<qint64> customer = {},
                 const QString& method = QStringLiteral("نقدي"), const QString& seller = {})
{
    // Every call adds a product of its own, and all the lines of the sale point at it.
    const qint64 product = shop::addProduct(QStringLiteral("Shirt"), 100, 50, 100);
    QList<SaleItem> items;
    // Each pair becomes one line of that product. The sale's total is taken as given, not summed
    // from the lines, so a test can store a 200 subtotal with a total of 100.
    for (const auto& [pieces, price] : lines)
        items << shop::line(product, pieces, price, {}, {}, QStringLiteral("Shirt"));
    // Sales stored one after another get rising times, so the screen, which lists newest first,
    // shows the last one stored at the top.
    Sale sale = shop::sale(total, customer, QDateTime::currentDateTime(), seller);
    sale.discount = discount;
    sale.paymentMethod = method;
    return shop::sell(sale, items);
}

// Returns `pieces` of the sale's line `line` with the refund given.
void storeReturn(qint64 saleId, int line, int pieces, double refund)
{
    // The lines are read back so the return refers to a stored line; `line` indexes that list, and
    // every call here passes 0.
    const QList<SaleItem> sold = awaitResult(DataAreas::shared().sales.getSaleItems(saleId));
    QList<ReturnItem> items{shop::returnLine(sold.at(line), pieces)};
    // The customer is read from the sales table. A NULL column becomes nullopt, so the return of a
    // walk-in sale carries no customer.
    const QVariant customer = shop::scalar(QStringLiteral("SELECT customer_id FROM sales WHERE id = ?"), {saleId});
    const std::optional<qint64> customerId =
        customer.isNull() ? std::nullopt : std::optional<qint64>(customer.toLongLong());
    // awaitResult blocks until the store is done, so the return is in the database before the
    // screen reads it.
    awaitResult(DataAreas::shared().sales.storeReturn(shop::returnOf(saleId, refund, customerId), items));
}

// `count` sales straight into the table, one minute apart from 2025-01-01,
// every `everyNth` one (1-based) for `customer`.
void bulkSales(int count, std::optional<qint64> customer = {}, int everyNth = 0)
{
    // The recursive CTE counts i from 1 to count. Row i gets total i, receipt number i on till A,
    // and a time i minutes after a fixed start, so higher ids are newer. The tests expect row i to
    // get id i. The four parameters bind in order: count, everyNth, the modulus and the customer.
    // qMax keeps the modulus at least 1 when everyNth is 0. For example, count 150 with everyNth 2
    // gives rows 2, 4 … 150, that is 75 sales to the customer.
    shop::rows(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                              "INSERT INTO sales (customer_id, total_amount, payment_method, till_code, receipt_no, "
                              "created_at) SELECT CASE WHEN ? > 0 AND i % ? = 0 THEN ? END, i, 'نقدي', 'A', i, "
                              "strftime('%Y-%m-%dT%H:%M:%S.000', '2025-01-01', '+' || i || ' minutes') FROM n"),
               {count, everyNth, qMax(everyNth, 1), customer ? QVariant(*customer) : QVariant()});
    // The upsert sets till A's last receipt number to count whether or not the till row already
    // exists, so it matches the highest receipt inserted above.
    shop::rows(QStringLiteral("INSERT INTO tills (code, last_receipt_no) VALUES ('A', ?) ON CONFLICT (code) DO "
                              "UPDATE SET last_receipt_no = excluded.last_receipt_no"),
               {count});
}

} // namespace

// init gives each test a fresh harness, and cleanup drops it. Every test stores its data before
// openScreen, because the screen reads the history when it opens.
class TestSalesScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScreenHarness> m_harness;
    // A QPointer, so it becomes null if the screen is destroyed. cleanup clears it before the
    // harness goes.
    QPointer<SalesScreen> m_screen;

    void openScreen()
    {
        m_screen = new SalesScreen(ScreenHarness::context());
        m_harness->show(m_screen);
        // The window must be active: the keyboard test expects focus in the search box from the
        // start.
        QApplication::setActiveWindow(m_harness->window());
        QVERIFY(QTest::qWaitForWindowActive(m_harness->window()));
        // Returns only once the first load is over, so the rows are there when the test reads
        // them.
        QTRY_VERIFY(!m_screen->isLoading());
    }

    QList<qint64> shownIds() const
    {
        QList<qint64> ids;
        for (const SaleSummary& summary : m_screen->shownSales())
            ids << summary.sale.id.value_or(0);
        return ids;
    }

    Card* rowOf(qint64 saleId)
    {
        LazyList* list = m_screen->list();
        // LazyList builds widgets only for some indexes, so a sale whose row is not built yet
        // yields nullptr.
        for (int index : list->builtIndexes()) {
            auto* row = qobject_cast<Card*>(list->itemWidget(index));
            // The size check keeps the lookup inside shownSales if the list and the loaded sales
            // differ in length.
            if (row && index < m_screen->shownSales().size() && m_screen->shownSales().at(index).sale.id == saleId)
                return row;
        }
        return nullptr;
    }

    QString textIn(Card* row, const QString& name)
    {
        auto* label = row ? row->findChild<QLabel*>(name) : nullptr;
        // An empty string when the row is null or has no such label, so tests compare it with
        // QString() for a row that shows nothing there.
        return label ? label->text() : QString();
    }

    void search(const QString& text)
    {
        QLineEdit* line = m_screen->searchField()->lineEdit();
        line->clear();
        // Typed as one insertion: QTest types ASCII keys only.
        line->insert(text);
        // The screen stores the trimmed text, so "  oNA " waits for "oNA". settle then lets the
        // results arrive.
        QTRY_COMPARE(m_screen->query(), text.trimmed());
        settle();
    }

    void scrollToTheEnd()
    {
        // Each round drags the bar to its bottom to pull in the next page. The round limit ends
        // the loop even if more sales are always reported.
        for (int round = 0; round < 20 && m_screen->hasMoreSales(); ++round) {
            QScrollBar* bar = m_screen->list()->verticalScrollBar();
            bar->setValue(bar->maximum());
            settle();
        }
    }

    // Null when no page is pushed over the screen.
    QWidget* topPage() { return PageStack::topPage(m_harness->window()); }

private Q_SLOTS:
    void init() { m_harness = std::make_unique<ScreenHarness>(); }

    void cleanup()
    {
        m_screen = nullptr;
        // The harness goes last, taking the window and the screen with it.
        m_harness.reset();
    }

    void refundBadges_data()
    {
        QTest::addColumn<Pairs>("lines");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("discount");
        // Returns in order: (pieces of the first line, refund).
        QTest::addColumn<Pairs>("returns");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("returned");
        QTest::addColumn<bool>("canReturn");

        const Pairs fourAt50{{4, 50}};
        // Four pieces at 50 make a total of 200 in every case built from fourAt50.
        QTest::newRow("never returned") << fourAt50 << 200.0 << 0.0 << Pairs{} << QString() << QString() << true;
        // Three pieces and 150 back: less than the total, so the badge is kPartly and the return
        // button stays enabled.
        QTest::newRow("150 of 200") << fourAt50 << 200.0 << 0.0 << Pairs{{3, 150}} << kPartly
                                    << QStringLiteral("مُرتَجع: -150.00 ج.م") << true;
        // 150 plus 50 equals the 200 total: the badge is kFull and no more can be returned.
        QTest::newRow("150 then 50") << fourAt50 << 200.0 << 0.0 << Pairs{{3, 150}, {1, 50}} << kFull
                                     << QStringLiteral("مُرتَجع: -200.00 ج.م") << false;
        // Subtotal 200, discount 100: one piece refunded at its unit price
        // reaches the total, but a piece is still on the customer's side.
        const Pairs twoAt100{{2, 100}};
        // One piece refunded at its unit price of 100 reaches the total of 100, yet one of the two
        // pieces is still out, so the badge is kPartly and returning is still allowed.
        QTest::newRow("discounted, money reached, pieces not")
            << twoAt100 << 100.0 << 100.0 << Pairs{{1, 100}} << kPartly << QStringLiteral("مُرتَجع: -100.00 ج.م") << true;
        // The second piece comes back with a refund of 0. The returned amount stays at 100, but
        // every piece is back, so the badge is kFull.
        QTest::newRow("discounted, every piece back") << twoAt100 << 100.0 << 100.0 << Pairs{{1, 100}, {1, 0}} << kFull
                                                      << QStringLiteral("مُرتَجع: -100.00 ج.م") << false;
    }

    void refundBadges()
    {
        QFETCH(Pairs, lines);
        QFETCH(double, total);
        QFETCH(double, discount);
        QFETCH(Pairs, returns);
        QFETCH(QString, badge);
        QFETCH(QString, returned);
        QFETCH(bool, canReturn);
        const qint64 id = storeSale(lines, total, discount);
        for (const auto& [pieces, refund] : returns)
            storeReturn(id, 0, pieces, refund);
        openScreen();
        Card* row = rowOf(id);
        QVERIFY(row);
        QCOMPARE(textIn(row, QStringLiteral("returnBadge")), badge);
        QCOMPARE(textIn(row, QStringLiteral("returnedAmount")), returned);
        // The total is compared against helpers::formatCurrency in the same currency, so the
        // formatting can change without breaking this check.
        QCOMPARE(textIn(row, QStringLiteral("saleTotal")), helpers::formatCurrency(total, QStringLiteral("ج.م")));
        auto* giveBack = row->findChild<IconButton*>(QStringLiteral("returnButton"));
        // The return button is enabled only while something can still be returned.
        QCOMPARE(giveBack->isEnabled(), canReturn);
        // Everything the row shows reaches assistive technology.
        if (!badge.isEmpty())
            QVERIFY(row->accessibleDescription().contains(badge));
        // The accessible description must carry each text the row shows, checked only when that
        // text is not empty.
        if (!returned.isEmpty())
            QVERIFY(row->accessibleDescription().contains(returned));
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected"); // labels of the sales shown, newest first
        // Newest first: the sale stored last, "gone", heads the list.
        QTest::newRow("empty shows all") << QString() << QStringList{"gone", "account", "walk-in", "mona"};
        // The surrounding spaces and the mixed case still match "Mona Adel", so both of her sales
        // are found.
        QTest::newRow("part of a name in other case") << QStringLiteral("  oNA ") << QStringList{"account", "mona"};
        // Only the on-account sale matches: the search also looks at the payment method.
        QTest::newRow("on account") << kOnAccount << QStringList{"account"};
        // Karim's sale stays, but once he is deleted his name is no longer searched.
        QTest::newRow("deleted customer's name finds nothing") << QStringLiteral("karim") << QStringList{};
        QTest::newRow("nothing matches") << QStringLiteral("zzz") << QStringList{};
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        const qint64 mona = shop::addCustomer(QStringLiteral("Mona Adel"));
        const qint64 karim = shop::addCustomer(QStringLiteral("Karim"));
        QMap<qint64, QString> labels;
        labels[storeSale({{1, 10}}, 10, 0, mona)] = QStringLiteral("mona");
        labels[storeSale({{1, 10}}, 10)] = QStringLiteral("walk-in");
        labels[storeSale({{1, 10}}, 10, 0, mona, kOnAccount)] = QStringLiteral("account");
        labels[storeSale({{1, 10}}, 10, 0, karim)] = QStringLiteral("gone");
        // The customer is deleted after his sale is stored, so that sale remains with no customer.
        awaitResult(DataAreas::shared().catalogue.deleteCustomer(karim));
        openScreen();
        search(text);
        QStringList shown;
        for (qint64 id : shownIds())
            shown << labels.value(id);
        QCOMPARE(shown, expected);
        const bool empty = expected.isEmpty();
        // The empty state is visible exactly when the search finds nothing.
        QCOMPARE(m_screen->findChild<EmptyState*>(QStringLiteral("salesEmpty"))->isVisible(), empty);
        if (expected.contains(QStringLiteral("gone"))) {
            const qint64 gone = labels.key(QStringLiteral("gone"));
            // The row of a sale whose customer was deleted starts its details with kNoCustomer.
            QVERIFY(textIn(rowOf(gone), QStringLiteral("saleDetails")).startsWith(kNoCustomer));
        }
    }

    void searchByNumber()
    {
        // 120 sales give receipts A-000001 to A-000120, so 112 and 120 also contain the digits 12.
        bulkSales(120);
        openScreen();
        // Receipt A-000012 as printed or typed short; never 112 or 120, which
        // hold the digits.
        for (const QString& text : {QStringLiteral("A-000012"), QStringLiteral("a-12"), QStringLiteral("12")}) {
            search(text);
            // Each form of the number finds only sale 12, not every receipt that contains its
            // digits.
            QCOMPARE(shownIds(), (QList<qint64>{12}));
        }
        search(QStringLiteral("B-12"));
        // The same number on another till's prefix matches nothing.
        QCOMPARE(shownIds(), QList<qint64>{});
    }

    void rowShowsTheSale()
    {
        const qint64 mona = shop::addCustomer(QStringLiteral("Mona"));
        // Stored first, so it gets receipt A-000001, and it is listed second because the later
        // sale is newer.
        const qint64 id = storeSale({{2, 60}}, 120, 0, mona, kOnAccount, QStringLiteral("Sara"));
        const qint64 plain = storeSale({{1, 30}}, 30);
        openScreen();
        Card* row = rowOf(id);
        QVERIFY(row);
        QCOMPARE(textIn(row, QStringLiteral("saleTitle")), QStringLiteral("فاتورة A-000001"));
        QCOMPARE(textIn(row, QStringLiteral("methodChip")), kOnAccount);
        // Index 1 is this sale, the older of the two.
        const Sale sale = m_screen->shownSales().at(1).sale;
        // The details join customer, seller and time with " • ".
        QCOMPARE(textIn(row, QStringLiteral("saleDetails")),
                 QStringLiteral("Mona • Sara • ") + helpers::formatDateTime(sale.createdAt));
        // Without customer nor seller: "بدون عميل" and the time only.
        QCOMPARE(textIn(rowOf(plain), QStringLiteral("saleDetails")),
                 kNoCustomer + QStringLiteral(" • ")
                     + helpers::formatDateTime(m_screen->shownSales().at(0).sale.createdAt));
        QCOMPARE(row->findChild<IconButton*>(QStringLiteral("viewButton"))->accessibleName(),
                 QStringLiteral("عرض الفاتورة"));
        // Both icon buttons have accessible names, since they show no text.
        QCOMPARE(row->findChild<IconButton*>(QStringLiteral("returnButton"))->accessibleName(),
                 QStringLiteral("إرجاع"));
    }

    void emptyHistory()
    {
        openScreen();
        auto* empty = m_screen->findChild<EmptyState*>(QStringLiteral("salesEmpty"));
        // Without any stored sale, the empty state shows instead of the list.
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->title(), QStringLiteral("لا توجد مبيعات بعد"));
    }

    void pagesArriveInOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        // 150 sales is more than one page, so paging is always exercised.
        QTest::newRow("whole history") << QString() << 150;
        // Every second sale is Mona's: 75 of them, over more than one page.
        QTest::newRow("search across pages") << QStringLiteral("MONA") << 75;
    }

    void pagesArriveInOrder()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const qint64 mona = shop::addCustomer(QStringLiteral("Mona"));
        bulkSales(150, mona, 2);
        // Two more at one instant: the newer id comes first.
        shop::exec(QStringLiteral("UPDATE sales SET created_at = '2030-01-01T00:00:00.000' WHERE id IN (10, 20)"));
        // Ids 10 and 20 were moved to a later instant they share, so they lead the list with the
        // higher id first. The rest follow by falling time.
        openScreen();
        if (!text.isEmpty())
            search(text);
        // The first page fills exactly kPageSize and says more are coming; the search case relies
        // on 75 being more than one page.
        QCOMPARE(m_screen->shownSales().size(), SalesScreen::kPageSize);
        QVERIFY(m_screen->hasMoreSales());
        scrollToTheEnd();
        // Pages arrive asynchronously, hence the wait for the final count.
        QTRY_COMPARE(m_screen->shownSales().size(), expected);
        QVERIFY(!m_screen->hasMoreSales());
        const QList<qint64> ids = shownIds();
        // The set is as large as the list, so no sale came twice across page boundaries.
        QCOMPARE(QSet<qint64>(ids.begin(), ids.end()).size(), expected);
        QCOMPARE(ids.mid(0, 2), (QList<qint64>{20, 10}));
        // From index 2 on, ids strictly fall, because time rises with id in bulkSales.
        for (int i = 2; i + 1 < ids.size(); ++i)
            QVERIFY2(ids.at(i) > ids.at(i + 1), qPrintable(QString::number(i)));
        if (!text.isEmpty()) {
            // With a search, every page holds only Mona's sales.
            for (const SaleSummary& summary : m_screen->shownSales())
                QCOMPARE(summary.customerName, QStringLiteral("Mona"));
        }
    }

    void eyeOpensTheReceipt()
    {
        const qint64 product = shop::addProduct(QStringLiteral("Blue dress"), 80, 40, 10);
        const qint64 id =
            shop::sell(shop::sale(160), {shop::line(product, 2, 80, {}, {}, QStringLiteral("Blue dress"))});
        openScreen();
        auto* eye = rowOf(id)->findChild<IconButton*>(QStringLiteral("viewButton"));
        // A second tap while the page opens is ignored.
        QTest::mouseClick(eye, Qt::LeftButton);
        // The second tap comes while the receipt page is still opening; depth 1 below shows it
        // pushed nothing more.
        QTest::mouseClick(eye, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<ReceiptScreen*>(topPage()));
        settle();
        QCOMPARE(PageStack::depth(m_harness->window()), 1);
        QStringList names;
        // The receipt lists the stored line by product name.
        for (QLabel* label : topPage()->findChildren<QLabel*>(QStringLiteral("lineName")))
            names << label->text();
        QCOMPARE(names, QStringList{QStringLiteral("Blue dress")});
        qobject_cast<Page*>(topPage())->goBack();
        QTRY_VERIFY(!topPage());
        // The opening flag clears once the page is gone, which lets the next tap open a page
        // again.
        QTRY_VERIFY(!m_screen->isOpeningPage());
    }

    void returnPageReloadsOnlyAfterAReturn_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("ended with true") << true;
        QTest::newRow("left without result") << false;
    }

    void returnPageReloadsOnlyAfterAReturn()
    {
        QFETCH(bool, stored);
        const qint64 id = storeSale({{4, 50}}, 200);
        openScreen();
        QTest::mouseClick(rowOf(id)->findChild<IconButton*>(QStringLiteral("returnButton")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<ReturnScreen*>(topPage()));
        // The return is stored behind the page's back either way; only a
        // page ending with true makes the list read it.
        storeReturn(id, 0, 3, 150);
        // The page ends in either of two ways: finish(true) makes the list reload and show
        // kPartly; goBack leaves the old rows, so no badge appears.
        auto* page = qobject_cast<Page*>(topPage());
        if (stored)
            page->finish(true);
        else
            page->goBack();
        QTRY_VERIFY(!topPage());
        // The old rows stay on screen while the list is read again.
        QVERIFY(m_screen->list()->isVisible());
        QVERIFY(!m_screen->findChild<LoadingState*>()->isVisible());
        settle();
        QTRY_VERIFY(rowOf(id));
        QCOMPARE(textIn(rowOf(id), QStringLiteral("returnBadge")), stored ? kPartly : QString());
    }

    void unreadableLinesDoNotOpen_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("receipt") << QStringLiteral("viewButton");
        QTest::newRow("return") << QStringLiteral("returnButton");
    }

    void unreadableLinesDoNotOpen()
    {
        QFETCH(QString, button);
        const qint64 id = storeSale({{1, 10}}, 10);
        openScreen();
        // Renaming the lines table makes reading a sale's lines fail while the sales themselves
        // still show.
        shop::exec(QStringLiteral("ALTER TABLE sale_items RENAME TO sale_items_away"));
        QTest::mouseClick(rowOf(id)->findChild<IconButton*>(button), Qt::LeftButton);
        // Both buttons report the failure through the harness message, push no page and clear the
        // opening flag.
        QTRY_VERIFY(m_harness->message().startsWith(QStringLiteral("تعذر فتح الفاتورة: ")));
        QVERIFY(!topPage());
        QVERIFY(!m_screen->isOpeningPage());
        // Once readable again it opens.
        shop::exec(QStringLiteral("ALTER TABLE sale_items_away RENAME TO sale_items"));
        QTest::mouseClick(rowOf(id)->findChild<IconButton*>(button), Qt::LeftButton);
        // Any page will do: receipt or return, depending on the button.
        QTRY_VERIFY(topPage());
        qobject_cast<Page*>(topPage())->goBack();
        QTRY_VERIFY(!topPage());
    }

    void keyboardOnly()
    {
        const qint64 first = storeSale({{1, 10}}, 10);
        const qint64 second = storeSale({{1, 20}}, 20);
        openScreen();
        QLineEdit* box = m_screen->searchField()->lineEdit();
        // The screen opens with focus in the search box.
        QTRY_VERIFY(box->hasFocus());
        QCOMPARE(box->accessibleName(), QStringLiteral("ابحث بالعميل أو رقم الفاتورة..."));

        // Tab walks the newest row, its eye, its return button, then the next row.
        QTest::keyClick(box, Qt::Key_Tab);
        // `second` is newer, so it is the first row after the box.
        QCOMPARE(QApplication::focusWidget(), rowOf(second));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("viewButton"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("returnButton"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), rowOf(first));
        // Up and Down move between rows directly, skipping the row's buttons.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), rowOf(second));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), rowOf(first));

        // Enter opens that row's receipt.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<ReceiptScreen*>(topPage()));
        // `first` was stored by storeSale, whose product is named Shirt.
        QCOMPARE(topPage()->findChild<QLabel*>(QStringLiteral("lineName"))->text(), QStringLiteral("Shirt"));
        qobject_cast<Page*>(topPage())->goBack();
        QTRY_VERIFY(!topPage());

        // F3 and Ctrl+F each bring focus back to the search box from a row. The combination is
        // split into key and modifiers for keyClick.
        for (const QKeyCombination key : {QKeyCombination(Qt::Key_F3), Qt::CTRL | Qt::Key_F}) {
            rowOf(first)->setFocus();
            QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
            QVERIFY(box->hasFocus());
        }
        QTest::keyClick(box, Qt::Key_Down);
        // Down from the box goes to the top row, the newest sale.
        QCOMPARE(QApplication::focusWidget(), rowOf(second));
    }
};

QTEST_MAIN(TestSalesScreen)
#include "test_sales_screen.moc"
