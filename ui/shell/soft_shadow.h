#pragma once
// A soft drop shadow under a rounded rectangle, as the splash badge and the
// sidebar's logo badge cast it.
#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

// Paints the shadow of the rounded rectangle `rect` (corner `radius`) moved by
// `offset` and blurred with a Gaussian of the given blur radius (as CSS and
// Material describe shadows: sigma = blur * 0.57735 + 0.5). Shadows are cached
// by size, radius, colour and blur.
void paintSoftShadow(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, const QPointF& offset,
                     qreal blur);
