#pragma once
// Numbers inside right-to-left text. Qt lays a group of digits out left to
// right, but a number written in several groups (a phone 050-123-4567, a date
// and time, 1,250.00, a negative amount) comes out with its groups in the
// paragraph's right-to-left order. Wrapping the whole number in a left-to-
// right isolate keeps it in reading order; a rich-text dir="ltr" span does not.
#include <QString>

namespace bidi
{

constexpr char16_t kLeftToRightIsolate = 0x2066;
constexpr char16_t kPopDirectionalIsolate = 0x2069;
constexpr char16_t kLeftToRightOverride = 0x202D;
constexpr char16_t kPopDirectionalFormatting = 0x202C;
constexpr char16_t kRightToLeftIsolate = 0x2067;
constexpr char16_t kFirstStrongIsolate = 0x2068;

// One piece joined into a longer text (a date beside another date): FSI …
// PDI, laid out in the direction of its first strong letter and kept whole,
// so its numbers never pair with the neighbour's ("1 ديسمبر 2026 ← 15 ديسمبر
// 2026" would otherwise show its first day at the far end).
QString isolate(const QString& piece);
// The text in a right-to-left isolate (RLI … PDI): it reads right to left
// even where it is drawn in a left-to-right line.
QString isolateRtl(const QString& text);

// The text with every number wrapped in LRI … PDI. A number is a run of digits
// (ASCII, Arabic-Indic or Extended Arabic-Indic) joined by single separators
// that stand between two digits: . , : / - a space, or the Arabic decimal and
// thousands marks. A minus, plus or "#" right before the first digit belongs
// to the number. A number with Arabic-Indic digits also gets a left-to-right
// override inside its isolate (LRI LRO … PDF PDI): those digits are Arabic
// numbers to the bidi algorithm, whose groups an isolate alone leaves
// reversed. Everything else is kept as it is.
QString isolateLtrRuns(const QString& text);

} // namespace bidi
