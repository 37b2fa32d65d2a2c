#pragma once
// The measures of the kit's boxed fields, the text field and the drop-down,
// so that fields in one row stand at one height with their labels, icons and
// texts in one place, and the floating label both paint over their text.
#include <QString>

class QColor;
class QPainter;

namespace FieldBox
{

constexpr int kRadius = 12;
constexpr int kPadX = 16;
constexpr int kIconSize = 20;
constexpr int kIconGap = 10;
constexpr int kFloatingLabelTop = 6;
constexpr int kFloatingLabelSize = 12;
constexpr int kSingleLineHeight = 56;

// Where the text (and the label over it) starts: after the icon, if any.
int textLeft(bool hasIcon);

// The small label over the text of a box `width` wide, starting at `left`,
// cut at the box's padding.
void paintFloatingLabel(QPainter& painter, int width, int left, const QString& label, const QColor& color);

} // namespace FieldBox
