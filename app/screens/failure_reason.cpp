#include "screens/failure_reason.h"

#include "services/data_errors.h"
#include "services/data_problem.h"
#include "services/printing/printer_transport.h"
#include "widgets/kit/problem_state.h"

#include <cstdio>

namespace screens
{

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
    if (dynamic_cast<const VariantGoneError*>(&error))
        return QStringLiteral("لم يعد هذا المقاس أو اللون موجودًا في المنتج، اختره من جديد");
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

} // namespace screens
