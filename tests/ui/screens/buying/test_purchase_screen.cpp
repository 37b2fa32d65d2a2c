// The delivery page on screen: the supplier chosen on opening, lines added
// through the product and variant pickers (search with a limit, a scanned
// barcode, dismissed pickers), the exact cost, what a confirmed delivery
// raises, the lines and totals refused with their reason, one delivery per
// press, a failing store that keeps the lines, and the keys.
#include "core/base/helpers.h"
#include "core/db/areas/catalogue_rows.h"
#include "core/db/areas/data_areas.h"
#include "core/db/database_service.h"
#include "core/settings/settings_service.h"
#include "support/screen_harness.h"
#include "support/shop_builders.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/drop_down.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/problem_state.h"
#include "ui/kit/search_field.h"
#include "ui/kit/text_field.h"
#include "ui/kit/text_label.h"
#include "ui/screens/buying/purchase_screen.h"
#include "ui/screens/selling/product_picker_dialog.h"
#include "ui/screens/selling/variant_picker_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

// Registering the type lets a QSignalSpy argument of Page::finished be read back with
// value<std::optional<bool>>(), as the tests do when they check that a stored delivery ended the
// page with true.
Q_DECLARE_METATYPE(std::optional<bool>)

namespace
{

// The exact message the harness shows once a delivery is stored; lineThroughThePickers compares it
// whole.
const QString kStored = QStringLiteral("تم تسجيل الاستلام وزيادة المخزون");
// The start of every refusal message: badLinesAreRefused adds the reason and, for a problem in one
// line, the product's name in parentheses, e.g. this prefix + reason + " (Scarf)".
const QString kNotStored = QStringLiteral("لم يُحفظ الاستلام: ");

// Formats with the currency read from settings at call time, so an expected total is built the
// same way as the page's label whatever currency the harness set.
QString amount(double value)
{
    return helpers::formatCurrency(value, SettingsService::instance().get(settings::kCurrency));
}

qint64 addSupplier(const QString& name)
{
    // Writes the supplier straight through SQL and takes its id from RETURNING, so a test can pass
    // the id to the page or compare it with the stored supplier_id.
    return shop::scalar(QStringLiteral("INSERT INTO suppliers (name, created_at) VALUES (?, '2025-01-01T00:00:00.000') "
                                       "RETURNING id"),
                        {name})
        .toLongLong();
}

Product productOf(qint64 id)
{
    // Reads the product through the database service and waits for it, so addLine receives a full
    // Product row as the tests build it; step() is not checked, so the id must exist.
    return awaitResult(shop::service().run([id](DbConnection& db) {
        DbStatement select = db.prepare(rows::select(rows::kProductColumns, "FROM products WHERE id = ?"));
        select.bindAll(id);
        select.step();
        return rows::readProduct(select);
    }));
}

qint64 withBarcode(qint64 productId, const QString& barcode)
{
    // Returns the id it was given so the call can wrap shop::addProduct in a single expression.
    shop::rows(QStringLiteral("UPDATE products SET barcode = ? WHERE id = ?"), {barcode, productId});
    return productId;
}

} // namespace

class TestPurchaseScreen : public QObject
{
    Q_OBJECT

private:
    // Built again in init and dropped in cleanup, so each test function starts with its own
    // harness.
    std::unique_ptr<ScreenHarness> m_harness;
    // QPointer turns null once the widget is deleted, so checks such as "!m_productPicker ||
    // !isVisible()" after a dismissed dialog never touch a freed object.
    QPointer<PurchaseScreen> m_page;
    QPointer<ProductPickerDialog> m_productPicker;
    QPointer<VariantPickerDialog> m_variantPicker;

    PurchaseScreen* open(std::optional<Supplier> supplier = std::nullopt)
    {
        // Opens the page the way a supplier's card (with a supplier) or the header (nullopt)
        // would, then shows it in the harness window.
        m_page = new PurchaseScreen(ScreenHarness::context(), supplier);
        m_harness->show(m_page);
        // Focus checks later compare QApplication::focusWidget(), which only follows key focus
        // while the window is active, so activation is waited for first.
        QApplication::setActiveWindow(m_harness->window());
        if (!QTest::qWaitForWindowActive(m_harness->window()))
            qWarning("the test window is not active");
        // The supplier list is read in the background; the drop-down and the confirm path need it
        // finished, hence up to 5000 ms of polling on isLoading(). A timeout only warns, leaving
        // the test's own checks to fail.
        if (!QTest::qWaitFor([this] { return m_page && !m_page->isLoading(); }, 5000))
            qWarning("the suppliers were never read");
        return m_page;
    }

