// The stock list driven as the shop owner would, against a real temporary
// database: stock levels of tiles, pills and tabs, the search, paging,
// deleting, the product form's result, a failed load and the keyboard.
#include "core/base/helpers.h"
#include "core/db/database_service.h"
#include "core/settings/settings_service.h"
#include "support/inventory_screen_fixture.h"
#include "support/screen_harness.h"
#include "support/shop_builders.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/chip.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/lazy_list.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/problem_state.h"
#include "ui/kit/search_field.h"
#include "ui/kit/states.h"
#include "ui/kit/status_pill.h"
#include "ui/kit/text_label.h"
#include "ui/screens/stock/inventory_screen.h"
#include "ui/screens/stock/product_form_screen.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QTest>

#include <memory>

namespace
{

// The three level labels a tile's pill can show. The tests compare pill text with them and choose
// the expected colour from them.
const QString kSoldOut = QStringLiteral("نفد المخزون");
const QString kLow = QStringLiteral("مخزون منخفض");
const QString kAvailable = QStringLiteral("متوفر");

// Adds a product with price 100, cost 60 and the given quantity, then sets the category and
// barcode with a separate update. The search tests need those two fields.
qint64 addProduct(const QString& name, int quantity, const QString& category = {}, const QString& barcode = {})
{
    const qint64 id = shop::addProduct(name, 100, 60, quantity);
    shop::rows(QStringLiteral("UPDATE products SET category = ?, barcode = ? WHERE id = ?"), {category, barcode, id});
    return id;
}

} // namespace

// m_screen, m_harness, m_settings, openScreen, closeScreen and tileOf are used here but not
// declared in this class; they come from InventoryScreenFixture.
class TestInventoryScreen : public QObject, private InventoryScreenFixture
{
    Q_OBJECT

private:
    // Keeps the screen's row order, so tests comparing lists also check the order.
    QStringList shownNames() const
    {
        QStringList names;
        for (const InventoryRow& row : m_screen->shownRows())
            names << row.product.name;
        return names;
    }

    // Returns an empty text for a null tile or a missing label. A tile without a badge therefore
    // matches an empty expected value.
    static QString textIn(QWidget* tile, const QString& name)
    {
        auto* label = tile ? tile->findChild<QLabel*>(name) : nullptr;
        return label ? label->text() : QString();
    }

    // Waiting until the filter holds the trimmed text shows the screen trims the query. settle()
    // then lets the filtered list load.
    void search(const QString& text)
    {
        QLineEdit* line = m_screen->searchField()->lineEdit();
        line->clear();
        // Typed as one insertion: QTest types ASCII keys only.
        line->insert(text);
        QTRY_COMPARE(m_screen->filter().search, text.trimmed());
        settle();
    }

    // Index 1 is the Low tab and index 2 is SoldOut, as levelsOfTilePillsAndTabs checks.
    void chooseTab(int index)
    {
        QTest::mouseClick(m_screen->tabRow()->chip(index), Qt::LeftButton);
        settle();
    }

    // The hook checks the dialog's name, keeps the label starting with the question prefix, and
    // closes the dialog with the given answer. The QTRY_VERIFY sits in a void lambda because that
    // macro returns from the enclosing function, which cannot happen in one that returns a
    // QString. The hook is cleared afterwards so later dialogs are not answered by it.
    QString askDeleting(const QString& name, int answer)
    {
        QString question;
        Dialogs::setOpenedHook([&](QDialog* dialog) {
            QCOMPARE(dialog->accessibleName(), QStringLiteral("حذف المنتج"));
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                if (label->text().startsWith(QStringLiteral("هل")))
                    question = label->text();
            }
            dialog->done(answer);
        });
        QTest::mouseClick(tileOf(name)->findChild<IconButton*>(QStringLiteral("deleteButton")), Qt::LeftButton);
        [&] { QTRY_VERIFY(!question.isEmpty()); }();
        Dialogs::setOpenedHook({});
        return question;
    }

    // Returns the page pushed over the window, or null when only the list is shown.
    QWidget* topPage() { return PageStack::topPage(m_harness->window()); }

