/*
 * Writes the report workbook with libxlsxwriter into a file in a temporary folder and returns that
 * file's bytes. buildWorkbook creates two cell styles on the workbook and hands them to the sheet
 * writers, which fill the sales, products and sellers sheets in that order. Each writer drives a
 * SheetWriter, which keeps a row and column cursor and turns any library error into ReportError.
 * The service adds a thread-pool build plus a title and a file name derived from the period.
 */
#include "core/documents/excel_service.h"

#include "core/base/helpers.h"
#include "core/rules/report_period.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <xlsxwriter.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace
{

// One sheet being written, row by row from the top.
class SheetWriter
{
public:
    // workbook_add_worksheet gives null when it cannot add the sheet; the build stops there with a
    // ReportError that names the sheet.
    SheetWriter(lxw_workbook* workbook, const char* name)
        : m_sheet(workbook_add_worksheet(workbook, name))
    {
        if (!m_sheet) {
            throw ReportError(std::string("The sheet could not be added: ") + name);
        }
    }

    // Starts the next row; the cells below go into it.
    void nextRow()
    {
        // m_row starts at -1, so the first call puts the title on row 0; each cell writer then
        // advances m_column by one.
        ++m_row;
        m_column = 0;
    }

    void text(const QString& value, lxw_format* format = nullptr)
    {
        // The writer keeps an empty text only as a blank cell, and only when it
        // carries a style.
        check(worksheet_write_string(m_sheet, lxw_row_t(m_row), lxw_col_t(m_column++), value.toUtf8().constData(),
                                     format));
    }

    void integer(qint64 value, lxw_format* format = nullptr)
    {
        check(worksheet_write_number(m_sheet, lxw_row_t(m_row), lxw_col_t(m_column++), double(value), format));
    }

    // An amount: the number of its whole cents, as the screens show it.
    void amount(money::Cents value, lxw_format* format = nullptr)
    {
        check(
            worksheet_write_number(m_sheet, lxw_row_t(m_row), lxw_col_t(m_column++), money::fromCents(value), format));
    }

    // A row of styled cells: `first` written by the caller, then empty texts up
    // to `width` cells.
    void fillTo(int width, lxw_format* format)
    {
        while (m_column < width) {
            text(QString(), format);
        }
    }

private:
    // Any result other than LXW_NO_ERROR aborts the whole workbook, with the library's own text
    // from lxw_strerror in the message.
    static void check(lxw_error error)
    {
        if (error != LXW_NO_ERROR) {
            throw ReportError(std::string("The workbook could not be written: ") + lxw_strerror(error));
        }
    }

    lxw_worksheet* m_sheet;
    int m_row = -1;
    int m_column = 0;
};

// A header or total style: bold white text on a solid fill of `fill`, centred. The format is owned
// by the workbook.
lxw_format* cellStyle(lxw_workbook* workbook, lxw_color_t fill)
{
    lxw_format* format = workbook_add_format(workbook);
    format_set_bold(format);
    format_set_font_color(format, 0xFFFFFF);
    format_set_pattern(format, LXW_PATTERN_SOLID);
    format_set_bg_color(format, fill);
    format_set_align(format, LXW_ALIGN_CENTER);
    return format;
}

void headerRow(SheetWriter& sheet, const QStringList& titles, lxw_format* style)
{
    sheet.nextRow();
    for (const QString& title : titles) {
        sheet.text(title, style);
    }
}

void writeSalesSheet(lxw_workbook* workbook, const ReportInput& input, lxw_format* header, lxw_format* total)
{
    SheetWriter sheet(workbook, ExcelService::kSalesSheet);
    // Row 0 holds the period's title, row 1 the seven column titles, and the sales start on row 2.
    sheet.nextRow();
    sheet.text(ExcelService::reportTitle(input.start, input.end));
    headerRow(sheet,
              {QStringLiteral("رقم الفاتورة"), QStringLiteral("التاريخ"), QStringLiteral("البائع"),
               QStringLiteral("طريقة الدفع"), QStringLiteral("الإجمالي"), QStringLiteral("المرتجع"),
               QStringLiteral("الصافي")},
              header);

    money::Cents totalAmount = 0;
    for (const Sale& sale : input.sales) {
        const money::Cents total = money::toCents(sale.totalAmount);
        // A sale without an id, or without an entry in returnsBySale, shows a return of 0.
        const money::Cents returned = sale.id ? input.returnsBySale.value(*sale.id, 0) : 0;
        sheet.nextRow();
        sheet.text(sale.shownNumber());
        sheet.text(helpers::formatDateTime(sale.createdAt));
        sheet.text(sale.sellerName.isEmpty() ? QStringLiteral("-") : sale.sellerName);
        sheet.text(sale.paymentMethod);
        sheet.amount(total);
        sheet.amount(returned);
        sheet.amount(total - returned);
        totalAmount += total;
    }

    // Sums every entry of returnsBySale, whether or not its sale is among the listed ones.
    money::Cents totalReturns = 0;
    for (const money::Cents amount : input.returnsBySale) {
        totalReturns += amount;
    }

    // Summary rows are padded to seven columns, with each figure under its matching column. After
    // fillTo(4), the sales total and the invoice count land in the fifth column (the total). After
    // fillTo(5), the returns total lands in the sixth column (the returns).
    constexpr int kWidth = 7;
    sheet.nextRow();
    sheet.text(QStringLiteral("إجمالي المبيعات"));
    sheet.fillTo(4, nullptr);
    sheet.amount(totalAmount);
    sheet.fillTo(kWidth, nullptr);

    sheet.nextRow();
    sheet.text(QStringLiteral("عدد الفواتير"));
    sheet.fillTo(4, nullptr);
    sheet.integer(input.sales.size());
    sheet.fillTo(kWidth, nullptr);

    sheet.nextRow();
    // Only the returns row is styled, and its padding blanks carry the style too, so the coloured
    // band spans all seven columns.
    sheet.text(QStringLiteral("إجمالي المرتجعات"), total);
    sheet.fillTo(5, total);
    sheet.amount(totalReturns, total);
    sheet.fillTo(kWidth, total);
}

void writeProductsSheet(lxw_workbook* workbook, const ReportInput& input, lxw_format* header)
{
    SheetWriter sheet(workbook, ExcelService::kProductsSheet);
    sheet.nextRow();
    sheet.text(QStringLiteral("أفضل المنتجات مبيعاً"));
    headerRow(sheet, {QStringLiteral("المنتج"), QStringLiteral("الكمية"), QStringLiteral("الإيراد")}, header);
    for (const ProductSales& product : input.products) {
        sheet.nextRow();
        sheet.text(product.productName);
        sheet.integer(product.pieces);
        sheet.amount(product.revenue);
    }
}

void writeSellersSheet(lxw_workbook* workbook, const ReportInput& input, lxw_format* header, lxw_format* total)
{
    SheetWriter sheet(workbook, ExcelService::kSellersSheet);
    sheet.nextRow();
    sheet.text(QStringLiteral("عمولات البائعين"));
    sheet.nextRow();
    // The rate is a percent, as in ReportInput; the same rate drives each row's commission and the
    // total, both through report_rules.
    const double rate = input.commissionRate;
    sheet.text(QStringLiteral("نسبة العمولة: ") + report_rules::rateBadge(rate));
    headerRow(sheet,
              {QStringLiteral("البائع"), QStringLiteral("عدد الفواتير"), QStringLiteral("إجمالي المبيعات"),
               QStringLiteral("المرتجعات"), QStringLiteral("الصافي"), QStringLiteral("العمولة")},
              header);

    for (const SellerSales& seller : input.sellers) {
        sheet.nextRow();
        sheet.text(seller.sellerName);
        sheet.integer(seller.saleCount);
        sheet.amount(seller.sales);
        sheet.amount(seller.returns);
        sheet.amount(seller.net());
        sheet.amount(report_rules::commission(seller.net(), rate));
    }

    sheet.nextRow();
    sheet.text(QStringLiteral("إجمالي العمولات"), total);
    sheet.fillTo(5, total);
    // The total comes from report_rules::totalCommission over all sellers, not from adding up the
    // rows written above.
    sheet.amount(report_rules::totalCommission(input.sellers, rate), total);
}

QByteArray buildWorkbook(const ReportInput& input)
{
    // libxlsxwriter writes to a file path, so the workbook goes through a temporary folder.
    // QTemporaryDir removes that folder when this function returns, after the bytes have been
    // read.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        throw ReportError("No temporary folder for the workbook: " + dir.errorString().toStdString());
    }
    const QString path = dir.filePath(QStringLiteral("report.xlsx"));
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook) {
        throw ReportError("The workbook could not be created");
    }
    try {
        lxw_format* header = cellStyle(workbook, 0x6C5CE7);
        lxw_format* total = cellStyle(workbook, 0x22C55E);
        writeSalesSheet(workbook, input, header, total);
        writeProductsSheet(workbook, input, header);
        writeSellersSheet(workbook, input, header, total);
    } catch (...) {
        // workbook_close frees the workbook even when a sheet failed, so nothing is left allocated
        // before the error is passed on.
        workbook_close(workbook);
        throw;
    }
    // Closing is where the library encodes and saves the file, so its error is checked apart from
    // the cell errors.
    if (const lxw_error error = workbook_close(workbook); error != LXW_NO_ERROR) {
        throw ReportError(std::string("The workbook could not be encoded: ") + lxw_strerror(error));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ReportError("The encoded workbook could not be read: " + file.errorString().toStdString());
    }
    return file.readAll();
}

} // namespace

