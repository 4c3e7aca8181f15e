#include "IslandShadows.h"

#include "IslandShadowSet.h"
#include "NotchShape.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Below this a shadow would not change a single 8-bit channel.
constexpr double minimumOpacity = 0.5 / 255;
// Masks kept for one outline; the animated glows use a handful of radii at a time.
constexpr qsizetype maximumMasks = 24;

// One box pass along `lines` lines of `length` samples, `step` apart, lines `lineStride` apart;
// samples beyond the ends count as transparent.
void boxPass(const uint16_t *src, uint16_t *dst, int length, int lines, std::ptrdiff_t step,
             std::ptrdiff_t lineStride, int r)
{
    const uint32_t width = 2 * uint32_t(r) + 1;
    for (int l = 0; l < lines; ++l) {
        const uint16_t *s = src + l * lineStride;
        uint16_t *d = dst + l * lineStride;
        uint32_t sum = 0;
        for (int k = 0; k < std::min(r, length); ++k)
            sum += s[k * step];
        for (int i = 0; i < length; ++i) {
            if (i + r < length)
                sum += s[(i + r) * step];
            d[i * step] = uint16_t((sum + width / 2) / width);
            if (i - r >= 0)
                sum -= s[(i - r) * step];
        }
    }
}

// A wide blur is made on a smaller mask and scaled up smoothly: a gaussian of two pixels or more
// hides the difference, and each halving of the mask quarters the blur's work.
int maskScale(double deviceSigma)
{
    return std::clamp(int(deviceSigma / 2), 1, 4);
}

QImage tinted(const QImage &mask, const QColor &color)
{
    QImage image = mask.copy();
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
    return image;
}

} // namespace

std::array<int, 3> IslandShadows::boxWidths(double sigma)
{
    constexpr int n = 3;
    if (!(sigma > 0))
        return {1, 1, 1};
    const double variance = 12 * sigma * sigma;
    int lower = int(std::floor(std::sqrt(variance / n + 1)));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    // how many passes use the lower width so the passes' variances add up to sigma²
    const double m = (variance - n * lower * lower - 4 * n * lower - 3 * n) / (-4 * lower - 4);
    const int lowerCount = std::clamp(int(std::lround(m)), 0, n);
    std::array<int, 3> widths;
    for (int i = 0; i < n; ++i)
        widths[i] = i < lowerCount ? lower : upper;
    return widths;
}

void IslandShadows::blurAlpha(QImage &mask, double sigma)
{
    Q_ASSERT(mask.format() == QImage::Format_Alpha8);
    const int w = mask.width();
    const int h = mask.height();
    if (mask.isNull() || !(sigma > 0))
        return;
    // 16 bits per sample, so the faint tail of a wide blur keeps its steps fine
    std::vector<uint16_t> a(std::size_t(w) * h);
    std::vector<uint16_t> tmp(a.size());
    for (int y = 0; y < h; ++y) {
        const uchar *line = mask.constScanLine(y);
        for (int x = 0; x < w; ++x)
            a[std::size_t(y) * w + x] = uint16_t(line[x] * 257);
    }
    for (const int width : boxWidths(sigma)) {
        const int r = width / 2;
        if (r == 0)
            continue;
        boxPass(a.data(), tmp.data(), w, h, 1, w, r);
        boxPass(tmp.data(), a.data(), h, w, w, 1, r);
    }
    for (int y = 0; y < h; ++y) {
        uchar *line = mask.scanLine(y);
        for (int x = 0; x < w; ++x)
            line[x] = uchar((a[std::size_t(y) * w + x] + 128) / 257);
    }
}

IslandShadows::IslandShadows(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    // never hit-testable: a painted item takes no buttons unless asked to
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void IslandShadows::set(double &field, double v)
{
    if (field == v)
        return;
    field = v;
    Q_EMIT shadowsChanged();
    update();
}

void IslandShadows::setTopRadius(double v)
{
    set(m_topRadius, v);
}

void IslandShadows::setBottomRadius(double v)
{
    set(m_bottomRadius, v);
}

void IslandShadows::setExpanded(double v)
{
    set(m_expanded, v);
}

void IslandShadows::setHoverAccent(double v)
{
    set(m_hoverAccent, v);
}

void IslandShadows::setIntensity(double v)
{
    set(m_intensity, v);
}

void IslandShadows::setPhase(double v)
{
    set(m_phase, v);
}

const IslandShadows::Mask &IslandShadows::mask(int radius)
{
    if (auto it = m_masks.constFind(radius); it != m_masks.cend())
        return *it;
    if (m_masks.size() >= maximumMasks)
        m_masks.clear();

    const double sigma = radius * sigmaPerRadius;
    const qreal dpr = m_outline.dpr;
    const int scale = maskScale(sigma * dpr);
    const double pixelsPerPoint = dpr / scale;
    const double pad = std::ceil(3 * sigma) + 1;
    const QSize pixels(int(std::ceil((m_outline.size.width() + 2 * pad) * pixelsPerPoint)),
                       int(std::ceil((m_outline.size.height() + 2 * pad) * pixelsPerPoint)));

    QImage alpha(pixels, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(pixelsPerPoint, pixelsPerPoint);
        p.fillPath(NotchShape::path(QRectF(QPointF(pad, pad), m_outline.size), m_outline.topRadius,
                                    m_outline.bottomRadius),
                   Qt::black);
    }
    blurAlpha(alpha, sigma * pixelsPerPoint);

    // black, the blurred coverage as its alpha (premultiplied: colour channels stay 0)
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar *from = alpha.constScanLine(y);
        auto *to = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            to[x] = QRgb(from[x]) << 24;
    }
    const QRectF rect(-pad, -pad, pixels.width() / pixelsPerPoint,
                      pixels.height() / pixelsPerPoint);
    return *m_masks.insert(radius, Mask {std::move(image), rect});
}

void IslandShadows::paint(QPainter *painter)
{
    const QSizeF island(width() - 2 * reachValue, height() - 2 * reachValue);
    if (island.isEmpty())
        return;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const Outline outline {island, m_topRadius, m_bottomRadius, dpr};
    if (!(outline == m_outline)) {
        m_outline = outline;
        m_masks.clear();
    }

    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const auto shadows = IslandShadowSet::forState(m_expanded, m_hoverAccent, m_intensity, m_phase);
    // the farthest behind first, so each lies under the ones listed before it
    for (auto it = shadows.crbegin(); it != shadows.crend(); ++it) {
        if (it->opacity < minimumOpacity)
            continue;
        const Mask &m = mask(int(std::lround(it->radius)));
        const QRectF target = m.rect.translated(reachValue + it->x, reachValue + it->y);
        painter->setOpacity(it->opacity);
        if (it->color.rgb() == QColor(Qt::black).rgb())
            painter->drawImage(target, m.image);
        else
            painter->drawImage(target, tinted(m.image, it->color));
    }
    painter->setOpacity(1);
}
