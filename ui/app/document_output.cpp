#include "ui/app/document_output.h"

#include "core/documents/image_service.h"
#include "core/documents/pdf_service.h"
#include "core/settings/settings_service.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/file_dialogs.h"
#include "ui/kit/kit_style.h"

#include <QBuffer>
#include <QDir>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <exception>
#include <stdexcept>
#include <utility>

namespace DocumentOutput
{

namespace
{

// Qt's print dialog at its own size cuts its labels; at this size they read.
const QSize kReadableDialog(620, 460);

// The print job's and the PDF's name for a run of labels.
const QString kLabelsTitle = QStringLiteral("الملصقات");
// The file a run of labels is offered as, saved or printed to a file.
const QString kLabelsFileName = QStringLiteral("labels.pdf");

// Opens the print dialog on `printer`; true when the user confirms. The
// dialog belongs to `parent` and goes with it when the page is closed
// meanwhile; the guard tells whether it is still there to delete.
QCoro::Task<bool> confirmPrint(QPrinter* printer, QWidget* parent, QString fileName)
{
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer, parent);
    prepareDialog(dialog, fileName);
    Kit::keepPlatformLook(dialog, parent);
    auto answer = Dialogs::run(dialog);
    const int result = co_await answer;
    delete dialog.data();
    co_return result == QDialog::Accepted;
}

// Offers to save `pdf` under `suggested`; true only when a file was written.
QCoro::Task<bool> offerPdf(QWidget* parent, QByteArray pdf, QString suggested)
{
    auto answer = FileDialogs::saveFile(parent, QStringLiteral("حفظ PDF"), suggested, QStringLiteral("PDF (*.pdf)"));
    const QString path = co_await answer;
    if (path.isEmpty()) {
        co_return false;
    }
    writeFile(path, pdf);
    co_return true;
}

// writeFile on a worker thread; its failure is thrown here.
QCoro::Task<void> writeFileAside(QString path, QByteArray bytes)
{
    QFuture<std::exception_ptr> writing = QtConcurrent::run([path, bytes]() -> std::exception_ptr {
        try {
            writeFile(path, bytes);
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    });
    const std::exception_ptr failure = co_await writing;
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

void prepareDialog(QPrintDialog* dialog, const QString& fileName)
{
    dialog->setMinimumSize(kReadableDialog);
    // Printing to a file offers the file in the documents folder, not in the
    // folder the program was started from (or the home folder).
    auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!file)
        return;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    file->setText(QDir::toNativeSeparators(QDir(documents).filePath(fileName)));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString())
                                     .toStdString());
    }
}

QCoro::Task<void> printReceipt(AppContext context, QWidget* parent, Sale sale, QList<SaleItem> items)
{
    const ReceiptShop shop = ReceiptShop::fromSettings(context.settings);
    // Built before the dialog opens, so a missing font is reported at once.
    context.pdf.buildReceiptPdf(sale, items, shop);

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromLatin1(PdfService::kJobName));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                      QPageLayout::Millimeter));
    auto confirming = confirmPrint(&printer, parent, PdfService::receiptFileName(sale));
    if (!co_await confirming) {
        co_return;
    }
    context.pdf.renderReceipt(printer, sale, items, shop);
}

QCoro::Task<bool> saveReceiptPdf(AppContext context, QWidget* parent, Sale sale, QList<SaleItem> items)
{
    auto offering = offerPdf(parent, context.pdf.buildReceiptPdf(sale, items), PdfService::receiptFileName(sale));
    co_return co_await offering;
}

QCoro::Task<bool> exportReport(AppContext context, QWidget* parent, ReportInput input)
{
    const QPointer<QWidget> guard(parent);
    const QString suggested = ExcelService::reportFileName(input.start, input.end);
    auto build = context.excel.buildReportBytesAsync(std::move(input));
    const QByteArray bytes = co_await build;
    // No bytes, or the screen that asked is gone: nothing to offer.
    if (bytes.isEmpty() || (parent && !guard)) {
        co_return false;
    }
    FileDialogRequest request;
    request.title = QStringLiteral("حفظ التقرير");
    request.filterName = QStringLiteral("Excel (*.xlsx)");
    request.patterns = {QStringLiteral("*.xlsx")};
    request.suggestedName = suggested;
    auto answer = context.dialogs.saveFile(request);
    const QString path = co_await answer;
    if (path.isEmpty()) {
        co_return false;
    }
    // Written where the user chose even when the screen went meanwhile.
    auto writing = writeFileAside(path, bytes);
    co_await writing;
    co_return true;
}

QCoro::Task<bool> printLabels(QWidget* parent, QList<LabelItem> items, LabelLayout layout)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(kLabelsTitle);
    printer.setFullPage(true);
    printer.setPageLayout(
        QPageLayout(QPageSize(layout.sizeMm(), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    auto confirming = confirmPrint(&printer, parent, kLabelsFileName);
    if (!co_await confirming) {
        co_return false;
    }
    labels::renderLabels(printer, items, layout);
    co_return true;
}

QCoro::Task<bool> saveLabelsPdf(QWidget* parent, QList<LabelItem> items, LabelLayout layout, int dpi)
{
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Sorvan"));
        writer.setTitle(kLabelsTitle);
        writer.setResolution(dpi);
        labels::renderLabels(writer, items, layout);
    }
    auto offering = offerPdf(parent, pdf, kLabelsFileName);
    co_return co_await offering;
}

} // namespace DocumentOutput