    void watchPickers()
    {
        // One hook sees every dialog opened through Dialogs, so both casts are tried and each kind
        // of picker is kept in its own field; cleanup removes the hook.
        Dialogs::setOpenedHook([this](QDialog* dialog) {
            if (auto* products = qobject_cast<ProductPickerDialog*>(dialog))
                m_productPicker = products;
            if (auto* variants = qobject_cast<VariantPickerDialog*>(dialog))
                m_variantPicker = variants;
        });
    }

    // The product picker's row of `name` once a search for it has answered.
    Card* productRow(const QString& name)
    {
        // While a search is still running the rows may belong to the previous text, so null is
        // returned and a QTRY_VERIFY caller keeps polling.
        if (!m_productPicker || m_productPicker->isSearching())
            return nullptr;
        for (Card* row : m_productPicker->rows()) {
            // Rows are matched by their accessible name, which for a product row is the product's
            // name alone.
            if (row->accessibleName() == name)
                return row;
        }
        return nullptr;
    }

    // Presses "add" and finds `name` in the product picker by typing it, then
    // takes its row.
    void pickProduct(const QString& name)
    {
        watchPickers();
        // Clearing the old pickers makes the QTRY_VERIFY below wait for the dialog this click
        // opens, not one left from an earlier pick.
        m_productPicker = nullptr;
        m_variantPicker = nullptr;
        QTest::mouseClick(m_page->findChild<KitButton*>(QStringLiteral("addProductButton")), Qt::LeftButton);
        QTRY_VERIFY(m_productPicker);
        m_productPicker->searchField()->setText(name);
        QTRY_VERIFY(productRow(name));
        // Emitting clicked takes the row without depending on where it is laid out on screen.
        Q_EMIT productRow(name)->clicked();
    }

    // Takes the row of `size` in the variant picker once it is open.
    void pickSize(const QString& size)
    {
        QTRY_VERIFY(m_variantPicker);
        for (Card* row : m_variantPicker->rows()) {
            // The size only begins the row's accessible name, so a prefix match is used; the first
            // row that starts with it is taken.
            if (row->accessibleName().startsWith(size)) {
                Q_EMIT row->clicked();
                return;
            }
        }
        QFAIL("no row of that size");
    }

    QList<TextField*> fields(const char* name) const
    {
        // Each draft line has its own field with this object name, so the list's size counts the
        // lines on screen.
        return m_page->findChildren<TextField*>(QString::fromLatin1(name));
    }
    KitButton* confirmButton() const { return m_page->findChild<KitButton*>(QStringLiteral("confirmPurchaseButton")); }
    QString total() const { return m_page->findChild<TextLabel*>(QStringLiteral("purchaseTotal"))->text(); }
    // Counts stored deliveries as rows of the purchases table.
    int deliveries() const { return shop::count(QStringLiteral("purchases")); }

private Q_SLOTS:
    void init() { m_harness = std::make_unique<ScreenHarness>(); }

    void cleanup()
    {
        // The opened hook captures this test object, so it is removed before the next test
        // function installs its own.
        Dialogs::resetTestHooks();
        m_harness.reset();
    }

    void supplierChosenOnOpening_data()
    {
        QTest::addColumn<bool>("fromCard");
        QTest::newRow("from a supplier's card") << true;
        QTest::newRow("from the header: none") << false;
    }

