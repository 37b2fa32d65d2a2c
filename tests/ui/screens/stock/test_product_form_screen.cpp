// The product form on screen: what a save of a new product stores or refuses
// (a table of what is typed), an edit that keeps its variants' ids and its
// creation time and sends its stock as changes, the rows that must be read before a save, the questions
// before stock is dropped, the data layer's refusals, the picture, the
// combinations dialog and the size × colour table, and the keys.
#include "core/db/database_service.h"
#include "core/documents/image_service.h"
#include "support/fake_file_dialogs.h"
#include "support/screen_harness.h"
#include "support/shop_builders.h"
#include "support/stored.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/switch.h"
#include "ui/kit/text_field.h"
#include "ui/kit/text_label.h"
#include "ui/screens/stock/product_form_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <deque>
#include <memory>
#include <optional>

// Registers std::optional<bool> so the argument of Page::finished can be read back from QSignalSpy
// with value<>(). The tests expect true after a save and nullopt after a cancel.
Q_DECLARE_METATYPE(std::optional<bool>)

namespace
{

// Awaits the stored product list and searches it for the id. When no product matches, the result
// is a default-constructed Product.
Product readProduct(qint64 id)
{
    // The stored list is read, rather than a Product built by hand, so the form is opened with
    // what the data layer returns.
    const QList<Product> all = awaitResult(stored::allProducts());
    for (const Product& product : all) {
        if (product.id == id)
            return product;
    }
    return Product{};
}

// Rows come ordered by id. Tests can then compare positions before and after an edit, and a row
// added later shows up with a larger id.
QList<QVariantMap> variantsOf(qint64 productId)
{
    return shop::rows(QStringLiteral("SELECT id, size, color, quantity FROM product_variants WHERE product_id = ? "
                                     "ORDER BY id"),
                      {productId});
}

} // namespace

class TestProductFormScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScreenHarness> m_harness;

    // With no id the form is for a new product. With an id it opens on the product as stored at
    // that moment.
    ProductFormScreen* open(std::optional<qint64> productId = std::nullopt)
    {
        std::optional<Product> product;
        if (productId)
            product = readProduct(*productId);
        auto* page = new ProductFormScreen(ScreenHarness::context(), product);
        m_harness->show(page);
        return page;
    }

    ProductFormScreen* openLoaded(qint64 productId)
    {
        ProductFormScreen* page = open(productId);
        // QTRY_VERIFY returns from its function when it fails, and this function returns a
        // pointer. The lambda gives the macro a void function to return from.
        [&] { QTRY_VERIFY(page->draft().isLoaded()); }();
        return page;
    }

    // Collects every child named variantRow, in the order findChildren reports them. Row indexes
    // used with fillRow, rowMessage and the remove buttons come from this list.
    static QList<QWidget*> rowsOf(ProductFormScreen* page)
    {
        QList<QWidget*> rows;
        for (QWidget* row : page->findChildren<QWidget*>(QStringLiteral("variantRow")))
            rows << row;
        return rows;
    }

    // Types "size|colour|quantity" into the row at `index`.
    static void fillRow(ProductFormScreen* page, int index, const QString& typed)
    {
        // Missing fields come back empty from value(). For example, "||4" leaves the size and
        // colour blank and types 4 as the quantity.
        const QStringList parts = typed.split(QLatin1Char('|'));
        QWidget* row = rowsOf(page).at(index);
        // The size is an editable combo box, so its edit text is set. Colour and quantity are
        // named text fields.
        row->findChild<QComboBox*>()->setEditText(parts.value(0));
        row->findChild<TextField*>(QStringLiteral("rowColor"))->setText(parts.value(1));
        row->findChild<TextField*>(QStringLiteral("rowQuantity"))->setText(parts.value(2));
    }

    static QString rowMessage(ProductFormScreen* page, int index)
    {
        auto* label = rowsOf(page).at(index)->findChild<TextLabel*>(QStringLiteral("rowMessage"));
        // A hidden message label counts as no message, so stale text left in a hidden label is
        // ignored.
        return label->isVisibleTo(page) ? label->text() : QString();
    }

    // The texts of the next dialog, answered with `answer`.
    void answerNextConfirm(QStringList& shown, bool answer)
    {
        // The hook stays installed until it is replaced or reset. It records every label text,
        // then the cancel and confirm texts, and then presses the chosen button. The list is
        // captured by reference, so it must outlive the dialog.
        Dialogs::setOpenedHook([&shown, answer](QDialog* dialog) {
            for (auto* label : dialog->findChildren<TextLabel*>())
                shown << label->text();
            auto* yes = dialog->findChild<KitButton*>(QStringLiteral("confirmButton"));
            auto* no = dialog->findChild<KitButton*>(QStringLiteral("cancelButton"));
            shown << no->text() << yes->text();
            QTest::mouseClick(answer ? yes : no, Qt::LeftButton);
        });
    }

