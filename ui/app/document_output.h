#pragma once
// Hands the documents to the user: the receipt and the labels printed through
// the print dialog or saved as a PDF, the report workbook saved where the user
// chooses.
// Errors (fonts, writer, file) reach the caller as exceptions.
#include <QList>

#include <QCoro/QCoroTask>

#include "core/documents/excel_service.h"
#include "core/printing/label_sheet.h"
#include "core/records/sale.h"
#include "core/records/sale_item.h"
#include "ui/app/app_context.h"

class QPrintDialog;
class QWidget;

namespace DocumentOutput
{

// Builds the receipt, opens the print dialog (A4, job "Document") and prints
// it when the user confirms. Completes when the dialog has been handled.
QCoro::Task<void> printReceipt(AppContext context, QWidget* parent, Sale sale, QList<SaleItem> items);

// Builds the receipt and offers to save it as "invoice_<number>.pdf". True only
// when a file was written; false when the user cancelled.
QCoro::Task<bool> saveReceiptPdf(AppContext context, QWidget* parent, Sale sale, QList<SaleItem> items);

// The one way a report workbook reaches the user: built off the UI thread,
// the context's save dialog asked for a place under the period's file name,
// then written there whole off the UI thread (a failed write leaves no part
// of a file and an existing file as it was). True only when a file was
// written; false when the user cancelled, or when `parent` went away before
// the dialog was to open.
QCoro::Task<bool> exportReport(AppContext context, QWidget* parent, ReportInput input);

// Opens the print dialog on a page of the label's size and prints one label
// a page when the user confirms. True only when the labels were printed.
QCoro::Task<bool> printLabels(QWidget* parent, QList<LabelItem> items, LabelLayout layout);

// Offers to save the labels as "labels.pdf", one label a page at `dpi`. True
// only when a file was written.
QCoro::Task<bool> saveLabelsPdf(QWidget* parent, QList<LabelItem> items, LabelLayout layout, int dpi);

// Readies Qt's print dialog as the documents open it: large enough for its
// labels to read, and printing to a file offers `fileName` in the documents
// folder.
void prepareDialog(QPrintDialog* dialog, const QString& fileName);

// Replaces the file's contents as a whole: a failed write leaves an existing
// file as it was. Throws with the system's reason.
void writeFile(const QString& path, const QByteArray& bytes);

} // namespace DocumentOutput