    // Three drop-down entries: the no-supplier entry at index 0, then Alpha and Beta. Opening from
    // Beta's card preselects Beta; from the header the no-supplier entry stays chosen and the
    // stored supplier_id is NULL.
    void supplierChosenOnOpening()
    {
        QFETCH(bool, fromCard);
        addSupplier(QStringLiteral("Alpha"));
        const qint64 beta = addSupplier(QStringLiteral("Beta"));
        const qint64 shirt = shop::addProduct(QStringLiteral("Shirt"), 100, 20, 1);
        Supplier supplier;
        supplier.id = beta;
        supplier.name = QStringLiteral("Beta");
        open(fromCard ? std::optional<Supplier>(supplier) : std::nullopt);

        auto* choice = m_page->findChild<DropDown*>(QStringLiteral("supplierChoice"));
        QCOMPARE(choice->count(), 3);
        QCOMPARE(choice->itemText(0), QStringLiteral("بدون مورد"));
        QCOMPARE(choice->currentText(), fromCard ? QStringLiteral("Beta") : QStringLiteral("بدون مورد"));

        Product product = productOf(shirt);
        // The line is added directly, without the pickers, since only the supplier is under test
        // here.
        m_page->addLine(product, std::nullopt);
        m_page->confirm();
        QTRY_COMPARE(deliveries(), 1);
        const QVariant stored = shop::scalar(QStringLiteral("SELECT supplier_id FROM purchases"));
        QCOMPARE(stored.isNull(), !fromCard);
        if (fromCard)
            QCOMPARE(stored.toLongLong(), beta);
    }