ExcelService& ExcelService::instance()
{
    // A function-local static is built once on first use, and C++ makes that initialisation
    // thread-safe.
    static ExcelService service;
    return service;
}

QByteArray ExcelService::buildReportBytes(const ReportInput& input) const
{
    return buildWorkbook(input);
}

QCoro::Task<QByteArray> ExcelService::buildReportBytesAsync(ReportInput input) const
{
    // The future is named before it is awaited: g++ 12 destroys temporaries
    // of a co_await expression twice. The worker reads `input` by reference;
    // this coroutine's frame keeps it alive until the future has finished.
    using Outcome = std::pair<QByteArray, std::exception_ptr>;
    // Any exception, ReportError or other, is caught on the worker and carried back as an
    // exception_ptr, so it reaches the awaiting caller unchanged.
    QFuture<Outcome> future = QtConcurrent::run([&input]() -> Outcome {
        try {
            return {buildWorkbook(input), nullptr};
        } catch (...) {
            return {QByteArray(), std::current_exception()};
        }
    });
    const Outcome outcome = co_await future;
    if (outcome.second) {
        // Rethrowing here, on the coroutine's side, delivers the original exception type to
        // whoever awaits the task.
        std::rethrow_exception(outcome.second);
    }
    co_return outcome.first;
}

