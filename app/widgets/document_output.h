#pragma once
// Hands the documents to the user: the receipt printed through the print
// dialog or saved as a PDF, the report workbook saved where the user chooses.
// Errors (fonts, writer, file) reach the caller as exceptions.
#include <QList>

#include <QCoro/QCoroTask>

#include "app_context.h"
#include "models/sale.h"
#include "models/sale_item.h"
#include "services/excel_service.h"

class QWidget;

namespace DocumentOutput
{

// Builds the receipt, opens the print dialog (A4, job "Document") and prints
// it when the user confirms. Completes when the dialog has been handled.
QCoro::Task<void> printReceipt(AppContext context, QWidget* parent, Sale sale, QList<SaleItem> items);

// Builds the receipt and offers to save it as "invoice_<id>.pdf". True only
// when a file was written; false when the user cancelled.
QCoro::Task<bool> saveReceiptPdf(AppContext context, QWidget* parent, Sale sale, QList<SaleItem> items);

// Builds the workbook off the UI thread, then offers to save it under the
// period's file name. True only when a file was written.
QCoro::Task<bool> exportReport(AppContext context, QWidget* parent, ReportInput input);

} // namespace DocumentOutput
