// How long the documents take: the report workbook of a busy month (3,000
// sales) and of a stress month (30,000), the receipt of a short and of a long
// sale as a PDF and as the thermal printer's job, and a label.
#include "core/documents/excel_service.h"
#include "core/documents/pdf_service.h"
#include "core/printing/label_sheet.h"
#include "core/printing/thermal_receipt.h"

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
            input.returnsBySale.insert(i, 2500);
        }
    }
    for (int i = 0; i < 10; ++i)
        input.products.append({QStringLiteral("منتج %1").arg(i), 500 - i * 20, 1000050 - i * 30000});
    for (const QString& seller : sellers.mid(0, 3))
        input.sellers.append({seller, sales / 4, sales * 6000, sales * 40});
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

// A sale of `lines` lines, every other one in a size.
std::pair<Sale, QList<SaleItem>> receiptSale(int lines)
{
    Sale sale;
    sale.id = 1042;
    sale.totalAmount = 1234.5;
    sale.discount = 10;
    sale.tax = 14;
    sale.sellerName = QStringLiteral("سارة");
    QList<SaleItem> items;
    for (int i = 0; i < lines; ++i) {
        SaleItem item;
        item.productName = QStringLiteral("قميص قطن %1").arg(i + 1);
        item.quantity = 1 + i % 3;
        item.unitPrice = 150.25;
        item.size = i % 2 ? QStringLiteral("XL") : QString();
        items.append(item);
    }
    return {sale, items};
}

const ReceiptShop kShop{QStringLiteral("متجر"), QStringLiteral("0100 123 4567"), QStringLiteral("شارع النيل"),
                        std::nullopt, QStringLiteral("ج.م")};

void receiptPdf(benchmark::State& state)
{
    const auto [sale, items] = receiptSale(int(state.range(0)));
    for (auto _ : state) {
        const QByteArray pdf = PdfService::instance().buildReceiptPdf(sale, items, kShop);
        benchmark::DoNotOptimize(pdf.constData());
    }
}
BENCHMARK(receiptPdf)->Arg(5)->Arg(60)->Unit(benchmark::kMillisecond);

// Laid out at 576 dots, made 1 bit and encoded: what the printer's worker
// does before the first byte leaves.
void thermalReceiptJob(benchmark::State& state)
{
    const auto [sale, items] = receiptSale(int(state.range(0)));
    ThermalOptions options;
    options.widthDots = 576;
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray job = ThermalReceipt::job(sale, items, kShop, options);
        size = job.size();
        benchmark::DoNotOptimize(job.constData());
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(thermalReceiptJob)->Arg(5)->Arg(60)->Unit(benchmark::kMillisecond);

// One 50 x 30 mm label with its EAN-13 at 203 dpi (the preview's and a label
// printer's resolution).
void label(benchmark::State& state)
{
    LabelItem item;
    item.name = QStringLiteral("قميص رجالي قطن");
    item.size = QStringLiteral("XL");
    item.colour = QStringLiteral("أزرق");
    item.price = 299;
    item.currency = QStringLiteral("ج.م");
    item.barcode = QStringLiteral("6220000000013");
    for (auto _ : state) {
        const QImage image = labels::renderLabel(item, LabelLayout{}, 203);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(label)->Unit(benchmark::kMillisecond);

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
