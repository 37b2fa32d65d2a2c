#pragma once
// The words a screen puts after its own prefix ("فشل الحفظ: ", ...) when an
// operation fails: a short Arabic reason chosen from the kind of failure. The
// technical detail goes to standard error, never to the user.
#include <QString>

#include <exception>

namespace failures
{

// The Arabic reason for `error` (a printer's failure keeps its own Arabic
// words); prints `error.what()` on standard error with
// `context` (an English word or two naming the operation) in front.
QString reasonInArabic(const std::exception& error, const char* context);

// Prints the technical detail of a failure on standard error.
void logFailure(const std::exception& error, const char* context);

} // namespace failures
