/*
 * Paints the start-up splash. A fixed dark gradient fills the widget, and a centred column sits on
 * top: a gradient badge with a soft shadow and a storefront icon, the product name filled with a
 * gradient, the subtitle, and an indeterminate progress bar. Two looping animations drive it.
 * m_controller runs from 0 to 2 over two cycles, and controllerValue folds that into 0→1→0 to
 * pulse the scale and opacity of the whole column; each change of its value triggers a repaint.
 * m_progress runs from 0 to 1 once per progress cycle and is only read while painting, so the bar
 * advances on the repaints that m_controller causes.
 */
#include "ui/shell/splash_screen.h"

#include "core/theme/icons.h"
#include "core/theme/theme.h"
#include "ui/shell/soft_shadow.h"

#include <QAccessible>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace
{

// One cycle is one half of the pulse, either growing or shrinking, so the full pulse lasts 2 ×
// 1100 ms.
constexpr int kCycleMs = 1100;
constexpr int kProgressCycleMs = 1800;
constexpr qreal kBadgeSize = 92;
constexpr qreal kBadgeRadius = 28;
constexpr qreal kBarWidth = 120;
constexpr qreal kBarHeight = 4;

const QString kProductName = QStringLiteral("Sorvan");
const QString kSubtitle = QStringLiteral("نظام المبيعات وإدارة المخزون");

QEasingCurve cubicCurve(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The curve runs from (0, 0) to (1, 1), with the two given control points, in the manner of
    // CSS cubic-bezier.
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

const QEasingCurve& easeInOut()
{
    // These are the control points of CSS ease-in-out, which is symmetric about (0.5, 0.5).
    static const QEasingCurve curve = cubicCurve(0.42, 0.0, 0.58, 1.0);
    return curve;
}

// A curve that runs only between `begin` and `end` of the cycle.
qreal interval(qreal t, qreal begin, qreal end, const QEasingCurve& curve)
{
    // For example, with begin 0.2 and end 0.6, t = 0.4 maps to progress 0.5 on the curve.
    if (t <= begin)
        return 0;
    if (t >= end)
        return 1;
    return curve.valueForProgress((t - begin) / (end - begin));
}

QFont nameFont()
{
    QFont font(QStringLiteral("Cairo"));
    font.setPixelSize(40);
    font.setWeight(QFont::Black);
    return font;
}

QFont subtitleFont()
{
    QFont font(QStringLiteral("Cairo"));
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

SplashScreen::SplashScreen(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("splash_screen"));
    // paintEvent fills the whole rect, so Qt need not erase the background before each frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(kProductName);
    setAccessibleDescription(kSubtitle);

    m_controller = new QVariantAnimation(this);
    m_controller->setStartValue(0.0);
    m_controller->setEndValue(2.0);
    m_controller->setDuration(2 * kCycleMs);
    // A count of -1 loops without end; the destructor stops it.
    m_controller->setLoopCount(-1);
    // Only this animation asks for repaints.
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this] { update(); });
    m_controller->start();

    m_progress = new QVariantAnimation(this);
    m_progress->setStartValue(0.0);
    m_progress->setEndValue(1.0);
    m_progress->setDuration(kProgressCycleMs);
    m_progress->setLoopCount(-1);
    // Nothing is connected to this animation; paintProgress reads its current value on each
    // repaint.
    m_progress->start();
}

SplashScreen::~SplashScreen()
{
    // Both animations are stopped before their QObject parent deletes them as children.
    m_controller->stop();
    m_progress->stop();
}

qreal SplashScreen::controllerValue() const
{
    const qreal v = m_controller->currentValue().toReal();
    // The value is folded: for example, 1.5 becomes 0.5. This makes a ping-pong from 0 to 1 and
    // back with no jump at the loop point.
    return v <= 1.0 ? v : 2.0 - v;
}

qreal SplashScreen::scaleAt(qreal t)
{
    // The scale ranges from 0.92 to 1.08. For example, t = 0.5 eases to 0.5, which gives 0.92 +
    // 0.16 × 0.5 = 1.00.
    return 0.92 + (1.08 - 0.92) * easeInOut().valueForProgress(t);
}

qreal SplashScreen::fadeAt(qreal t)
{
    // The opacity ranges from 0.55 to 1.0 and peaks together with the scale.
    return 0.55 + (1.0 - 0.55) * easeInOut().valueForProgress(t);
}

qreal SplashScreen::scale() const
{
    return scaleAt(controllerValue());
}

qreal SplashScreen::fade() const
{
    return fadeAt(controllerValue());
}

void SplashScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    QLinearGradient background(rect().topLeft(), rect().bottomRight());
    background.setColorAt(0.0, QColor(0xFF0E1116));
    background.setColorAt(0.5, QColor(0xFF1A1F29));
    background.setColorAt(1.0, QColor(0xFF241A3D));
    painter.fillRect(rect(), background);

    paintColumn(painter);
}