private Q_SLOTS:
    void init() { m_harness = std::make_unique<ScreenHarness>(); }

    // Clears the dialog hooks and the picture dialog provider so that neither leaks into the next
    // test. Resetting the harness then tears down the form.
    void cleanup()
    {
        Dialogs::resetTestHooks();
        ImageService::instance().setDialogProvider(nullptr);
        m_harness.reset();
    }

    // Each data row types a price, a quantity and optional variant rows. A stored quantity of -1
    // means the save must be refused, with the refusal message found where the refusal column
    // names.
    void aNewProductIsStoredOrRefused_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QStringList>("rows"); // variants on when not empty
        QTest::addColumn<int>("storedQuantity"); // -1: refused
        QTest::addColumn<QStringList>("storedVariants"); // "size|colour|quantity"
        QTest::addColumn<QString>("refusal"); // "where:message"

        QTest::newRow("no variants") << "25"
                                     << "12" << QStringList() << 12 << QStringList() << QString();
        // Spaces around the price are trimmed, and Arabic-Indic digits with the Arabic decimal
        // separator are read as numbers; the quantity "١٢" is stored as 12.
        QTest::newRow("Arabic-Indic digits, spaces around the price")
            << " ٢٥٫٥ "
            << "١٢" << QStringList() << 12 << QStringList() << QString();
        // The quantity field's 7 is ignored once variants are on. The blank "||0" row is dropped,
        // and the stored total is the sum of the rows, 3 + 2 = 5.
        QTest::newRow("variants: blank row dropped, sum kept")
            << "25"
            << "7" << QStringList{"M|red|3", "L||2", "||0"} << 5 << QStringList{"M|red|3", "L||2"} << QString();
        // A row with only a quantity is kept, and so is a size with 0 pieces. The total, 4 + 0,
        // replaces the 0 typed in the quantity field.
        QTest::newRow("a row with only a quantity, a size with 0")
            << "25"
            << "0" << QStringList{"||4", "XL||0"} << 4 << QStringList{"||4", "XL||0"} << QString();
        QTest::newRow("price below 0") << "-1"
                                       << "1" << QStringList() << -1 << QStringList()
                                       << QStringLiteral("priceField:سعر غير صالح");
        QTest::newRow("quantity not whole")
            << "25"
            << "2.5" << QStringList() << -1 << QStringList() << QStringLiteral("quantityField:كمية غير صالحة");
        // row0 points the check at the message of the first variant row.
        QTest::newRow("row quantity not a number")
            << "25"
            << "0" << QStringList{"M|red|abc"} << -1 << QStringList() << QStringLiteral("row0:كمية غير صالحة");
        // When the only row is blank, nothing usable is left, and the refusal appears on the
        // variants section instead of on a row.
        QTest::newRow("no usable row") << "25"
                                       << "9" << QStringList{"||0"} << -1 << QStringList()
                                       << QStringLiteral("variants:أضف مقاسًا أو لونًا واحدًا على الأقل");
        // Spaces around the size and colour are trimmed before rows are compared, so " M | red "
        // repeats the first row and the second row, row1, is refused.
        QTest::newRow("same size and colour twice") << "25"
                                                    << "0" << QStringList{"M|red|1", " M | red |2"} << -1
                                                    << QStringList() << QStringLiteral("row1:هذا المقاس واللون مكرران");
    }

    void aNewProductIsStoredOrRefused()
    {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QStringList, rows);
        QFETCH(int, storedQuantity);
        QFETCH(QStringList, storedVariants);
        QFETCH(QString, refusal);

        ProductFormScreen* page = open();
        QSignalSpy finished(page, &Page::finished);
        // The spaces around the name are dropped when it is stored; the stored name is expected to
        // be "Shirt".
        page->nameField()->setText(QStringLiteral(" Shirt "));
        page->priceField()->setText(price);
        page->quantityField()->setText(quantity);
        if (!rows.isEmpty()) {
            // Turning variants on hides the quantity field and adds one empty row. That first row
            // is filled without pressing the add button.
            QTest::mouseClick(page->variantsSwitch(), Qt::LeftButton);
            QVERIFY(!page->quantityField()->isVisibleTo(page));
            QCOMPARE(rowsOf(page).size(), 1); // switching on gives one empty row
            for (int i = 0; i < rows.size(); ++i) {
                if (i > 0)
                    QTest::mouseClick(page->addRowButton(), Qt::LeftButton);
                fillRow(page, i, rows[i]);
            }
        }
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);

        // A refused save finishes nothing and leaves the products table empty.
        if (storedQuantity < 0) {
            settle();
            QCOMPARE(finished.size(), 0);
            QCOMPARE(shop::count(QStringLiteral("products")), 0);
            // The text before the first colon says where the message shows. section(..., 1)
            // returns everything after that colon, so any colon inside the message is kept.
            const QString where = refusal.section(QLatin1Char(':'), 0, 0);
            const QString message = refusal.section(QLatin1Char(':'), 1);
            if (where == QLatin1String("variants"))
                QCOMPARE(page->variantsMessage(), message);
            else if (where.startsWith(QLatin1String("row")))
                QCOMPARE(rowMessage(page, where.mid(3).toInt()), message);
            else
                QCOMPARE(page->findChild<TextField*>(where)->validationMessage(), message);
            return;
        }
        QTRY_COMPARE(finished.size(), 1);
        // A successful save reports true as the argument of finished.
        QCOMPARE(finished.first().first().value<std::optional<bool>>(), std::optional<bool>(true));
        QCOMPARE(m_harness->message(), QStringLiteral("تمت إضافة المنتج"));
        const QList<QVariantMap> stored = shop::rows(QStringLiteral("SELECT * FROM products"));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0][QStringLiteral("name")].toString(), QStringLiteral("Shirt"));
        QCOMPARE(stored[0][QStringLiteral("quantity")].toInt(), storedQuantity);
        QStringList variants;
        // Stored variant rows are written back as "size|colour|quantity", in id order, so they can
        // be compared with the expected list.
        for (const QVariantMap& v : variantsOf(stored[0][QStringLiteral("id")].toLongLong()))
            variants << v[QStringLiteral("size")].toString() + QLatin1Char('|') + v[QStringLiteral("color")].toString()
                    + QLatin1Char('|') + v[QStringLiteral("quantity")].toString();
        QCOMPARE(variants, storedVariants);
    }

    void anEditKeepsVariantIdsAndCreationTime()
    {
        // Three sizes holding 3, 2 and 0 pieces, which loads the form with variants on and three
        // rows.
        const qint64 id = shop::addProduct(QStringLiteral("Shirt"), 150, 90, 0, {{"M", 3}, {"L", 2}, {"S", 0}});
        const QList<QVariantMap> before = variantsOf(id);
        const QString createdAt =
            shop::scalar(QStringLiteral("SELECT created_at FROM products WHERE id = ?"), {id}).toString();
        ProductFormScreen* page = openLoaded(id);
        QSignalSpy finished(page, &Page::finished);
        QCOMPARE(page->priceField()->text(), QStringLiteral("150.0"));
        QVERIFY(page->variantsSwitch()->isChecked());
        QVERIFY(!page->quantityField()->isVisibleTo(page));
        QCOMPARE(rowsOf(page).size(), 3);

        page->priceField()->setText(QStringLiteral("175"));
        // Renaming a row must update that row in place and keep its id.
        fillRow(page, 1, QStringLiteral("XL|Black|2")); // L renamed
        // S has 0 pieces, so removing it asks nothing and the row goes at once.
        QTest::mouseClick(rowsOf(page).at(2)->findChild<QWidget*>(QStringLiteral("removeRowButton")),
                          Qt::LeftButton); // S holds nothing: no question
        QCOMPARE(rowsOf(page).size(), 2);
        QTest::mouseClick(page->addRowButton(), Qt::LeftButton);
        fillRow(page, 2, QStringLiteral("XXL|Black|4"));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(m_harness->message(), QStringLiteral("تم تعديل المنتج"));

        const QList<QVariantMap> after = variantsOf(id);
        QCOMPARE(after.size(), 3);
        // M and the renamed L keep their ids. The third row is new, with an id above the removed
        // S, and the total is 3 + 2 + 4 = 9.
        QCOMPARE(after[0][QStringLiteral("id")], before[0][QStringLiteral("id")]);
        QCOMPARE(after[1][QStringLiteral("id")], before[1][QStringLiteral("id")]);
        QCOMPARE(after[1][QStringLiteral("size")].toString(), QStringLiteral("XL"));
        QVERIFY(after[2][QStringLiteral("id")].toLongLong() > before[2][QStringLiteral("id")].toLongLong());
        QCOMPARE(shop::productQty(id), 9);
        QCOMPARE(shop::scalar(QStringLiteral("SELECT price FROM products WHERE id = ?"), {id}).toDouble(), 175.0);
        // An edit leaves created_at as it was stored.
        QCOMPARE(shop::scalar(QStringLiteral("SELECT created_at FROM products WHERE id = ?"), {id}).toString(),
                 createdAt);
    }

    void aSaleMadeWhileTheFormIsOpenStaysSold()
    {
        // The form reads M 5 and L 2; a till sells 1 M and 1 L; the user
        // raises L to 4 (2 more than read) and changes the price.
        const qint64 id = shop::addProduct(QStringLiteral("Shirt"), 150, 90, 0, {{"M", 5}, {"L", 2}});
        ProductFormScreen* page = openLoaded(id);
        QSignalSpy finished(page, &Page::finished);
        // The sale leaves M at 4 and L at 1 in the database while the form still shows M at 5 and
        // L at 2.
        shop::sell(shop::sale(300),
                   {shop::line(id, 1, 150, shop::variantId(id, "M"), QStringLiteral("M")),
                    shop::line(id, 1, 150, shop::variantId(id, "L"), QStringLiteral("L"))});

        page->priceField()->setText(QStringLiteral("160"));
        fillRow(page, 1, QStringLiteral("L|Black|4"));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 1);

        // The save sends changes, not totals. M was left alone, so it stays at 4, and L gets +2,
        // so 1 + 2 = 3; the product total is 4 + 3 = 7.
        QCOMPARE(shop::variantQty(id, QStringLiteral("M")), 4);
        QCOMPARE(shop::variantQty(id, QStringLiteral("L")), 3);
        QCOMPARE(shop::productQty(id), 7);
        QCOMPARE(shop::scalar(QStringLiteral("SELECT price FROM products WHERE id = ?"), {id}).toDouble(), 160.0);
    }

    void nothingIsSavedBeforeTheRowsAreRead()
    {
        const qint64 id = shop::addProduct(QStringLiteral("Shirt"), 150, 90, 0, {{"M", 3}});
        // Until the reply the button is off and pressing stores nothing.
        auto* page = new ProductFormScreen(ScreenHarness::context(), readProduct(id));
        QVERIFY(!page->draft().isLoaded());
        QVERIFY(!page->saveButton()->isEnabled());
        QVERIFY(!page->variantsSwitch()->isChecked());
        // Calling save() directly before the rows are read must store nothing. The variant table
        // still holds only the M row afterwards.
        page->save();
        m_harness->show(page);
        QTRY_VERIFY(page->draft().isLoaded());
        QVERIFY(page->saveButton()->isEnabled());
        QCOMPARE(variantsOf(id).size(), 1);
    }

    void aFailedReadKeepsSavingOffUntilRetried()
    {
        const qint64 id = shop::addProduct(QStringLiteral("Shirt"), 150, 90, 0, {{"M", 3}});
        // Renaming the variant table makes reading the rows fail, while the product row can still
        // be found.
        shop::exec(QStringLiteral("ALTER TABLE product_variants RENAME TO product_variants_away"));
        ProductFormScreen* page = open(id);
        QTRY_VERIFY(page->variantsMessage().startsWith(QStringLiteral("تعذر تحميل المقاسات: ")));
        QVERIFY(m_harness->message().startsWith(QStringLiteral("تعذر تحميل المقاسات: ")));
        QVERIFY(!page->saveButton()->isEnabled());
        QVERIFY(!page->draft().isLoaded());

        // With the table back under its old name, the retry button reads the rows again and turns
        // saving on.
        shop::exec(QStringLiteral("ALTER TABLE product_variants_away RENAME TO product_variants"));
        auto* retry = page->findChild<KitButton*>(QStringLiteral("retryVariantsButton"));
        QVERIFY(retry->isVisibleTo(page));
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(page->draft().isLoaded());
        QVERIFY(page->saveButton()->isEnabled());
        QVERIFY(page->variantsSwitch()->isChecked());
        QVERIFY(page->variantsMessage().isEmpty());
    }

    void turningVariantsOffAsks_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("dismissed keeps them") << false;
        QTest::newRow("confirmed removes them on save") << true;
    }

    void turningVariantsOffAsks()
    {
        QFETCH(bool, confirmed);
        // Two sizes holding 3 and 2 pieces; the question names 2 sizes and 5 pieces.
        const qint64 id = shop::addProduct(QStringLiteral("Shirt"), 150, 90, 0, {{"M", 3}, {"L", 2}});
        ProductFormScreen* page = openLoaded(id);
        QSignalSpy finished(page, &Page::finished);
        QStringList shown;
        answerNextConfirm(shown, confirmed);
        QTest::mouseClick(page->variantsSwitch(), Qt::LeftButton);
        QTRY_VERIFY(shown.contains(QStringLiteral("إلغاء")));
        QVERIFY(shown.contains(QStringLiteral("إيقاف المقاسات")));
        QVERIFY(shown.contains(QStringLiteral("سيتم عند الحفظ حذف 2 مقاس وما فيها من 5 قطعة. هل تريد المتابعة؟")));
        QVERIFY(shown.contains(QStringLiteral("متابعة")));
        // When dismissed, the switch stays on and the quantity field stays hidden. When confirmed,
        // the switch goes off and the quantity field appears.
        QTRY_COMPARE(page->variantsSwitch()->isChecked(), !confirmed);
        QCOMPARE(page->quantityField()->isVisibleTo(page), confirmed);

        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 1);
        // The variants are removed only at save and only when confirmed.
        QCOMPARE(variantsOf(id).size(), confirmed ? 0 : 2);
        // In both cases the product holds 5: either the variant sum, or the stored sum placed in
        // the quantity field.
        QCOMPARE(shop::productQty(id), 5); // the typed quantity was the stored sum
    }

    void removingAStockedRowAsks()
    {
        // M holds 3 pieces, so removing it must ask first.
        const qint64 id = shop::addProduct(QStringLiteral("Shirt"), 150, 90, 0, {{"M", 3}, {"L", 1}});
        ProductFormScreen* page = openLoaded(id);
        auto removeFirst = [&] {
            QTest::mouseClick(rowsOf(page).at(0)->findChild<QWidget*>(QStringLiteral("removeRowButton")),
                              Qt::LeftButton);
        };
        QStringList shown;
        // The first removal is declined, so both rows stay.
        answerNextConfirm(shown, false);
        removeFirst();
        QTRY_VERIFY(shown.contains(QStringLiteral("حذف")));
        QVERIFY(shown.contains(QStringLiteral("حذف المقاس")));
        QVERIFY(shown.contains(QStringLiteral("يحتوي هذا المقاس على 3 قطعة في المخزون ستُحذف معه. هل تريد حذفه؟")));
        settle();
        QCOMPARE(rowsOf(page).size(), 2);

        // The recording hook is removed, and the next dialog answers Confirmed without being
        // driven.
        Dialogs::setOpenedHook({});
        Dialogs::setNextAnswer(ConfirmDialog::Confirmed);
        removeFirst();
        QTRY_COMPARE(rowsOf(page).size(), 1);
        // The draft counts the 3 pieces that went out with the removed row.
        QCOMPARE(page->draft().piecesRemoved(), 3);
    }

    void theDataLayerRefusalsKeepTheForm_data()
    {
        QTest::addColumn<bool>("duplicateBarcode");
        QTest::newRow("a barcode of another product") << true;
        QTest::newRow("a store that fails") << false;
    }

    void theDataLayerRefusalsKeepTheForm()
    {
        QFETCH(bool, duplicateBarcode);
        // Another product that already holds barcode 6221 is used by the duplicate case. In the
        // other case, the insert into products is arranged to fail.
        const qint64 other = shop::addProduct(QStringLiteral("Trousers"), 80, 40, 4);
        shop::exec(QStringLiteral("UPDATE products SET barcode = '6221' WHERE id = %1").arg(other));
        if (!duplicateBarcode)
            shop::failOnInsert(QStringLiteral("products"), 1);
        ProductFormScreen* page = open();
        QSignalSpy finished(page, &Page::finished);
        page->nameField()->setText(QStringLiteral("Shirt"));
        page->priceField()->setText(QStringLiteral("25"));
        page->barcodeField()->setText(duplicateBarcode ? QStringLiteral("6221") : QStringLiteral("7001"));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // A refused save ends with saving off and the button enabled again, so the same form can
        // be saved later.
        QTRY_VERIFY(!page->isSaving());
        QVERIFY(page->saveButton()->isEnabled());
        if (duplicateBarcode) {
            // A duplicate barcode is reported on the barcode field, naming the product that holds
            // it. A failed store is reported as a message instead and leaves the field clear.
            QCOMPARE(page->barcodeField()->validationMessage(), QStringLiteral("الباركود مستخدم للمنتج Trousers"));
        } else {
            QVERIFY(m_harness->message().startsWith(QStringLiteral("تعذر حفظ المنتج: ")));
            QVERIFY(page->barcodeField()->validationMessage().isEmpty());
        }
        QCOMPARE(finished.size(), 0);
        // Only the product made beforehand is stored.
        QCOMPARE(shop::count(QStringLiteral("products")), 1);

        // Mended, the same form stores once.
        shop::clearFailures(QStringLiteral("products"));
        // Typing a new barcode clears the old validation message.
        page->barcodeField()->setText(QStringLiteral("7002"));
        QVERIFY(page->barcodeField()->validationMessage().isEmpty());
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(shop::count(QStringLiteral("products")), 2);
    }

    void thePictureIsPickedKeptOrRemoved()
    {
        auto dialogs = std::make_shared<FakeDialogs>();
        ImageService::instance().setDialogProvider(dialogs);
        // A 40 by 20 red picture is saved in the documents directory for the fake file dialog to
        // return.
        const QString source = m_harness->db().env().documentsDir() + QStringLiteral("/shirt.png");
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(source));

        ProductFormScreen* page = open();
        QVERIFY(!page->removePictureButton()->isVisibleTo(page));
        QCOMPARE(page->pictureBox()->accessibleName(), QStringLiteral("إضافة صورة"));
        // The fake dialog returns its answers in order, one for each time it is opened.
        dialogs->answers = {source};
        QTest::mouseClick(page->pictureBox(), Qt::LeftButton);
        QTRY_VERIFY(page->removePictureButton()->isVisibleTo(page));
        const std::optional<QString> copied = page->draft().imagePath;
        // The chosen picture is copied under the images directory, and the draft points at the
        // copy, not at the source.
        QVERIFY(copied && copied->startsWith(ImageService::imagesDir()));

        // Cancelling the next choice keeps the picture.
        dialogs->answers = {QString()};
        // Space on the picture box opens the chooser just as a click does. An empty answer counts
        // as a cancel.
        QTest::keyClick(page->pictureBox(), Qt::Key_Space);
        // Waits until the chooser has been opened a second time, so the cancelled choice has
        // really been handled.
        QTRY_COMPARE(dialogs->opened.size(), size_t(2));
        settle();
        QCOMPARE(page->draft().imagePath, copied);

        QTest::mouseClick(page->removePictureButton(), Qt::LeftButton);
        QVERIFY(!page->removePictureButton()->isVisibleTo(page));
        QVERIFY(!page->draft().imagePath);
        // Removing the picture clears only the draft's path; the copied file stays on disk.
        QVERIFY(QFile::exists(*copied)); // the copy stays on disk
    }

    void combinationsMakeRowsAndTheTableEditsThem()
    {
        ProductFormScreen* page = open();
        page->nameField()->setText(QStringLiteral("Shirt"));
        page->priceField()->setText(QStringLiteral("25"));
        QTest::mouseClick(page->variantsSwitch(), Qt::LeftButton);
        // This row matches the first combination and is reused. That is why sizes S and M with two
        // colours give 4 rows, not 5.
        fillRow(page, 0, QStringLiteral("S|أحمر|2")); // kept, first
        Dialogs::setOpenedHook([](QDialog* dialog) {
            // The sizes are split on spaces. The colours are split on the Arabic comma, which
            // keeps the space inside the second colour.
            dialog->findChild<TextField*>(QStringLiteral("sizesField"))->setText(QStringLiteral("S M"));
            dialog->findChild<TextField*>(QStringLiteral("colorsField"))->setText(QStringLiteral("أحمر، أزرق فاتح"));
            QTest::mouseClick(dialog->findChild<KitButton*>(QStringLiteral("addCombinations")), Qt::LeftButton);
        });
        QTest::mouseClick(page->combinationsButton(), Qt::LeftButton);
        QTRY_COMPARE(page->draft().rows().size(), 4);
        QVERIFY(page->draft().isGrid());
        QVERIFY(page->isGridShown());

        // Cells follow size, then colour, so cell 0 is S with the first colour and cell 3 is M
        // with the second.
        const QList<TextField*> cells = page->findChildren<TextField*>(QStringLiteral("gridCell"));
        QCOMPARE(cells.size(), 4);
        QCOMPARE(cells[0]->editor()->accessibleName(), QStringLiteral("S / أحمر"));
        QCOMPARE(cells[0]->text(), QStringLiteral("2"));
        QCOMPARE(cells[3]->editor()->accessibleName(), QStringLiteral("M / أزرق فاتح"));
        // The cell keeps the text as typed, Arabic-Indic digit included, in the draft row it
        // belongs to.
        cells[3]->setText(QStringLiteral("٥"));
        QCOMPARE(page->draft().rows()[page->draft().rowAt(QStringLiteral("M"), QStringLiteral("أزرق فاتح"))].quantity,
                 QStringLiteral("٥"));

        QSignalSpy finished(page, &Page::finished);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(shop::count(QStringLiteral("product_variants")), 4);
        // The existing row's 2 plus the 5 typed in the cell gives a total of 7.
        QCOMPARE(shop::scalar(QStringLiteral("SELECT quantity FROM products")).toInt(), 7);
    }

    void splitListTakesCommasOrSpaces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("entries");
        // Without commas, runs of spaces and tabs separate entries.
        QTest::newRow("spaces") << " S  M\tL " << QStringList{"S", "M", "L"};
        // Once there is a comma, only commas separate entries. Entries are trimmed, empty ones are
        // dropped, and a space inside an entry stays.
        QTest::newRow("Arabic commas keep inner spaces") << "أحمر، أزرق فاتح ،، " << QStringList{"أحمر", "أزرق فاتح"};
        QTest::newRow("Latin commas") << "38,40 , 42" << QStringList{"38", "40", "42"};
        // Blank text gives an empty list.
        QTest::newRow("blank") << "  " << QStringList();
    }

    void splitListTakesCommasOrSpaces()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, entries);
        QCOMPARE(ProductFormScreen::splitList(text), entries);
    }

    void theKeyboardOpensOnTheNameAndSavesOnlyOnPurpose()
    {
        ProductFormScreen* page = open();
        // Focus checks need an active window. Until then focusWidget() can be null.
        QApplication::setActiveWindow(m_harness->window());
        QVERIFY(QTest::qWaitForWindowActive(m_harness->window()));
        // A new form opens with focus in the name field.
        QCOMPARE(QApplication::focusWidget(), page->nameField()->editor());
        QSignalSpy finished(page, &Page::finished);
        QTest::keyClicks(page->nameField()->lineEdit(), QStringLiteral("Shirt"));
        page->priceField()->setText(QStringLiteral("25"));

        // Tab follows the form.
        const QList<QWidget*> expected = {page->priceField()->editor(), page->costField()->editor(),
                                          page->quantityField()->editor(), page->categoryField()->editor(),
                                          page->barcodeField()->editor()};
        for (QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // A scanner's Enter in the barcode does not save.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        QCOMPARE(finished.size(), 0);
        QCOMPARE(shop::count(QStringLiteral("products")), 0);

        // Ctrl+S saves from whichever field has focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(shop::count(QStringLiteral("products")), 1);
    }

    void cancelShowsOnlyWhenEditingAndStoresNothing()
    {
        // A new product's form has no cancel button at all; the pointer is null.
        QVERIFY(!open()->cancelButton());
        const qint64 id = shop::addProduct(QStringLiteral("Shirt"), 150, 90, 4);
        ProductFormScreen* page = openLoaded(id);
        QSignalSpy finished(page, &Page::finished);
        page->priceField()->setText(QStringLiteral("1"));
        QTest::mouseClick(page->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 1);
        // Cancelling reports nullopt, unlike the true of a save, and leaves the stored price at
        // 150.
        QCOMPARE(finished.first().first().value<std::optional<bool>>(), std::nullopt);
        QCOMPARE(shop::scalar(QStringLiteral("SELECT price FROM products WHERE id = ?"), {id}).toDouble(), 150.0);
    }
};

QTEST_MAIN(TestProductFormScreen)
#include "test_product_form_screen.moc"
