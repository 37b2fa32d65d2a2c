#include "ui/kit/failure_reason.h"

#include "core/db/data_errors.h"
#include "core/db/data_problem.h"
#include "core/printing/printer_transport.h"
#include "ui/kit/backup_state_line.h"
#include "ui/kit/problem_state.h"

#include <QHash>

#include <cstdio>

namespace failures
{

namespace
{

// The field a refused write names, in the words of the screens that show it.
QString fieldInArabic(const std::string& field)
{
    static const QHash<QString, QString> words = {
        {QStringLiteral("quantity"), QStringLiteral("الكمية")},
        {QStringLiteral("unit_price"), QStringLiteral("السعر")},
        {QStringLiteral("price"), QStringLiteral("السعر")},
        {QStringLiteral("unit_cost"), QStringLiteral("سعر الشراء")},
        {QStringLiteral("cost"), QStringLiteral("سعر الشراء")},
        {QStringLiteral("total_amount"), QStringLiteral("الإجمالي")},
        {QStringLiteral("discount"), QStringLiteral("الخصم")},
        {QStringLiteral("tax"), QStringLiteral("الضريبة")},
        {QStringLiteral("unpaid"), QStringLiteral("المتبقي عليه")},
        {QStringLiteral("amount"), QStringLiteral("المبلغ المسدد")},
        {QStringLiteral("customer_id"), QStringLiteral("العميل")},
        {QStringLiteral("debt_customer_id"), QStringLiteral("العميل")},
        {QStringLiteral("supplier_id"), QStringLiteral("المورد")},
        {QStringLiteral("product_id"), QStringLiteral("المنتج")},
        {QStringLiteral("variant_id"), QStringLiteral("المقاس")},
        {QStringLiteral("size"), QStringLiteral("المقاس")},
        {QStringLiteral("color"), QStringLiteral("اللون")},
        {QStringLiteral("sale_id"), QStringLiteral("الفاتورة")},
        {QStringLiteral("sale_item_id"), QStringLiteral("الفاتورة")},
        {QStringLiteral("name"), QStringLiteral("الاسم")},
        {QStringLiteral("products.quantity"), QStringLiteral("المخزون")},
        {QStringLiteral("product_variants.quantity"), QStringLiteral("المخزون")},
    };
    return words.value(QString::fromStdString(field));
}

} // namespace

void logFailure(const std::exception& error, const char* context)
{
    std::fprintf(stderr, "sorvan: %s failed: %s\n", context, error.what());
    std::fflush(stderr);
}

QString reasonInArabic(const std::exception& error, const char* context)
{
    logFailure(error, context);
    if (dynamic_cast<const ReturnLimitError*>(&error))
        return QStringLiteral("تجاوزت الكمية المتبقية للإرجاع");
    // Before the general refusal it derives from: the size itself is gone.
    if (dynamic_cast<const VariantGoneError*>(&error))
        return QStringLiteral("لم يعد هذا المقاس أو اللون موجودًا في المنتج، اختره من جديد");
    // A refused write names its field: the user sees which value to mend.
    if (const auto* refused = dynamic_cast<const InvalidInputError*>(&error)) {
        if (refused->field() == "items")
            return QStringLiteral("السلة فارغة");
        const QString field = fieldInArabic(refused->field());
        if (!field.isEmpty())
            return QStringLiteral("قيمة غير صالحة: ") + field;
    }
    // A backup that failed says why in the words of the backup's state line.
    if (const auto* backup = dynamic_cast<const BackupError*>(&error))
        return BackupStateLine::reasonText(backup->reason());
    // The printer's own words name the printer and what it did.
    if (dynamic_cast<const PrinterError*>(&error))
        return QString::fromUtf8(error.what());
    const DataProblem problem = classifyDataProblem(error);
    switch (problem) {
    case DataProblem::ReadOnly:
        return ProblemState::readOnlyNotice();
    case DataProblem::Other:
        // Not a trouble of the file the user can act on (a refused input, a
        // failed statement): the detail is on standard error.
        return QStringLiteral("حدث خطأ غير متوقع");
    default:
        return ProblemState::titleFor(problem);
    }
}

} // namespace failures
