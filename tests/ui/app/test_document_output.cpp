// Saving the receipt and the report through the save dialog: a file only when
// the user chose a path, replacing what was there. Qt's print dialog opens
// large enough to read and offers its file in the documents folder.
#include "support/screen_harness.h"
#include "support/test_env.h"
#include "ui/app/document_output.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/file_dialogs.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <QCoro/QCoroTask>

namespace
{

// Sale 7: one shirt at 100.
Sale receiptSale()
{
    // Only id and total are set; the expected file name invoice_7.pdf relies on id 7.
    Sale sale;
    sale.id = 7;
    sale.totalAmount = 100;
    return sale;
}

SaleItem receiptLine()
{
    SaleItem item;
    item.productName = QStringLiteral("قميص");
    item.quantity = 1;
    item.unitPrice = 100;
    return item;
}

} // namespace

// Each test builds its own TestEnv, so documents and preferences go to a fresh temporary folder
// for every row.
class DocumentOutputTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every row so a hook or queued answer from one row cannot answer the next.
    void cleanup()
    {
        FileDialogs::resetTestHooks();
        Dialogs::resetTestHooks();
    }

    void printDialogReadsAndOffersTheDocumentsFolder_data()
    {
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("receipt") << true << QStringLiteral("invoice_7.pdf");
        QTest::newRow("labels") << false << QStringLiteral("labels.pdf");
    }

    // It opened at 307 x 257 with its labels cut, and printing to a file
    // offered ~/Document.pdf.
    void printDialogReadsAndOffersTheDocumentsFolder()
    {
        QFETCH(bool, receipt);
        QFETCH(QString, fileName);
        TestEnv env;
        QWidget screen;
        screen.resize(1366, 768);
        screen.show();
        QSize size;
        QString offered;
        // Records the dialog's size and the text of its line edit named filename, then rejects, so
        // the print call returns without printing.
        Dialogs::setOpenedHook([&](QDialog* dialog) {
            size = dialog->size();
            auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            offered = file ? file->text() : QString();
            dialog->reject();
        });
        // The receipt's result is not checked; printing labels must report false after the
        // rejected dialog.
        if (receipt) {
            QCoro::waitFor(
                DocumentOutput::printReceipt(ScreenHarness::context(), &screen, receiptSale(), {receiptLine()}));
        } else {
            LabelItem label;
            label.name = QStringLiteral("قميص");
            label.price = 100;
            QCOMPARE(QCoro::waitFor(DocumentOutput::printLabels(&screen, {label}, LabelLayout())), false);
        }
        // At least 600 x 440; on failure the message shows the size actually opened.
        QVERIFY2(size.width() >= 600 && size.height() >= 440,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        // Compared with the documents location under the redirected HOME, in native separators as
        // the dialog shows paths.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(offered, QDir::toNativeSeparators(QDir(documents).filePath(fileName)));
    }

    void savesOnlyWhenAPathIsChosen_data()
    {
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<bool>("choosePath");
        QTest::addColumn<bool>("fileExisted");
        QTest::addColumn<QByteArray>("magic");
        // magic is how the file must start: %PDF for the receipt, PK for the zipped xlsx report,
        // empty when nothing is written.
        QTest::newRow("receipt saved") << true << true << false << QByteArray("%PDF");
        QTest::newRow("receipt replaces a file") << true << true << true << QByteArray("%PDF");
        QTest::newRow("receipt cancelled") << true << false << false << QByteArray();
        QTest::newRow("report saved") << false << true << false << QByteArray("PK");
        QTest::newRow("report replaces a file") << false << true << true << QByteArray("PK");
        // The old report exists and the dialog is cancelled, so its old contents must survive.
        QTest::newRow("report cancelled") << false << false << true << QByteArray();
    }

    void savesOnlyWhenAPathIsChosen()
    {
        QFETCH(bool, receipt);
        QFETCH(bool, choosePath);
        QFETCH(bool, fileExisted);
        QFETCH(QByteArray, magic);

        TestEnv env;
        // The chosen path lies directly in the temporary folder.
        const QString path = env.path(receipt ? QStringLiteral("invoice_7.pdf") : QStringLiteral("report.xlsx"));
        if (fileExisted) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old contents");
        }
        // The save dialog returns this path, or an empty text as when the user cancels.
        FileDialogs::setNextAnswer(choosePath ? path : QString());

        QWidget screen;
        bool written = false;
        if (receipt) {
            written = QCoro::waitFor(
                DocumentOutput::saveReceiptPdf(ScreenHarness::context(), &screen, receiptSale(), {receiptLine()}));
        } else {
            ReportInput input;
            // A report over one month, 1 May to 1 June 2024.
            input.start = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
            input.end = QDateTime(QDate(2024, 6, 1), QTime(0, 0));
            written = QCoro::waitFor(DocumentOutput::exportReport(ScreenHarness::context(), &screen, input));
        }

        QCOMPARE(written, choosePath);
        QFile file(path);
        // A file exists afterwards if it was written now or was there before.
        QCOMPARE(file.exists(), choosePath || fileExisted);
        if (file.exists()) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray contents = file.readAll();
            // A written file must not start with the old text: the save replaced the file instead
            // of appending to it.
            QCOMPARE(contents.startsWith("old contents"), !choosePath);
            QVERIFY(contents.startsWith(choosePath ? magic : QByteArray("old")));
        }
    }
};

QTEST_MAIN(DocumentOutputTest)
#include "test_document_output.moc"