    // A product without variants: found by typing, its cost prefilled exactly,
    // the total following the typing, its stock raised on confirming.
    void lineThroughThePickers()
    {
        // Arguments read as name, price, cost, stock: Scarf costs 12.5 and holds 4. Belt is there
        // so the search must filter rather than list everything.
        const qint64 id = shop::addProduct(QStringLiteral("Scarf"), 40, 12.5, 4);
        shop::addProduct(QStringLiteral("Belt"), 40, 9, 1);
        open();
        QSignalSpy ended(m_page.data(), &Page::finished);
        pickProduct(QStringLiteral("Scarf"));
        QTRY_COMPARE(m_page->draft().lines().size(), 1);
        // The cost is prefilled as plain text "12.5", not rounded or formatted as currency.
        QCOMPARE(fields("unitCostField").first()->text(), QStringLiteral("12.5"));
        QCOMPARE(fields("quantityField").first()->text(), QStringLiteral("1"));
        QCOMPARE(total(), amount(12.5));
        QVERIFY(!m_page->findChild<TextLabel*>(QStringLiteral("lineVariant")));
        // The new line's quantity takes the keys; typing updates the total at once.
        QTRY_COMPARE(QApplication::focusWidget(), fields("quantityField").first()->lineEdit());
        // The field held "1", yet typing "3" gives 37.5 = 3 × 12.5, so the focused quantity's text
        // is replaced by the key, not appended to.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
        QCOMPARE(total(), amount(37.5));
        QCOMPARE(QApplication::focusWidget(), fields("quantityField").first()->lineEdit());

        QTest::mouseClick(confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(ended.size(), 1);
        // A stored delivery ends the page with finished(true).
        QCOMPARE(ended.first().first().value<std::optional<bool>>(), std::optional<bool>(true));
        QCOMPARE(m_harness->message(), kStored);
        // Stock goes from 4 to 7 by the three pieces received.
        QCOMPARE(shop::productQty(id), 7);
        QCOMPARE(shop::scalar(QStringLiteral("SELECT unit_cost FROM purchase_items")).toDouble(), 12.5);
        // The delivery's total is stored as quantity × cost, 3 × 12.5 = 37.5.
        QCOMPARE(shop::scalar(QStringLiteral("SELECT total_amount FROM purchases")).toDouble(), 37.5);
    }

    // A product with sizes must take one, any one, whatever its stock; the
    // product and the size rise by the same pieces. The till's picker still
    // refuses a size that is sold out.
    void variantLineRaisesProductAndVariant()
    {
        // Dress has size S with 0 pieces and M with 2.
        const qint64 id =
            shop::addProduct(QStringLiteral("Dress"), 90, 30, 0, {{QStringLiteral("S"), 0}, {QStringLiteral("M"), 2}});
        open();
        pickProduct(QStringLiteral("Dress"));
        QTRY_VERIFY(m_variantPicker);
        QCOMPARE(m_variantPicker->title(), QStringLiteral("اختر المقاس - Dress"));
        QCOMPARE(m_variantPicker->rows().size(), 2);
        // Every size row is enabled, the sold-out S included, because a delivery may bring any
        // size.
        for (Card* row : m_variantPicker->rows())
            QVERIFY(row->isEnabled());
        QCOMPARE(m_variantPicker->rows().first()->findChild<TextLabel*>(QStringLiteral("variantStock"))->text(),
                 QStringLiteral("المتوفر: 0"));
        pickSize(QStringLiteral("S"));
        QTRY_COMPARE(m_page->draft().lines().size(), 1);
        // The line shows its size through the variant's own label().
        QCOMPARE(m_page->findChild<TextLabel*>(QStringLiteral("lineVariant"))->text(),
                 m_page->draft().lines().first().variant->label());

        fields("quantityField").first()->setText(QStringLiteral("3"));
        m_page->confirm();
        QTRY_COMPARE(deliveries(), 1);
        // The product ends at 5, three above the two pieces of M, while S goes from 0 to 3 and M
        // is untouched.
        QCOMPARE(shop::productQty(id), 5);
        QCOMPARE(shop::variantQty(id, QStringLiteral("S")), 3);
        QCOMPARE(shop::variantQty(id, QStringLiteral("M")), 2);

        Product dress = productOf(id);
        // The variants are read before all sizes are zeroed, then counted at the end to show both
        // were listed.
        const QList<ProductVariant> variants = awaitResult(DataAreas::shared().catalogue.getProductVariants(id));
        shop::exec(QStringLiteral("UPDATE product_variants SET quantity = 0"));
        // Built with only the product and its variants, as the till builds it: its title carries
        // no prefix, the sold-out first row is disabled and a no-stock label appears.
        VariantPickerDialog till(dress, awaitResult(DataAreas::shared().catalogue.getProductVariants(id)));
        QCOMPARE(till.title(), QStringLiteral("Dress"));
        QVERIFY(!till.rows().first()->isEnabled());
        QVERIFY(till.findChild<TextLabel*>(QStringLiteral("noVariantInStock")));
        QCOMPARE(variants.size(), 2);
    }

    void dismissedPickerAddsNothing_data()
    {
        QTest::addColumn<bool>("atVariant");
        QTest::newRow("product picker dismissed") << false;
        QTest::newRow("variant picker dismissed") << true;
    }

    void dismissedPickerAddsNothing()
    {
        QFETCH(bool, atVariant);
        shop::addProduct(QStringLiteral("Dress"), 90, 30, 0, {{QStringLiteral("S"), 1}});
        open();
        watchPickers();
        QTest::mouseClick(m_page->findChild<KitButton*>(QStringLiteral("addProductButton")), Qt::LeftButton);
        QTRY_VERIFY(m_productPicker);
        if (atVariant) {
            m_productPicker->searchField()->setText(QStringLiteral("Dress"));
            QTRY_VERIFY(productRow(QStringLiteral("Dress")));
            Q_EMIT productRow(QStringLiteral("Dress"))->clicked();
            QTRY_VERIFY(m_variantPicker);
            // Escape on the variant picker after a product row was taken must drop that product
            // too.
            QTest::keyClick(m_variantPicker, Qt::Key_Escape);
        } else {
            // Escape from the search field closes the product picker itself.
            QTest::keyClick(m_productPicker->searchField()->lineEdit(), Qt::Key_Escape);
        }
        QTRY_VERIFY(!m_productPicker || !m_productPicker->isVisible());
        QTRY_VERIFY(!m_variantPicker || !m_variantPicker->isVisible());
        settle();
        // Nothing was added, so the empty state shows and confirm stays disabled.
        QVERIFY(m_page->draft().isEmpty());
        QVERIFY(m_page->findChild<QWidget*>(QStringLiteral("purchaseEmpty"))->isVisible());
        QVERIFY(!confirmButton()->isEnabled());
    }

    // A barcode typed (or scanned) into the search takes its product at once.
    void barcodeInThePickerAddsDirectly()
    {
        const qint64 id = withBarcode(shop::addProduct(QStringLiteral("Cap"), 30, 10, 0), QStringLiteral("6221"));
        // The second barcode starts with the first, so typing "6221" must take only the exact
        // match, Cap, not Cap large.
        withBarcode(shop::addProduct(QStringLiteral("Cap large"), 30, 10, 0), QStringLiteral("62210"));
        open();
        watchPickers();
        QTest::mouseClick(m_page->findChild<KitButton*>(QStringLiteral("addProductButton")), Qt::LeftButton);
        QTRY_VERIFY(m_productPicker);
        // The search field holds the keys as soon as the picker opens, so a scanner's keystrokes
        // land in it.
        QTRY_COMPARE(QApplication::focusWidget(), m_productPicker->searchField()->lineEdit());
        QTest::keyClicks(m_productPicker->searchField()->lineEdit(), QStringLiteral("6221"));
        // Return after a barcode takes the product without any row being clicked.
        QTest::keyClick(m_productPicker->searchField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(m_page->draft().lines().size(), 1);
        QCOMPARE(m_page->draft().lines().first().product.id, std::optional<qint64>(id));
    }

    // The picker reads one page of products; the others are found by typing.
    void pickerSearchesWithALimit()
    {
        // The recursive query inserts 60 products, "Item 00" to "Item 59", ahead of Zebra tee, so
        // the first page read by the picker cannot include every product.
        shop::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 59) "
                                  "INSERT INTO products (name, price, cost, quantity, created_at) "
                                  "SELECT printf('Item %02d', i), 10, 5, 1, '2025-01-01T00:00:00.000' FROM n"));
        shop::addProduct(QStringLiteral("Zebra tee"), 10, 5, 1);
        open();
        watchPickers();
        QTest::mouseClick(m_page->findChild<KitButton*>(QStringLiteral("addProductButton")), Qt::LeftButton);
        QTRY_VERIFY(m_productPicker);
        // Exactly kLimit rows are shown and Zebra tee is not among them.
        QTRY_COMPARE(m_productPicker->rows().size(), ProductPickerDialog::kLimit);
        QVERIFY(!productRow(QStringLiteral("Zebra tee")));
        // The cut list says that typing finds the rest.
        auto* status = m_productPicker->findChild<TextLabel*>(QStringLiteral("productPickerStatus"));
        QCOMPARE(status->text(), QStringLiteral("تظهر أول 50 نتيجة فقط، اكتب في البحث لتجد الباقي"));
        QVERIFY(!status->isHidden());
        // A product row shows its stock, 1, and its cost, 5, in the page's currency.
        QCOMPARE(m_productPicker->rows().first()->findChild<TextLabel*>(QStringLiteral("productStock"))->text(),
                 QStringLiteral("المتوفر: 1 • ") + amount(5));
        // Typing lower-case "zeb" finds "Zebra tee", so the search ignores case.
        m_productPicker->searchField()->setText(QStringLiteral("zeb"));
        QTRY_VERIFY(productRow(QStringLiteral("Zebra tee")));
        QCOMPARE(m_productPicker->rows().size(), 1);
        // With one row found the list is not cut, so the note about typing is hidden.
        QVERIFY(status->isHidden());
        // Enter on a text that is no barcode goes to the one row found and takes it.
        QTest::keyClick(m_productPicker->searchField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(m_page->draft().lines().size(), 1);
        QCOMPARE(m_page->draft().lines().first().product.name, QStringLiteral("Zebra tee"));
    }

