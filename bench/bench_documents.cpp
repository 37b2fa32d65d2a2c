// How long the documents take: the report workbook of a busy month (3,000
// sales) and of a stress month (30,000), and the receipt of a short and of a
// long sale.
#include "services/excel_service.h"
#include "services/pdf_service.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace
{

ReportInput month(int sales)
{
    ReportInput input;
    input.start = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
    input.end = QDateTime(QDate(2024, 6, 1), QTime(0, 0));
    const QStringList sellers{QStringLiteral("سارة"), QStringLiteral("منى"), QStringLiteral("أحمد"), QString()};
    const QStringList methods{QStringLiteral("نقدي"), QStringLiteral("بطاقة"), QStringLiteral("تحويل بنكي"),
                              QStringLiteral("آجل")};
    for (int i = sales; i >= 1; --i) {
        Sale sale;
        sale.id = i;
        sale.createdAt = input.start.addSecs(qint64(i) * 31 * 24 * 3600 / sales);
        sale.sellerName = sellers.at(i % sellers.size());
        sale.paymentMethod = methods.at(i % methods.size());
        sale.totalAmount = 50 + (i % 37) * 12.5;
        input.sales.append(sale);
        if (i % 20 == 0) {
            input.returnsBySale.insert(i, 25.0);
        }
    }
    for (int i = 0; i < 10; ++i) {
        input.productRows.append({{QStringLiteral("product_name"), QStringLiteral("منتج %1").arg(i)},
                                  {QStringLiteral("total_qty"), qlonglong(500 - i * 20)},
                                  {QStringLiteral("total_revenue"), 10000.5 - i * 300}});
    }
    for (const QString& seller : sellers.mid(0, 3)) {
        input.sellerRows.append({{QStringLiteral("seller_name"), seller},
                                 {QStringLiteral("sale_count"), qlonglong(sales / 4)},
                                 {QStringLiteral("total_sales"), sales * 60.0},
                                 {QStringLiteral("total_returns"), sales * 0.4}});
    }
    input.commissionRate = 2.5;
    return input;
}

void reportWorkbook(benchmark::State& state)
{
    const ReportInput input = month(int(state.range(0)));
    qint64 size = 0;
    for (auto _ : state) {
        const QByteArray bytes = ExcelService::instance().buildReportBytes(input);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(reportWorkbook)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

void receiptPdf(benchmark::State& state)
{
    Sale sale;
    sale.id = 1042;
    sale.totalAmount = 1234.5;
    sale.discount = 10;
    sale.tax = 14;
    sale.sellerName = QStringLiteral("سارة");
    QList<SaleItem> items;
    for (int i = 0; i < state.range(0); ++i) {
        SaleItem item;
        item.productName = QStringLiteral("قميص قطن %1").arg(i + 1);
        item.quantity = 1 + i % 3;
        item.unitPrice = 150.25;
        item.size = i % 2 ? QStringLiteral("XL") : QString();
        items.append(item);
    }
    const ReceiptShop shop{QStringLiteral("متجر"), QStringLiteral("0100 123 4567"), QStringLiteral("شارع النيل"),
                           std::nullopt, QStringLiteral("ج.م")};
    for (auto _ : state) {
        const QByteArray pdf = PdfService::instance().buildReceiptPdf(sale, items, shop);
        benchmark::DoNotOptimize(pdf.constData());
    }
}
BENCHMARK(receiptPdf)->Arg(5)->Arg(60)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
