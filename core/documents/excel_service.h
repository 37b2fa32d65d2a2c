#pragma once
// The sales report of one period as an XLSX workbook with three sheets: the
// sales with their returns, the best-selling products and the sellers'
// commissions. Building is pure and runs on any thread.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <stdexcept>

#include "core/base/money.h"
#include "core/records/sale.h"
#include "core/records/shop_figures.h"

// The workbook could not be written; what() is a readable UTF-8 message.
class ReportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Everything one report shows, as the reports screen has read it. Every
// amount the workbook holds is whole cents, worked out by the rules the
// screen shows them by (report_rules).
struct ReportInput
{
    QDateTime start; // first instant of the period
    QDateTime end; // first instant after the period
    QList<Sale> sales; // the period's sales, newest first
    QMap<qint64, money::Cents> returnsBySale; // returns recorded in the period, per sale id
    QList<SellerSales> sellers;
    QList<ProductSales> products;
    double commissionRate = 0; // percent
};

class ExcelService
{
public:
    static constexpr const char* kSalesSheet = "مبيعات الفترة";
    static constexpr const char* kProductsSheet = "أفضل المنتجات";
    static constexpr const char* kSellersSheet = "عمولات البائعين";

    static ExcelService& instance();

    // The encoded workbook. Throws ReportError when the writer fails.
    QByteArray buildReportBytes(const ReportInput& input) const;
    // The same on a worker thread; the caller's thread stays free.
    QCoro::Task<QByteArray> buildReportBytesAsync(ReportInput input) const;

    // The sales sheet's title, from the first day to the last day of the
    // period: "التقرير - 1 مايو 2024 إلى 31 مايو 2024" for start 1 May and
    // end 1 June 2024 (the end is the first instant after the period).
    static QString reportTitle(const QDateTime& start, const QDateTime& end);
    // "report_2024-05_01_06_01.xlsx" for start 1 May 2024 and end 1 June 2024.
    static QString reportFileName(const QDateTime& start, const QDateTime& end);
};
