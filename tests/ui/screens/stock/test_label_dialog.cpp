// Labels from the stock list, driven as the shop owner would against a real
// temporary database: a tile's label action, selecting several products,
// the choice of variant and copies, making a barcode, and a PDF with one page
// per label.
#include "core/printing/barcode.h"
#include "core/settings/settings_service.h"
#include "support/inventory_screen_fixture.h"
#include "support/screen_harness.h"
#include "support/shop_builders.h"
#include "ui/kit/buttons.h"
#include "ui/kit/card.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/drop_down.h"
#include "ui/kit/file_dialogs.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/lazy_list.h"
#include "ui/kit/text_field.h"
#include "ui/kit/text_label.h"
#include "ui/screens/stock/inventory_screen.h"
#include "ui/screens/stock/label_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace
{

// Adds a product through the shop builder with fixed values 150 and 80, then writes the barcode
// column straight from the argument. A product made with the default argument therefore gets the
// default-constructed QString as its barcode, whatever the builder stored.
qint64 addProduct(const QString& name, int quantity, const QString& barcode = {},
                  const QList<std::pair<QString, int>>& sizes = {})
{
    const qint64 id = shop::addProduct(name, 150, 80, quantity, sizes);
    shop::rows(QStringLiteral("UPDATE products SET barcode = ? WHERE id = ?"), {barcode, id});
    return id;
}

// The number of pages pdfinfo counts in the file; -1 without pdfinfo.
int pdfPages(const QString& path)
{
    // Without pdfinfo on the PATH the count is -1, which lets the caller skip the page check
    // instead of failing.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (tool.isEmpty())
        return -1;
    QProcess process;
    process.start(tool, {path});
    // Waits up to 30 seconds for pdfinfo to exit before its output is read.
    process.waitForFinished(30000);
    // Reads the number from pdfinfo's "Pages:" line. Output without that line gives 0, which is
    // kept apart from the -1 that means there is no tool.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(QString::fromUtf8(process.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace

// The fixture, inherited privately, supplies the screen, its tiles, the harness, settle and
// closeScreen. The test class adds only the handle to the label dialog that is open.
class TestLabelDialog : public QObject, private InventoryScreenFixture
{
    Q_OBJECT

private:
    // QPointer clears itself when the dialog is destroyed. The PDF test relies on this when it
    // waits for the dialog to go away after saving.
    QPointer<LabelDialog> m_dialog;

    void openScreen()
    {
        // The fixture opens the screen first. The hook installed next then captures each dialog
        // the screen opens afterwards.
        InventoryScreenFixture::openScreen();
        // Label dialogs are kept for the test to drive.
        Dialogs::setOpenedHook([this](QDialog* dialog) {
            // Only LabelDialog instances are kept; every other dialog passes through the hook
            // without effect.
            if (auto* labels = qobject_cast<LabelDialog*>(dialog))
                m_dialog = labels;
        });
    }

    void tick(const QString& name)
    {
        // A tile has a selectCheck box only while the screen is in selection mode. QVERIFY in this
        // void helper returns from the helper alone, not from the calling test.
        QAbstractButton* box = tileOf(name)->findChild<QAbstractButton*>(QStringLiteral("selectCheck"));
        QVERIFY(box);
        // Clicks the centre of the box so the press lands inside its hit area.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
    }

    // Opens the label dialog from a tile's action and waits for its variants.
    void openFromTile(const QString& name)
    {
        QTest::mouseClick(tileOf(name)->findChild<IconButton*>(QStringLiteral("labelButton")), Qt::LeftButton);
        QTRY_VERIFY(m_dialog);
        // Variants arrive after the dialog opens. Reading copies or variant choices before loading
        // ends would see an empty dialog.
        QTRY_VERIFY(!m_dialog->isLoading());
    }

private Q_SLOTS:
    // Each test starts on a fresh harness, so no database rows carry over from one test to the
    // next.
    void init() { m_harness = std::make_unique<ScreenHarness>(); }

    void cleanup()
    {
        // Clears file-dialog answers left by a test that never used them.
        FileDialogs::resetTestHooks();
        // The dialog is rejected before the screen closes, because the QPointer may still hold a
        // dialog that is open.
        if (m_dialog)
            m_dialog->reject();
        closeScreen();
    }

    void tileActionOpensTheDialogForItsProduct()
    {
        // A valid in-store EAN-13 code. Since the product already has a barcode, the dialog should
        // offer no button to create one.
        const QString code = ean13::inStore(3);
        addProduct(QStringLiteral("قميص"), 7, code);
        openScreen();
        IconButton* action = tileOf(QStringLiteral("قميص"))->findChild<IconButton*>(QStringLiteral("labelButton"));
        QVERIFY(action);
        QCOMPARE(action->accessibleDescription(), QStringLiteral("طباعة ملصق قميص"));

        openFromTile(QStringLiteral("قميص"));
        QCOMPARE(m_dialog->productCount(), 1);
        QCOMPARE(m_dialog->product(0).barcode, code);
        QVERIFY(m_dialog->barcodeText(0)->text().endsWith(code));
        QVERIFY(!m_dialog->createBarcodeButton(0));
        QVERIFY(!m_dialog->variantChoice(0)->isVisible());
        // One label per piece in stock.
        QCOMPARE(m_dialog->copiesField(0)->text(), QStringLiteral("7"));
        QCOMPARE(m_dialog->totalText()->text(), QStringLiteral("عدد الملصقات: 7"));
        QVERIFY(!m_dialog->preview()->pixmap().isNull());
        QCOMPARE(m_dialog->printButton()->accessibleName(), QStringLiteral("طباعة"));

        // A cancelled print dialog leaves the labels dialog as it was.
        Dialogs::setNextAnswer(QDialog::Rejected);
        QTest::mouseClick(m_dialog->printButton(), Qt::LeftButton);
        // Waits until the button stops being busy, which means the print attempt has fully
        // returned.
        QTRY_VERIFY(!m_dialog->printButton()->isBusy());
        QVERIFY(m_dialog->isVisible());
    }

    void selectionCountsTickedProducts()
    {
        // Three products with 2 pieces each. Before selection mode starts, the print-labels button
        // is hidden and the tiles have no check boxes.
        addProduct(QStringLiteral("بنطلون"), 2);
        addProduct(QStringLiteral("حزام"), 2);
        addProduct(QStringLiteral("قميص"), 2);
        openScreen();
        QVERIFY(!m_screen->printLabelsButton()->isVisible());
        QVERIFY(!tileOf(QStringLiteral("حزام"))->findChild<QAbstractButton*>(QStringLiteral("selectCheck")));

        QCOMPARE(m_screen->selectButton()->accessibleName(), QStringLiteral("تحديد"));
        m_screen->selectButton()->setFocus();
        // Space on the focused select button starts selection mode just as a click would.
        QTest::keyClick(m_screen->selectButton(), Qt::Key_Space);
        QTRY_VERIFY(m_screen->isSelecting());
        // Waits until the tiles are shown again in selection mode before they are ticked.
        QTRY_VERIFY(tileOf(QStringLiteral("حزام")));
        QVERIFY(m_screen->printLabelsButton()->isVisible());
        QVERIFY(!m_screen->printLabelsButton()->isEnabled());
        QCOMPARE(m_screen->printLabelsButton()->text(), QStringLiteral("طباعة الملصقات (0)"));

        // Ticking the same product twice unticks it, so three products ticked leaves 2. The first
        // product in the selection is the first one ticked.
        tick(QStringLiteral("قميص"));
        tick(QStringLiteral("بنطلون"));
        tick(QStringLiteral("حزام"));
        tick(QStringLiteral("حزام"));
        QCOMPARE(m_screen->printLabelsButton()->accessibleName(), QStringLiteral("طباعة الملصقات (2)"));
        QVERIFY(m_screen->printLabelsButton()->isEnabled());
        QCOMPARE(m_screen->selection().size(), 2);
        QCOMPARE(m_screen->selection().first().name, QStringLiteral("قميص"));

        // The check box is the tile's first stop for the keyboard.
        QAbstractButton* box =
            tileOf(QStringLiteral("حزام"))->findChild<QAbstractButton*>(QStringLiteral("selectCheck"));
        QCOMPARE(box->accessibleName(), QStringLiteral("حزام"));
        box->setFocus(Qt::TabFocusReason);
        // Space on the focused check box ticks the product again, which brings the count to 3.
        QTest::keyClick(box, Qt::Key_Space);
        QCOMPARE(m_screen->selection().size(), 3);
        // Tab leaves the check box for the tile's label action, which shows the box comes first in
        // the tile's focus order.
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("labelButton"));

        // Ending the selection forgets it.
        QTest::mouseClick(m_screen->selectButton(), Qt::LeftButton);
        QVERIFY(!m_screen->isSelecting());
        QVERIFY(m_screen->selection().isEmpty());
        QVERIFY(!m_screen->printLabelsButton()->isVisible());
    }

    void savedPdfHasOnePagePerLabel()
    {
        // The product-level quantity is 0, with two sizes holding 3 and 4 pieces. Its labels
        // therefore come from the variants.
        addProduct(QStringLiteral("بنطلون"), 0, QStringLiteral("4006381333931"),
                   {{QStringLiteral("32"), 3}, {QStringLiteral("34"), 4}});
        addProduct(QStringLiteral("قميص"), 2);
        openScreen();
        QTest::mouseClick(m_screen->selectButton(), Qt::LeftButton);
        QTRY_VERIFY(tileOf(QStringLiteral("قميص")));
        tick(QStringLiteral("بنطلون"));
        tick(QStringLiteral("قميص"));
        QTest::mouseClick(m_screen->printLabelsButton(), Qt::LeftButton);
        QTRY_VERIFY(m_dialog);
        QTRY_VERIFY(!m_dialog->isLoading());
        QCOMPARE(m_dialog->productCount(), 2);

        // All the variants, one label of each by default, or one variant as
        // many times as it has pieces.
        DropDown* variants = m_dialog->variantChoice(0);
        QVERIFY(variants->isVisible());
        // Three entries: one for all the variants and one for each of the two sizes. Index 2 is
        // the size with 4 pieces, so its copies become 4.
        QCOMPARE(variants->count(), 3);
        QCOMPARE(m_dialog->copiesField(0)->text(), QStringLiteral("1"));
        variants->setCurrentIndex(2);
        QCOMPARE(m_dialog->copiesField(0)->text(), QStringLiteral("4"));
        variants->setCurrentIndex(0);
        // The copies field takes Arabic-Indic digits. The value 2 applies to each of the 2
        // variants, which gives 4 labels.
        m_dialog->copiesField(0)->setText(QStringLiteral("٢"));
        // The product without a barcode is printed without one, as it says.
        QCOMPARE(m_dialog->barcodeText(1)->text(), QStringLiteral("بدون باركود: يُطبع الاسم والسعر فقط"));
        QCOMPARE(m_dialog->copiesField(1)->text(), QStringLiteral("2"));
        // 4 labels for the sized product plus 2 for the shirt with 2 pieces gives 6.
        QCOMPARE(m_dialog->totalText()->text(), QStringLiteral("عدد الملصقات: 6"));

        // The directory and the PDF in it are removed when the test returns.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("labels.pdf"));
        // The save dialog answers with this path, so no real file chooser opens.
        FileDialogs::setNextAnswer(path);
        QTest::mouseClick(m_dialog->savePdfButton(), Qt::LeftButton);
        QTRY_VERIFY(QFileInfo::exists(path));
        // The dialog closes itself after saving, and this clears the QPointer.
        QTRY_VERIFY(!m_dialog);
        const int pages = pdfPages(path);
        // Without pdfinfo the test stops here, so the check that the selection has ended runs only
        // when pdfinfo is present.
        if (pages < 0)
            QSKIP("pdfinfo (poppler-utils) is not installed");
        QCOMPARE(pages, 6);
        // The labels went out: the selection ends.
        QTRY_VERIFY(!m_screen->isSelecting());
    }

    void wrongCopiesAreRefusedBeforeAnyPrinter()
    {
        // A barcode that is not EAN-13 still counts as a barcode, so the copies check runs on a
        // product that can be printed.
        addProduct(QStringLiteral("قميص"), 2, QStringLiteral("TS-07"));
        openScreen();
        openFromTile(QStringLiteral("قميص"));
        // Zero, text that is not a number and a count of 1000 must all be refused.
        for (const QString& typed : {QStringLiteral("0"), QStringLiteral("abc"), QStringLiteral("1000")}) {
            m_dialog->copiesField(0)->setText(typed);
            bool asked = false;
            // If a file dialog were reached anyway, it would be cancelled instead of writing a
            // file.
            FileDialogs::setNextAnswer(QString());
            // Replaces the hook that captures the label dialog, which is already held. Any dialog
            // that opens now marks the input as not refused in time.
            Dialogs::setOpenedHook([&](QDialog*) { asked = true; });
            QTest::mouseClick(m_dialog->printButton(), Qt::LeftButton);
            settle();
            QVERIFY2(!asked, qPrintable(typed));
            QVERIFY(m_dialog->isVisible());
            // A refusal sends focus back to the copies field so the count can be typed again.
            QVERIFY(m_dialog->copiesField(0)->lineEdit()->hasFocus());
        }
    }

    void createdBarcodeIsShownStoredAndPrinted()
    {
        // The product has 1 piece and no barcode, so the dialog offers to create one.
        const qint64 id = addProduct(QStringLiteral("قميص"), 1);
        openScreen();
        openFromTile(QStringLiteral("قميص"));
        KitButton* create = m_dialog->createBarcodeButton(0);
        QVERIFY(create && create->isVisible());
        QCOMPARE(create->accessibleName(), QStringLiteral("إنشاء باركود"));
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_VERIFY(!m_dialog->product(0).barcode.isEmpty());
        const QString code = m_dialog->product(0).barcode;
        QVERIFY(ean13::isValid(code));
        // A valid EAN-13 code that starts with 2, the prefix range GS1 reserves for codes used
        // inside a store.
        QVERIFY(code.startsWith(QLatin1Char('2')));
        QVERIFY(m_dialog->barcodeText(0)->text().endsWith(code));
        QVERIFY(!create->isVisible());
        // The new code is written to the product row itself, not kept only in the dialog.
        QCOMPARE(shop::scalar(QStringLiteral("SELECT barcode FROM products WHERE id = ?"), {id}).toString(), code);

        // Closing the dialog reads the list again with the new code.
        m_dialog->reject();
        // Only one product exists, so the first row shown is the one that got the new code after
        // the list is read again.
        QTRY_COMPARE(m_screen->shownRows().first().product.barcode, code);
    }
};

QTEST_MAIN(TestLabelDialog)
#include "test_label_dialog.moc"
