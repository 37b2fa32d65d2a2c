/*
 * Renders a blurred rounded-rectangle shadow in software and caches the result. paintSoftShadow
 * builds a key from the size, radius, colour, blur and device pixel ratio. On a cache miss,
 * renderShadow paints an antialiased alpha mask with a padding margin round the shape, blurs it
 * with the separable Gaussian from blurAlpha and gaussianKernel, and tints it with the colour into
 * a premultiplied image. The image is then drawn shifted back by the margin, so the shape lines up
 * with rect plus offset.
 */
#include "ui/shell/soft_shadow.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

std::vector<float> gaussianKernel(qreal sigma)
{
    // The kernel reaches three sigma on each side, and at least one tap. For example, sigma 2.5
    // gives half = ceil(7.5) = 8, which makes 17 taps.
    const int half = std::max(1, int(std::ceil(sigma * 3)));
    std::vector<float> kernel(2 * half + 1);
    float sum = 0;
    for (int i = -half; i <= half; ++i) {
        const float v = float(std::exp(-(i * i) / (2 * sigma * sigma)));
        kernel[size_t(i + half)] = v;
        sum += v;
    }
    // The weights are normalised to sum to 1, so a flat area keeps its alpha through the blur.
    for (float& v : kernel)
        v /= sum;
    return kernel;
}

// Blurs the alpha of `alpha` (width × height floats) in place, rows then columns.
void blurAlpha(std::vector<float>& alpha, int width, int height, qreal sigma)
{
    const std::vector<float> kernel = gaussianKernel(sigma);
    const int half = int(kernel.size() / 2);
    std::vector<float> tmp(alpha.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float acc = 0;
            for (int k = -half; k <= half; ++k) {
                const int xx = x + k;
                // Taps outside the image count as zero, so alpha fades towards the borders. The
                // padding in renderShadow keeps the shape far enough from them.
                if (xx >= 0 && xx < width)
                    acc += alpha[size_t(y * width + xx)] * kernel[size_t(k + half)];
            }
            tmp[size_t(y * width + x)] = acc;
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float acc = 0;
            for (int k = -half; k <= half; ++k) {
                const int yy = y + k;
                if (yy >= 0 && yy < height)
                    acc += tmp[size_t(yy * width + x)] * kernel[size_t(k + half)];
            }
            alpha[size_t(y * width + x)] = acc;
        }
    }
}

QImage renderShadow(const QSizeF& size, qreal radius, const QColor& color, qreal blur, qreal dpr, int* margin)
{
    // For example, blur 28 gives sigma = 28 × 0.57735 + 0.5 ≈ 16.67. A blur of zero or less gives
    // sigma 0, so nothing is blurred and pad is 1.
    const qreal sigma = blur > 0 ? blur * 0.57735 + 0.5 : 0;
    // The pad is in logical pixels. With sigma 16.67, 3 × sigma ≈ 49.997 rounds up to 50, so pad
    // is 51. Once scaled by dpr, it covers the kernel's reach, which is in device pixels.
    const int pad = int(std::ceil(sigma * 3)) + 1;
    *margin = pad;
    // The size is in device pixels. For example, a 92-wide shape with pad 51 at dpr 1 gives 194 ×
    // 194.
    const int w = int(std::ceil((size.width() + 2 * pad) * dpr));
    const int h = int(std::ceil((size.height() + 2 * pad) * dpr));

    QImage mask(w, h, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(pad, pad), size), radius, radius);
        p.fillPath(path, Qt::black);
    }
    std::vector<float> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uchar* line = mask.constScanLine(y);
        for (int x = 0; x < w; ++x)
            alpha[size_t(y * w + x)] = line[x] / 255.0f;
    }
    if (sigma > 0)
        blurAlpha(alpha, w, h, sigma * dpr);

    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    const float a0 = float(color.alphaF());
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The blurred coverage is scaled by the colour's own alpha. The colour channels are
            // multiplied by the same alpha because the format is premultiplied, and the + 0.5
            // rounds each channel.
            const float a = std::clamp(alpha[size_t(y * w + x)] * a0, 0.0f, 1.0f);
            line[x] = qRgba(int(color.red() * a + 0.5f), int(color.green() * a + 0.5f), int(color.blue() * a + 0.5f),
                            int(a * 255 + 0.5f));
        }
    }
    // With the ratio set, drawImage places the image at its logical size.
    out.setDevicePixelRatio(dpr);
    return out;
}

struct CachedShadow
{
    QImage image;
    int margin = 0;
};

} // namespace

void paintSoftShadow(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, const QPointF& offset,
                     qreal blur)
{
    // QCache owns the inserted entries and deletes them on eviction. With the default cost of 1,
    // it keeps up to 32 shadows.
    static QCache<QString, CachedShadow> cache(32);
    // A painter with no device falls back to a ratio of 1.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Only the size enters the key, not the position or the offset, so rectangles of the same size
    // share one image wherever they are painted.
    const QString key = QStringLiteral("%1x%2/%3/%4/%5/%6")
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(radius)
                            .arg(color.name(QColor::HexArgb))
                            .arg(blur)
                            .arg(dpr);
    CachedShadow* shadow = cache.object(key);
    if (!shadow) {
        shadow = new CachedShadow;
        shadow->image = renderShadow(rect.size(), radius, color, blur, dpr, &shadow->margin);
        cache.insert(key, shadow);
    }
    // For example, a rect at (10, 20) with offset (0, 10) and margin 51 is drawn from (−41, −21).
    const QPointF topLeft = rect.topLeft() + offset - QPointF(shadow->margin, shadow->margin);
    painter.drawImage(topLeft, shadow->image);
}
