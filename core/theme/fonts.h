#pragma once
// The application's own fonts: the Cairo family in every weight the text
// styles use and the three Material Icons fonts, loaded from the assets folder
// that ships beside the program.
#include <QString>
#include <Qt>

#include <string>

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

// The same, throwing `Error` with the readable message instead of an empty
// family.
template <class Error>
QString documentFamilyOrThrow(const QString& dir)
{
    QString error;
    const QString family = documentFamily(dir, &error);
    if (family.isEmpty())
        throw Error(error.toStdString());
    return family;
}

// Horizontal alignments of a document's text that stay where they are in
// right-to-left paragraphs.
inline constexpr Qt::Alignment kAlignRight = Qt::AlignRight | Qt::AlignAbsolute;
inline constexpr Qt::Alignment kAlignLeft = Qt::AlignLeft | Qt::AlignAbsolute;
inline constexpr Qt::Alignment kAlignCentre = Qt::AlignHCenter;

} // namespace Fonts
