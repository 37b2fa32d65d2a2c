#pragma once
// The application's own fonts: the Cairo family in every weight the text
// styles use and the three Material Icons fonts, loaded from the assets folder
// that ships beside the program.
#include <QString>

namespace Fonts
{

// Registers every font file with the application's font database. Returns
// false and sets `error` (when given) to a readable message when the folder
// or one of its files is missing or unreadable. Safe to call more than once.
bool load(QString* error = nullptr);

// The fonts folder found beside the program, or an empty text when there is
// none. Looked up in order: <appdir>/../share/sorvan/fonts,
// <appdir>/assets/fonts, <appdir>/../assets/fonts.
QString fontsDir();

// The family of the documents' Cairo (regular and bold) in `dir`, or in
// fontsDir() when `dir` is empty: printed receipts, thermal receipts and
// labels. Each file is read on every call, so a font that has gone missing is
// noticed at once, and registered once per content; safe from any thread.
// Empty, with `error` set to a readable message, when the folder or a file is
// missing or is not a font.
QString documentFamily(const QString& dir, QString* error);

} // namespace Fonts