private Q_SLOTS:
    void init() { m_harness = std::make_unique<ScreenHarness>(); }

    void cleanup() { closeScreen(); }

    // threshold is the shop setting passed to openScreen and affects only the tile. The header
    // pills and the tabs count against 5 in every row.
    void levelsOfTilePillsAndTabs_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("lowPill"); // empty: hidden
        QTest::addColumn<QString>("soldOutPill");
        QTest::addColumn<bool>("underLow");
        QTest::addColumn<bool>("underSoldOut");

        // A quantity equal to the threshold already counts as low.
        QTest::newRow("5 at the default 5")
            << 5 << 5 << kLow << QStringLiteral("1 منخفض") << QString() << true << false;
        // Zero and negative quantities are sold out, and a sold-out product also appears under the
        // Low tab.
        QTest::newRow("0") << 5 << 0 << kSoldOut << QString() << QStringLiteral("1 نفد") << true << true;
        QTest::newRow("-2") << 5 << -2 << kSoldOut << QString() << QStringLiteral("1 نفد") << true << true;
        // The tile follows the shop's threshold; the pills and tabs keep 5.
        QTest::newRow("8 under threshold 10") << 10 << 8 << kLow << QString() << QString() << false << false;
        // At threshold 3, a quantity of 4 makes the tile read available, yet the Low pill still
        // counts it because 4 is under 5.
        QTest::newRow("4 over threshold 3")
            << 3 << 4 << kAvailable << QStringLiteral("1 منخفض") << QString() << true << false;
        QTest::newRow("nothing low") << 5 << 6 << kAvailable << QString() << QString() << false << false;
    }

    void levelsOfTilePillsAndTabs()
    {
        QFETCH(int, threshold);
        QFETCH(int, quantity);
        QFETCH(QString, level);
        QFETCH(QString, lowPill);
        QFETCH(QString, soldOutPill);
        QFETCH(bool, underLow);
        QFETCH(bool, underSoldOut);
        addProduct(QStringLiteral("Shirt"), quantity);
        // A well-stocked product keeps the list non-empty, and it must never appear under the
        // SoldOut tab.
        addProduct(QStringLiteral("Stocked"), 50);
        openScreen(threshold);

        Card* tile = tileOf(QStringLiteral("Shirt"));
        QVERIFY(tile);
        auto* pill = tile->findChild<StatusPill*>(QStringLiteral("levelPill"));
        QCOMPARE(pill->text(), level);
        const AppTheme& theme = currentTheme();
        // The pill and the quantity text share one colour, chosen from the tile's level.
        const QColor colour = level == kSoldOut ? theme.soldOut()
            : level == kLow                     ? theme.lowStock()
                                                : theme.available();
        QCOMPARE(pill->color(), colour);
        auto* count = tile->findChild<TextLabel*>(QStringLiteral("quantityText"));
        QCOMPARE(count->text(), QString::number(quantity));
        QCOMPARE(count->shownColor(), colour);
        QVERIFY(tile->accessibleDescription().contains(level));

        // QTRY because the header pills update after the counts load.
        QTRY_COMPARE(m_screen->lowPill()->isVisible(), !lowPill.isEmpty());
        if (!lowPill.isEmpty())
            QCOMPARE(m_screen->lowPill()->text(), lowPill);
        QTRY_COMPARE(m_screen->soldOutPill()->isVisible(), !soldOutPill.isEmpty());
        if (!soldOutPill.isEmpty())
            QCOMPARE(m_screen->soldOutPill()->text(), soldOutPill);

        chooseTab(1);
        QTRY_COMPARE(m_screen->filter().tab, stock::Tab::Low);
        QTRY_COMPARE(shownNames().contains(QStringLiteral("Shirt")), underLow);
        QVERIFY(m_screen->tabRow()->chip(1)->isChecked());
        QVERIFY(!m_screen->tabRow()->chip(0)->isChecked());
        chooseTab(2);
        QTRY_COMPARE(m_screen->filter().tab, stock::Tab::SoldOut);
        QTRY_COMPARE(shownNames().contains(QStringLiteral("Shirt")), underSoldOut);
        QVERIFY(!shownNames().contains(QStringLiteral("Stocked")));
    }

    // With no cost the profit line is hidden. A cost above the price still shows it, and each
    // variant adds to the size badge.
    void tileFigures_data()
    {
        QTest::addColumn<double>("cost");
        QTest::addColumn<int>("variants");
        QTest::addColumn<bool>("profitShown");
        QTest::addColumn<QString>("badge"); // empty: none

        QTest::newRow("no cost, no variants") << 0.0 << 0 << false << QString();
        QTest::newRow("cost above price") << 130.0 << 0 << true << QString();
        QTest::newRow("three variants") << 60.0 << 3 << true << QStringLiteral("3 مقاس");
    }

    void tileFigures()
    {
        QFETCH(double, cost);
        QFETCH(int, variants);
        QFETCH(bool, profitShown);
        QFETCH(QString, badge);
        QList<std::pair<QString, int>> sizes;
        // Variants are named 40, 41, 42, and so on, each with quantity 2. The product's own
        // quantity is 4.
        for (int i = 0; i < variants; ++i)
            sizes << std::pair{QString::number(40 + i), 2};
        const qint64 id = shop::addProduct(QStringLiteral("Shirt"), 100, cost, 4, sizes);
        shop::rows(QStringLiteral("UPDATE products SET category = 'Shirts' WHERE id = ?"), {id});
        openScreen();
        const QString currency = m_settings->get(settings::kCurrency);

        Card* tile = tileOf(QStringLiteral("Shirt"));
        QVERIFY(tile);
        QCOMPARE(textIn(tile, QStringLiteral("productCategory")), QStringLiteral("Shirts"));
        QCOMPARE(textIn(tile, QStringLiteral("productPrice")),
                 QStringLiteral("السعر: ") + helpers::formatCurrency(100, currency));
        auto* profit = tile->findChild<TextLabel*>(QStringLiteral("productProfit"));
        QCOMPARE(profit != nullptr, profitShown);
        if (profit) {
            // With cost 130, the profit shown is 100 − 130 = −30, in the current currency.
            QCOMPARE(profit->text(), QStringLiteral("الربح: ") + helpers::formatCurrency(100 - cost, currency));
            // Green also when the product sells at a loss.
            QCOMPARE(profit->shownColor(), currentTheme().available());
        }
        QCOMPARE(textIn(tile, QStringLiteral("variantBadge")), badge);

        // A new currency word reaches the tiles at once.
        m_settings->set(settings::kCurrency, QStringLiteral("$"));
        QTRY_COMPARE(textIn(tileOf(QStringLiteral("Shirt")), QStringLiteral("productPrice")),
                     QStringLiteral("السعر: ") + helpers::formatCurrency(100, QStringLiteral("$")));
    }

    // Each row gives the typed query and the names expected afterwards.
    void searchRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("upper case finds lower") << QStringLiteral("SHIRT") << QStringList{QStringLiteral("shirt")};
        // The query is lower-cased, the barcode is not.
        QTest::newRow("AB misses barcode AB12") << QStringLiteral("AB") << QStringList{};
        QTest::newRow("12 finds barcode AB12") << QStringLiteral("12") << QStringList{QStringLiteral("Jacket")};
        QTest::newRow("inside the category") << QStringLiteral("INTE") << QStringList{QStringLiteral("Scarf")};
        // Spaces around the text never narrow the list.
        QTest::newRow("spaces around dropped") << QStringLiteral(" shirt ") << QStringList{QStringLiteral("shirt")};
        QTest::newRow("Arabic name") << QStringLiteral("قميص") << QStringList{QStringLiteral("قميص أبيض")};
    }

    // The four products exercise the name, the barcode, the category and Arabic text. All 4 are
    // shown before searching, so a narrower list comes from the search.
    void searchRules()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        addProduct(QStringLiteral("shirt"), 10);
        addProduct(QStringLiteral("Jacket"), 10, QString(), QStringLiteral("AB12"));
        addProduct(QStringLiteral("Scarf"), 10, QStringLiteral("Winter"));
        addProduct(QStringLiteral("قميص أبيض"), 10);
        openScreen();
        QCOMPARE(m_screen->shownRows().size(), 4);
        search(text);
        QTRY_COMPARE(shownNames(), shown);
        // An empty result must show the empty state, not just an empty list.
        if (shown.isEmpty()) {
            auto* empty = m_screen->findChild<EmptyState*>(QStringLiteral("inventoryEmpty"));
            QTRY_VERIFY(empty->isVisible());
        }
    }

    // SoldOut combined with "shirt" leaves only the product that matches both, which proves the
    // tab and the search apply together.
    void searchAndTabCombine()
    {
        addProduct(QStringLiteral("shirt sold"), 0);
        addProduct(QStringLiteral("shirt stocked"), 30);
        addProduct(QStringLiteral("pants sold"), 0);
        openScreen();
        chooseTab(2);
        search(QStringLiteral("shirt"));
        QTRY_COMPARE(shownNames(), QStringList{QStringLiteral("shirt sold")});
        // The header counts the whole catalogue, not what is shown.
        QTRY_COMPARE(m_screen->soldOutPill()->text(), QStringLiteral("2 نفد"));
        QVERIFY(m_screen->tabRow()->chip(2)->isChecked());
    }

    // A recursive query inserts Item 001 to Item 150 with the same price, cost, quantity and date.
    // The zero padding keeps their text order and number order the same.
    void pagesArriveInOrder()
    {
        shop::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) "
                                  "INSERT INTO products (name, price, cost, quantity, created_at) "
                                  "SELECT printf('Item %03d', i), 10, 5, 20, '2025-01-01T00:00:00.000' FROM n"));
        openScreen();
        QCOMPARE(m_screen->shownRows().size(), InventoryScreen::kPageSize);
        QVERIFY(m_screen->hasMoreProducts());
        // Each round scrolls to the bottom to ask for the next page. The cap of 20 rounds stops a
        // screen that never stops reporting more pages from hanging the test.
        for (int round = 0; round < 20 && m_screen->hasMoreProducts(); ++round) {
            QScrollBar* bar = m_screen->list()->verticalScrollBar();
            bar->setValue(bar->maximum());
            settle();
        }
        QTRY_COMPARE(m_screen->shownRows().size(), 150);
        QVERIFY(!m_screen->hasMoreProducts());
        const QStringList names = shownNames();
        // Exactly 150 distinct names, in sequence, prove the pages join without gaps, repeats or
        // reordering.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 150);
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(names.at(i), QStringLiteral("Item %1").arg(i + 1, 3, 10, QLatin1Char('0')));
    }

    void deletionAsks_data()
    {
        QTest::addColumn<bool>("sold");
        QTest::addColumn<QString>("question");
        QTest::newRow("never sold") << false << QStringLiteral("هل أنت متأكد من حذف \"shirt\"؟");
        // A product that has been sold gets a second line in the question, about its past sales.
        QTest::newRow("with sales") << true
                                    << QStringLiteral("هل أنت متأكد من حذف \"shirt\"؟\n"
                                                      "مبيعاته السابقة تبقى في السجل والتقارير.");
    }

    void deletionAsks()
    {
        QFETCH(bool, sold);
        QFETCH(QString, question);
        const qint64 id = addProduct(QStringLiteral("shirt"), 10);
        // Records one sale of 100 with one unit of this product.
        if (sold)
            shop::sell(shop::sale(100), {shop::line(id, 1, 100, {}, {}, QStringLiteral("shirt"))});
        openScreen();
        QCOMPARE(askDeleting(QStringLiteral("shirt"), ConfirmDialog::Cancelled), question);
        settle();
        // A cancelled delete leaves the database row and the tile.
        QCOMPARE(shop::count(QStringLiteral("products")), 1);
        QCOMPARE(shownNames(), QStringList{QStringLiteral("shirt")});
    }

    void confirmedDeletionReloadsWithSearchKept()
    {
        addProduct(QStringLiteral("shirt red"), 10);
        addProduct(QStringLiteral("shirt blue"), 3);
        addProduct(QStringLiteral("pants"), 3);
        openScreen();
        // shirt blue and pants both have quantity 3, so the Low pill counts 2 before the delete.
        QTRY_COMPARE(m_screen->lowPill()->text(), QStringLiteral("2 منخفض"));
        search(QStringLiteral("shirt"));
        QTRY_COMPARE(shownNames(), (QStringList{QStringLiteral("shirt blue"), QStringLiteral("shirt red")}));
        askDeleting(QStringLiteral("shirt blue"), ConfirmDialog::Confirmed);
        QTRY_COMPARE(shownNames(), QStringList{QStringLiteral("shirt red")});
        // After the delete, the list reloads with the search still applied.
        QCOMPARE(m_screen->filter().search, QStringLiteral("shirt"));
        QCOMPARE(shop::count(QStringLiteral("products")), 2);
        QTRY_COMPARE(m_screen->lowPill()->text(), QStringLiteral("1 منخفض"));
        // A confirmed delete shows no message.
        QCOMPARE(m_harness->message(), QString());
    }

    void formResult_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("ended with true") << true;
        QTest::newRow("gone back") << false;
    }

    // The search "s" matches both products and must survive the form's opening and closing.
    void formResult()
    {
        QFETCH(bool, saved);
        const qint64 id = addProduct(QStringLiteral("shirt"), 10);
        addProduct(QStringLiteral("pants"), 10);
        openScreen();
        search(QStringLiteral("s"));
        QTest::mouseClick(tileOf(QStringLiteral("shirt"))->findChild<IconButton*>(QStringLiteral("editButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<ProductFormScreen*>(topPage()));
        // What a save would have stored.
        shop::rows(QStringLiteral("UPDATE products SET name = 'shirt new' WHERE id = ?"), {id});
        auto* page = qobject_cast<Page*>(topPage());
        if (saved)
            page->finish(true);
        else
            page->goBack();
        QTRY_VERIFY(!topPage());
        QTRY_VERIFY(!m_screen->isFormOpen());
        settle();
        // Only finish(true) reloads the list. After goBack the old name stays shown, although the
        // database already holds the new one.
        const QStringList expected = saved ? QStringList{QStringLiteral("pants"), QStringLiteral("shirt new")}
                                           : QStringList{QStringLiteral("pants"), QStringLiteral("shirt")};
        QTRY_COMPARE(shownNames(), expected);
        QCOMPARE(m_screen->filter().search, QStringLiteral("s"));
    }

    void keyboardOnly()
    {
        addProduct(QStringLiteral("pants"), 10);
        addProduct(QStringLiteral("shirt"), 10);
        openScreen();
        QLineEdit* box = m_screen->searchField()->lineEdit();
        // The search box takes the focus as soon as the screen opens.
        QTRY_VERIFY(box->hasFocus());
        QCOMPARE(box->accessibleName(), QStringLiteral("ابحث باسم المنتج أو التصنيف أو الباركود..."));
        QCOMPARE(m_screen->addButton()->accessibleName(), QStringLiteral("إضافة منتج"));

        // Tab walks to the tabs, then label, edit and delete of each tile in turn.
        QWidget* lastTab = m_screen->tabRow()->chip(2);
        // Starts from the last tab, so the next Tab goes to the first tile.
        lastTab->setFocus(Qt::TabFocusReason);
        QCOMPARE(lastTab->accessibleName(), QStringLiteral("نفد"));
        // Each tile contributes its label, edit and delete buttons in that order. pants comes
        // before shirt.
        const QList<std::pair<QString, QString>> stops{{QStringLiteral("pants"), QStringLiteral("labelButton")},
                                                       {QStringLiteral("pants"), QStringLiteral("editButton")},
                                                       {QStringLiteral("pants"), QStringLiteral("deleteButton")},
                                                       {QStringLiteral("shirt"), QStringLiteral("labelButton")},
                                                       {QStringLiteral("shirt"), QStringLiteral("editButton")},
                                                       {QStringLiteral("shirt"), QStringLiteral("deleteButton")}};
        for (const auto& [name, button] : stops) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            QCOMPARE(focused->objectName(), button);
            // Each button's accessible description ends with its product's name, so a screen
            // reader can tell the tiles apart.
            QVERIFY(focused->accessibleDescription().endsWith(name));
        }
        // Backtab from shirt's delete button must land on shirt's edit button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(),
                 tileOf(QStringLiteral("shirt"))->findChild<QWidget*>(QStringLiteral("editButton")));

        // Enter on a tile's edit opens the form for that product.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<ProductFormScreen*>(topPage()));
        qobject_cast<Page*>(topPage())->goBack();
        QTRY_VERIFY(!topPage());
        QTRY_VERIFY(!m_screen->isFormOpen());

        // Ctrl+F pressed on the window brings the focus back to the search box from anywhere on
        // the screen.
        QTest::keyClick(m_harness->window(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(box->hasFocus());
    }
};

QTEST_MAIN(TestInventoryScreen)
#include "test_inventory_screen.moc"