QString ExcelService::reportTitle(const QDateTime& start, const QDateTime& end)
{
    // The end is the first instant of the day after the last one; a day
    // earlier on the calendar (never 24 hours back, which misses a day
    // across a clock change).
    const QDate lastDay = std::max(end.toLocalTime().date().addDays(-1), start.toLocalTime().date());
    return QStringLiteral("التقرير - ") + helpers::formatDate(start) + QStringLiteral(" إلى ")
        + helpers::formatDate(lastDay.startOfDay());
}

QString ExcelService::reportFileName(const QDateTime& start, const QDateTime& end)
{
    // Unlike the title, the name uses each QDateTime's own date without toLocalTime, takes only
    // the start's year, and shows the end's own day. Start 3 Jan 2025 and end 10 Feb 2025 give
    // report_2025-01_03_02_10.xlsx.
    return QStringLiteral("report_%1-%2_%3_%4_%5.xlsx")
        .arg(start.date().year(), 4, 10, QLatin1Char('0'))
        .arg(start.date().month(), 2, 10, QLatin1Char('0'))
        .arg(start.date().day(), 2, 10, QLatin1Char('0'))
        .arg(end.date().month(), 2, 10, QLatin1Char('0'))
        .arg(end.date().day(), 2, 10, QLatin1Char('0'));
}