void SplashScreen::paintColumn(QPainter& painter)
{
    const QFont name = nameFont();
    const QFont subtitle = subtitleFont();
    const QFontMetricsF nameMetrics(name);
    const QFontMetricsF subtitleMetrics(subtitle);
    const qreal nameHeight = nameMetrics.height();
    const qreal subtitleHeight = subtitleMetrics.height();
    // The column's height adds up its items and gaps: 22 below the badge, 8 below the name and 32
    // above the bar. Starting y at half this height above the centre centres the column
    // vertically.
    const qreal columnHeight = kBadgeSize + 22 + nameHeight + 8 + subtitleHeight + 32 + kBarHeight;
    const QPointF centre = QRectF(rect()).center();

    painter.save();
    painter.setOpacity(fade());
    // Translating to the centre, scaling and translating back makes the column pulse about the
    // widget's centre rather than its corner.
    painter.translate(centre);
    painter.scale(scale(), scale());
    painter.translate(-centre);

    qreal y = centre.y() - columnHeight / 2;

    // Badge with its shadow and the shop-front icon.
    const QRectF badge(centre.x() - kBadgeSize / 2, y, kBadgeSize, kBadgeSize);
    QColor shadow(0xFF6C5CE7);
    shadow.setAlphaF(0.55);
    // The badge's size and radius never change, so the cache key stays the same and one rendered
    // shadow is reused on every frame, scaled by the painter's transform.
    paintSoftShadow(painter, badge, kBadgeRadius, shadow, QPointF(0, 10), 28);
    QLinearGradient badgeFill(badge.topLeft(), badge.bottomRight());
    badgeFill.setColorAt(0.0, QColor(0xFF8B7BFF));
    badgeFill.setColorAt(1.0, QColor(0xFF5B4DDB));
    QPainterPath badgePath;
    badgePath.addRoundedRect(badge, kBadgeRadius, kBadgeRadius);
    painter.fillPath(badgePath, badgeFill);
    const QRectF iconRect(badge.center() - QPointF(24, 24), QSizeF(48, 48));
    Icons::paint(painter, iconRect, QStringLiteral("storefront"), IconStyle::Filled, Qt::white);
    y += kBadgeSize + 22;

    // The product name, painted through a horizontal gradient.
    const qreal nameWidth = nameMetrics.horizontalAdvance(kProductName);
    // The width comes from horizontalAdvance, so the gradient spans exactly the painted text.
    const QRectF nameRect(centre.x() - nameWidth / 2, y, nameWidth, nameHeight);
    QLinearGradient nameFill(nameRect.topLeft(), nameRect.topRight());
    nameFill.setColorAt(0.0, QColor(0xFF8B7BFF));
    nameFill.setColorAt(1.0, QColor(0xFFB9AEFF));
    painter.setFont(name);
    // A pen with a gradient brush colours the glyphs from the left edge of nameRect to its right
    // edge.
    painter.setPen(QPen(QBrush(nameFill), 0));
    painter.drawText(nameRect, Qt::AlignCenter, kProductName);
    y += nameHeight + 8;

    painter.setFont(subtitle);
    painter.setPen(QColor(0xFF8A93A3));
    // This rect spans the widget's full width, so the subtitle is centred horizontally without
    // needing to be measured.
    painter.drawText(QRectF(0, y, width(), subtitleHeight), Qt::AlignHCenter | Qt::AlignVCenter, kSubtitle);
    y += subtitleHeight + 32;

    paintProgress(painter, QRectF(centre.x() - kBarWidth / 2, y, kBarWidth, kBarHeight));
    painter.restore();
}

void SplashScreen::paintProgress(QPainter& painter, const QRectF& rect)
{
    const bool dark = isDark();
    const QColor track = dark ? QColor(0xFF1C212C) : QColor(Qt::white);
    const QColor bar = dark ? QColor(0xFF8B7BFF) : QColor(0xFF6C5CE7);

    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(rect, 6, 6);
    // The rounded clip also cuts the segments to the track's shape.
    painter.setClipPath(clip);
    painter.fillRect(rect, track);

    // Two segments chase each other across the track, as Material's
    // indeterminate linear indicator does.
    static const QEasingCurve head1 = cubicCurve(0.2, 0.0, 0.8, 1.0);
    static const QEasingCurve tail1 = cubicCurve(0.4, 0.0, 1.0, 1.0);
    static const QEasingCurve head2 = cubicCurve(0.0, 0.0, 0.65, 1.0);
    static const QEasingCurve tail2 = cubicCurve(0.10, 0.0, 0.45, 1.0);
    // This is the position within the current progress cycle, from 0 to 1.
    const qreal t = m_progress->currentValue().toReal();
    const qreal total = kProgressCycleMs;
    // The windows in milliseconds out of 1800 are: head1 0–750, tail1 333–1083, head2 1000–1567
    // and tail2 1267–1800. For example, at t = 0.5 (900 ms), h1 is 1 and t1 is part way along, so
    // the first segment covers the right of the track.
    const qreal h1 = interval(t, 0, 750 / total, head1);
    const qreal t1 = interval(t, 333 / total, (333 + 750) / total, tail1);
    const qreal h2 = interval(t, 1000 / total, (1000 + 567) / total, head2);
    const qreal t2 = interval(t, 1267 / total, (1267 + 533) / total, tail2);
    const auto segment = [&](qreal from, qreal to) {
        // Nothing is drawn while the tail is at or past the head. This happens at t = 0, where
        // both are 0, and once both have reached 1.
        if (to > from)
            painter.fillRect(
                QRectF(rect.x() + rect.width() * from, rect.y(), rect.width() * (to - from), rect.height()), bar);
    };
    segment(t1, h1);
    segment(t2, h2);
    painter.restore();
}