    void badLinesAreRefused_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("atQuantity");

        const QString badQuantity = QStringLiteral("كمية غير صالحة");
        const QString badCost = QStringLiteral("سعر غير صالح");
        const auto q = [](const char* text) { return QString::fromLatin1(text); };
        QTest::newRow("negative quantity") << q("-2") << q("10") << badQuantity << true;
        QTest::newRow("unreadable quantity") << q("2x") << q("10") << badQuantity << true;
        QTest::newRow("negative cost") << q("2") << q("-1") << badCost << false;
        // 1e400 is beyond the range of a double, so it reads as infinity and must be refused as a
        // cost.
        QTest::newRow("cost not finite") << q("2") << q("1e400") << badCost << false;
        // A quantity of 2 at cost 0 gives a total of 0: no single field is wrong, so the refusal
        // names neither the product nor a field.
        QTest::newRow("total 0") << q("2") << q("0") << QStringLiteral("الإجمالي صفر") << false;
    }

    void badLinesAreRefused()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, cost);
        QFETCH(QString, message);
        QFETCH(bool, atQuantity);
        const qint64 id = shop::addProduct(QStringLiteral("Scarf"), 40, 10, 4);
        open();
        Product product = productOf(id);
        m_page->addLine(product, std::nullopt);
        fields("quantityField").first()->setText(quantity);
        fields("unitCostField").first()->setText(cost);
        QTest::mouseClick(confirmButton(), Qt::LeftButton);

        // Only a line problem carries the product's name in the message and a message on its
        // field.
        const bool lineProblem = message != QStringLiteral("الإجمالي صفر");
        QTRY_COMPARE(m_harness->message(),
                     kNotStored + message + (lineProblem ? QStringLiteral(" (Scarf)") : QString()));
        TextField* field = atQuantity ? fields("quantityField").first() : fields("unitCostField").first();
        QCOMPARE(field->validationMessage(), lineProblem ? message : QString());
        // A refused field takes the keys so it can be mended at once.
        if (lineProblem)
            QCOMPARE(QApplication::focusWidget(), field->lineEdit());
        settle();
        QCOMPARE(deliveries(), 0);
        // The refusal stores nothing: no delivery, stock still 4, the line kept and storing
        // already over.
        QCOMPARE(shop::productQty(id), 4);
        QCOMPARE(m_page->draft().lines().size(), 1);
        QVERIFY(!m_page->isStoring());
        // Mending the field takes its message away.
        field->setText(QStringLiteral("1"));
        QCOMPARE(field->validationMessage(), QString());
    }

    // One delivery per press: while it is stored nothing confirms or leaves.
    void doubleConfirmStoresOneDelivery()
    {
        // Stock starts at 0 so the single stored piece shows as 1.
        const qint64 id = shop::addProduct(QStringLiteral("Scarf"), 40, 10, 0);
        open();
        Product product = productOf(id);
        m_page->addLine(product, std::nullopt);
        QSignalSpy ended(m_page.data(), &Page::finished);
        m_page->confirm();
        // Storing runs in the background, so right after confirm the page is still storing, with
        // confirm and back both disabled.
        QVERIFY(m_page->isStoring());
        QVERIFY(!confirmButton()->isEnabled());
        QVERIFY(!m_page->isBackEnabled());
        // The second confirm and the Escape arrive while storing and must neither add a delivery
        // nor end the page a second time.
        m_page->confirm();
        QTest::keyClick(m_page, Qt::Key_Escape);
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().value<std::optional<bool>>(), std::optional<bool>(true));
        settle();
        QCOMPARE(deliveries(), 1);
        QCOMPARE(shop::productQty(id), 1);
    }

    void failedStoreKeepsTheLines()
    {
        const qint64 id = shop::addProduct(QStringLiteral("Scarf"), 40, 10, 0);
        open();
        Product product = productOf(id);
        m_page->addLine(product, std::nullopt);
        // The same product twice stays as two draft lines of one piece each.
        m_page->addLine(product, std::nullopt);
        // Inserting purchase_items is made to fail, so the delivery cannot be completed.
        shop::failOnInsert(QStringLiteral("purchase_items"), 2);
        QSignalSpy ended(m_page.data(), &Page::finished);
        QTest::mouseClick(confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(m_harness->message().startsWith(QStringLiteral("فشل الحفظ: ")));
        QVERIFY(!m_page->isStoring());
        QVERIFY(m_page->isBackEnabled());
        QVERIFY(confirmButton()->isEnabled());
        QCOMPARE(m_page->draft().lines().size(), 2);
        QTRY_COMPARE(fields("quantityField").size(), 2);
        // No purchases row and stock still 0: the failure left nothing half-stored.
        QCOMPARE(deliveries(), 0);
        QCOMPARE(shop::productQty(id), 0);
        // A failed store does not end the page; the lines stay for another press.
        QCOMPARE(ended.size(), 0);

        shop::clearFailures(QStringLiteral("purchase_items"));
        QTest::mouseClick(confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(deliveries(), 1);
        // After the failure is cleared the same lines store: stock 0 + 1 + 1 = 2.
        QCOMPARE(shop::productQty(id), 2);
    }

    void failedSupplierReadOffersRetry()
    {
        // With the table renamed the supplier read fails, so the page shows its problem state
        // instead of the form.
        shop::exec(QStringLiteral("ALTER TABLE suppliers RENAME TO suppliers_away"));
        m_page = new PurchaseScreen(ScreenHarness::context(), std::nullopt);
        m_harness->show(m_page);
        auto* problem = m_page->findChild<ProblemState*>(QStringLiteral("purchaseProblem"));
        QTRY_VERIFY(problem->isVisible());
        shop::exec(QStringLiteral("ALTER TABLE suppliers_away RENAME TO suppliers"));
        addSupplier(QStringLiteral("Alpha"));
        QTest::mouseClick(problem->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_page->isLoading());
        // After the retry the drop-down holds the no-supplier entry plus Alpha.
        QCOMPARE(m_page->findChild<DropDown*>(QStringLiteral("supplierChoice"))->count(), 2);
    }

    // "add" has the keys on opening; Enter walks through the fields without
    // confirming, Ctrl+Enter confirms; every control is named by its text.
    void keyboard()
    {
        const qint64 id = shop::addProduct(QStringLiteral("Scarf"), 40, 10, 0);
        open();
        auto* add = m_page->findChild<KitButton*>(QStringLiteral("addProductButton"));
        // On opening, the add button holds the keys.
        QTRY_COMPARE(QApplication::focusWidget(), add);
        QCOMPARE(add->accessibleName(), QStringLiteral("إضافة منتج"));
        watchPickers();
        QTest::keyClick(add, Qt::Key_Return);
        QTRY_VERIFY(m_productPicker);
        QTest::keyClicks(m_productPicker->searchField()->lineEdit(), QStringLiteral("Sca"));
        QTRY_VERIFY(productRow(QStringLiteral("Scarf")));
        // Down from the search field moves the keys onto the first row found.
        QTest::keyClick(m_productPicker->searchField()->lineEdit(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), productRow(QStringLiteral("Scarf")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(m_page->draft().lines().size(), 1);

        TextField* quantity = fields("quantityField").first();
        TextField* cost = fields("unitCostField").first();
        QTRY_COMPARE(QApplication::focusWidget(), quantity->lineEdit());
        QCOMPARE(quantity->lineEdit()->accessibleName(), QStringLiteral("الكمية"));
        QCOMPARE(cost->lineEdit()->accessibleName(), QStringLiteral("سعر الشراء"));
        QCOMPARE(m_page->findChild<IconButton*>(QStringLiteral("removeLineButton"))->accessibleName(),
                 QStringLiteral("حذف"));
        QTest::keyClicks(quantity->lineEdit(), QStringLiteral("4"));
        // The quantity held "1"; typing "4" leaves 4, and Return moves on to the cost instead of
        // confirming.
        QTest::keyClick(quantity->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), cost->lineEdit());
        // Return on the cost sends the keys back to add, still without confirming.
        QTest::keyClick(cost->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), add);
        settle();
        QCOMPARE(deliveries(), 0);
        cost->setFocus();
        // Tab from the cost reaches this line's remove button.
        QTest::keyClick(cost->lineEdit(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_page->findChild<IconButton*>(QStringLiteral("removeLineButton")));
        // Ctrl+Return confirms from any control, here the remove button, storing the 4 pieces.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(deliveries(), 1);
        QCOMPARE(shop::productQty(id), 4);
    }

    void removingALine()
    {
        const qint64 a = shop::addProduct(QStringLiteral("A"), 40, 10, 0);
        const qint64 b = shop::addProduct(QStringLiteral("B"), 40, 5, 0);
        open();
        m_page->addLine(productOf(a), std::nullopt);
        m_page->addLine(productOf(b), std::nullopt);
        // Costs 10 and 5 at one piece each give a total of 15.
        QCOMPARE(total(), amount(15));
        QTRY_COMPARE(fields("quantityField").size(), 2);
        QTest::mouseClick(m_page->findChildren<IconButton*>(QStringLiteral("removeLineButton")).first(),
                          Qt::LeftButton);
        QCOMPARE(m_page->draft().lines().size(), 1);
        QCOMPARE(m_page->draft().lines().first().product.name, QStringLiteral("B"));
        // Removing the first line leaves only B and its 5.
        QCOMPARE(total(), amount(5));
        QTRY_COMPARE(fields("quantityField").size(), 1);
    }
};

// Creates the application the widgets need and runs each private slot; the .moc include is needed
// because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestPurchaseScreen)
#include "test_purchase_screen.moc"
