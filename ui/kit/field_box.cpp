/*
 * Computes where a boxed field's text starts and paints the small label above it, using the
 * FieldBox constants that the text field and the drop-down share.
 */
#include "ui/kit/field_box.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>

#include "ui/kit/kit_style.h"

namespace FieldBox
{

int textLeft(bool hasIcon)
{
    return kPadX + (hasIcon ? kIconSize + kIconGap : 0);
}

void paintFloatingLabel(QPainter& painter, int width, int left, const QString& label, const QColor& color)
{
    painter.setPen(color);
    painter.setFont(Kit::font(kFloatingLabelSize, 500));
    const QFontMetrics fm(painter.font());
    // For a box 200 wide with an icon, there are 200 − 46 − 16 = 138 pixels, and the label is
    // elided to fit them.
    const int room = width - left - kPadX;
    painter.drawText(QRect(left, kFloatingLabelTop, room, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     fm.elidedText(label, Qt::ElideRight, room));
}

} // namespace FieldBox
