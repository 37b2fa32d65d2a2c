/*
 * Loads a picture from a path and paints it scaled to cover the whole widget, centred and clipped
 * to a rounded rectangle.
 */
#include "ui/kit/cover_picture.h"

#include <QPainter>
#include <QPainterPath>

CoverPicture::CoverPicture(qreal radius, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
{ }

void CoverPicture::setPath(const std::optional<QString>& path)
{
    // A missing path or an unreadable file leaves a null pixmap, so nothing is painted.
    m_pixmap = path ? QPixmap(*path) : QPixmap();
    update();
}

void CoverPicture::paintEvent(QPaintEvent*)
{
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.setClipPath(clip);
    // Scaling happens in device pixels. A 100x50 box with a 200x200 image at ratio 1 gives 100x100
    // drawn at y -25, so the top and bottom are cropped equally.
    const QPixmap scaled =
        m_pixmap.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QSizeF logical = QSizeF(scaled.size()) / devicePixelRatioF();
    const QPointF origin((width() - logical.width()) / 2, (height() - logical.height()) / 2);
    painter.drawPixmap(QRectF(origin, logical), scaled, QRectF(scaled.rect()));
}
