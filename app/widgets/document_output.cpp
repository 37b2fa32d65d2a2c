#include "widgets/document_output.h"

#include "services/pdf_service.h"
#include "services/settings_service.h"
#include "widgets/kit/dialogs.h"
#include "widgets/kit/file_dialogs.h"
#include "widgets/kit/kit_style.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QWidget>

#include <stdexcept>

namespace DocumentOutput
{

namespace
{

// Replaces the file's contents as a whole: a failed write leaves an existing
// file as it was.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString())
                                     .toStdString());
    }
}

} // namespace

QCoro::Task<void> printReceipt(AppContext context, QWidget* parent, Sale sale, QList<SaleItem> items)
{
    const ReceiptShop shop = ReceiptShop::fromSettings(context.settings);
    // Built before the dialog opens, so a missing font is reported at once.
    context.pdf.buildReceiptPdf(sale, items, shop);

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromLatin1(PdfService::kJobName));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                      QPageLayout::Millimeter));
    // The dialog belongs to `parent` and goes with it when the page is
    // closed meanwhile; the guard tells whether it is still there to delete.
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, parent);
    Kit::keepPlatformLook(dialog, parent);
    auto answer = Dialogs::run(dialog);
    const int result = co_await answer;
    delete dialog.data();
    if (result != QDialog::Accepted) {
        co_return;
    }
    context.pdf.renderReceipt(printer, sale, items, shop);
}

QCoro::Task<bool> saveReceiptPdf(AppContext context, QWidget* parent, Sale sale, QList<SaleItem> items)
{
    const QByteArray pdf = context.pdf.buildReceiptPdf(sale, items);
    auto answer = FileDialogs::saveFile(parent, QStringLiteral("حفظ PDF"), PdfService::receiptFileName(sale),
                                        QStringLiteral("PDF (*.pdf)"));
    const QString path = co_await answer;
    if (path.isEmpty()) {
        co_return false;
    }
    writeFile(path, pdf);
    co_return true;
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
    auto answer =
        FileDialogs::saveFile(guard.data(), QStringLiteral("حفظ التقرير"), suggested, QStringLiteral("Excel (*.xlsx)"));
    const QString path = co_await answer;
    if (path.isEmpty()) {
        co_return false;
    }
    writeFile(path, bytes);
    co_return true;
}

} // namespace DocumentOutput
