#include "LaunchRainbowFlash.h"

#include "BandedFill.h"
#include "IslandStrokes.h"
#include "NotchShape.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace {

// A blur is drawn as this many widening, fading passes of the same stroke.
constexpr int blurPasses = 6;

QColor hue(double h, double saturation, double opacity)
{
    return QColor::fromHsvF(float(h), float(saturation), 1.0f, float(opacity));
}

} // namespace

QList<LaunchRainbowFlash::Stroke> LaunchRainbowFlash::strokes()
{
    return {{5, 10, 0.55, false}, {2.5, 4, 0.75, false}, {1.2, 0, 0.95, true}};
}

QGradientStops LaunchRainbowFlash::rainbowStops()
{
    return {
        {0, Qt::transparent},         {0.12, hue(0, 0.75, 0.35)},
        {0.28, hue(0.12, 0.85, 0.7)}, {0.42, hue(0.33, 0.85, 0.85)},
        {0.56, hue(0.55, 0.85, 0.9)}, {0.7, hue(0.72, 0.85, 0.85)},
        {0.82, hue(0.88, 0.8, 0.75)}, {0.92, QColor::fromRgbF(1, 1, 1, 0.9f)},
        {1, Qt::transparent},
    };
}

QGradientStops LaunchRainbowFlash::conicalStops()
{
    QGradientStops stops;
    const QGradientStops rainbow = rainbowStops();
    for (auto it = rainbow.crbegin(); it != rainbow.crend(); ++it)
        stops.append({1 - it->first, it->second});
    return stops;
}

double LaunchRainbowFlash::conicalStartAngle(double phase)
{
    return -phase * 360;
}

LaunchRainbowFlash::LaunchRainbowFlash(QQuickItem *parent)
    : IslandCanvasItem(parent)
    , m_rainbow(conicalStops())
{
    setAntialiasing(true);
}

void LaunchRainbowFlash::changed()
{
    Q_EMIT flashChanged();
    update();
}

void LaunchRainbowFlash::setTopRadius(double v)
{
    if (m_topRadius == v)
        return;
    m_topRadius = v;
    changed();
}

void LaunchRainbowFlash::setBottomRadius(double v)
{
    if (m_bottomRadius == v)
        return;
    m_bottomRadius = v;
    changed();
}

void LaunchRainbowFlash::setIntensity(double v)
{
    if (m_intensity == v)
        return;
    m_intensity = v;
    if (!(m_intensity > 0)) { // the flash is over
        m_layer = QImage();
        m_rainbow.release();
    }
    changed();
}

void LaunchRainbowFlash::setPhase(double v)
{
    if (m_phase == v)
        return;
    m_phase = v;
    // without intensity there is nothing to turn
    if (!(m_intensity > 0)) {
        Q_EMIT flashChanged();
        return;
    }
    changed();
}

bool LaunchRainbowFlash::drawsNothing() const
{
    return !(m_intensity > 0);
}

void LaunchRainbowFlash::setGlowMargin(double v)
{
    if (m_glowMargin == v)
        return;
    m_glowMargin = v;
    changed();
}

void LaunchRainbowFlash::paint(QPainter *painter)
{
    const QRectF bounds(0, 0, width(), height());
    const QRectF island = bounds.adjusted(m_glowMargin, m_glowMargin, -m_glowMargin, -m_glowMargin);
    if (island.isEmpty() || !(m_intensity > 0))
        return;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const LayerKey key {bounds.size(), dpr,     m_topRadius, m_bottomRadius,
                        m_intensity,   m_phase, m_glowMargin};
    if (m_layer.isNull() || !(m_layerKey == key)) {
        m_layer = layer(dpr);
        m_layerKey = key;
    }
    painter->drawImage(bounds, m_layer);
}

QBrush LaunchRainbowFlash::rainbowBrush(const QSize &pixels, const QPointF &centre, qreal dpr)
{
    // Every stroke takes its colour from the same turned rainbow, and working out a pixel's
    // angle is most of a stroke's cost: the rainbow is laid out once a frame, a pixel of it for
    // each of the layer's, from angles kept while the flash runs, and the strokes copy from it.
    QBrush brush(m_rainbow.image(pixels, centre, conicalStartAngle(m_phase)));
    // from the layer's points to its pixels
    brush.setTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    return brush;
}

QImage LaunchRainbowFlash::layer(qreal dpr)
{
    const QRectF bounds(0, 0, width(), height());
    const QRectF island = bounds.adjusted(m_glowMargin, m_glowMargin, -m_glowMargin, -m_glowMargin);
    const double t = std::clamp(m_intensity, 0.0, 1.0);
    QImage layer((bounds.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    const QBrush brush = rainbowBrush(layer.size(), island.center() * dpr, dpr);
    for (const Stroke &stroke : strokes()) {
        const QPainterPath outline = NotchShape::path(island, m_topRadius, m_bottomRadius,
                                                      stroke.inner ? stroke.width * 0.5 : 0);
        const int passes = stroke.blurRadius > 0 ? blurPasses : 1;
        for (int i = 0; i < passes; ++i) {
            // a soft edge: wider passes, each fainter
            const double spread = passes > 1 ? stroke.blurRadius * 2 * i / (passes - 1) : 0;
            const double share = passes > 1 ? 2.0 / (passes + 1) * (1 - double(i) / passes) : 1;
            QPen pen(brush, stroke.width + spread, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setMiterLimit(IslandStrokes::miterLimit);
            p.setOpacity(stroke.opacity * t * share);
            // in bands: one stroke of the outline would start Qt's drawing threads
            BandedFill::strokePath(p, outline, pen);
        }
    }
    // hidden along the screen's edge, fading in over the middle third
    p.setOpacity(1);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient mask(0, island.top(), 0, island.bottom());
    mask.setColorAt(0, Qt::transparent);
    mask.setColorAt(1.0 / 3, Qt::transparent);
    mask.setColorAt(2.0 / 3, Qt::white);
    mask.setColorAt(1, Qt::white);
    p.fillRect(bounds, mask);
    p.end();
    return layer;
}
