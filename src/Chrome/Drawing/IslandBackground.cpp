#include "IslandBackground.h"

#include "BandedFill.h"
#include "IslandStrokes.h"
#include "NotchShape.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QQuickWindow>

#include <algorithm>

namespace {

constexpr double glassTint = 0.35;
constexpr double glassOverlay = 0.45;
// The layers' column repeated this many times across: a painter fills with a texture a run of
// its pixels at a time, and with a texture one pixel wide that is a pixel at a time (several
// times slower over the whole outline).
constexpr int layerRepeats = 64;

} // namespace

IslandBackground::Bands IslandBackground::bands(double height, double notchHeight)
{
    const double H = height > 1 ? height : 1;
    const double top = std::min(std::max(notchHeight + 52, 72.0), 0.6 * H);
    const double fade = std::min(std::max(notchHeight + 64, 72.0), H - top);
    return {top, fade};
}

std::optional<double> IslandBackground::washOpacity(double hoverAccent)
{
    if (hoverAccent <= 0.001)
        return std::nullopt;
    return std::min(hoverAccent, 1.0);
}

double IslandBackground::veilOpacity(double tintOpacity)
{
    return std::min(tintOpacity + 0.55, 0.92);
}

QColor IslandBackground::accentBlue(double opacity)
{
    return QColor::fromRgbF(0.35f, 0.55f, 1.0f, float(opacity));
}

IslandBackground::IslandBackground(QQuickItem *parent)
    : IslandCanvasItem(parent)
{
    setAntialiasing(true);
}

void IslandBackground::changed()
{
    Q_EMIT backgroundChanged();
    update();
}

void IslandBackground::setTopRadius(double v)
{
    setRadius(m_topRadius, v);
}

void IslandBackground::setBottomRadius(double v)
{
    setRadius(m_bottomRadius, v);
}

void IslandBackground::setRadius(double &radius, double v)
{
    if (radius == v)
        return;
    const double step = std::abs(v - radius);
    radius = v;
    Q_EMIT backgroundChanged();
    // New radii move only the outline's sides and corners: the glass between them stays.
    if (step < unseenChange) {
        updateWhenSettled();
        return;
    }
    const QRegion area = radiiArea();
    for (const QRect &part : area)
        update(part);
    if (area.isEmpty())
        update();
}

double IslandBackground::cornerColumns(const QSizeF &size) const
{
    NotchShape::Radii widest = NotchShape::effectiveRadii(size, m_topRadius, m_bottomRadius);
    if (m_drawnRadii) {
        const NotchShape::Radii drawn
            = NotchShape::effectiveRadii(size, m_drawnRadii->top, m_drawnRadii->bottom);
        if (drawn.top + drawn.bottom > widest.top + widest.bottom)
            widest = drawn;
    }
    // and a column of antialiasing (the border's too, half a point inside the outline)
    return widest.top + widest.bottom + 2;
}

QRegion IslandBackground::radiiArea() const
{
    const QSizeF shown(width(), height());
    const double columns = cornerColumns(shown);
    if (shown.isEmpty() || 2 * columns >= shown.width())
        return {};
    return QRegion(QRectF(0, 0, columns, shown.height()).toAlignedRect())
        + QRegion(QRectF(shown.width() - columns, 0, columns, shown.height()).toAlignedRect());
}

void IslandBackground::setNotchHeight(double v)
{
    if (m_notchHeight == v)
        return;
    m_notchHeight = v;
    changed();
}

void IslandBackground::setForceOpaque(bool v)
{
    if (m_forceOpaque == v)
        return;
    m_forceOpaque = v;
    changed();
}

void IslandBackground::setHoverAccent(double v)
{
    if (m_hoverAccent == v)
        return;
    m_hoverAccent = v;
    changed();
}

void IslandBackground::paintGlass(QPainter *painter, const QRectF &bounds) const
{
    const double H = bounds.height() > 1 ? bounds.height() : 1;
    const Bands b = bands(H, m_notchHeight);
    const double W = bounds.width();

    // back: black band, then the glass (a blurred desktop under a black veil; X11 gives no blur
    // of what lies behind a window, so the veil alone reads as the dark glass)
    painter->fillRect(QRectF(0, 0, W, b.top), Qt::black);
    const QRectF glass(0, b.top, W, H - b.top);
    painter->fillRect(glass, QColor::fromRgbF(0, 0, 0, float(veilOpacity(glassTint))));
    painter->fillRect(glass, QColor::fromRgbF(0, 0, 0, float(glassOverlay)));

    // front: black band, then black fading to clear over the fade band
    painter->fillRect(QRectF(0, 0, W, b.top), Qt::black);
    if (b.fade > 0) {
        QLinearGradient fade(0, b.top, 0, b.top + b.fade);
        fade.setColorAt(0, QColor::fromRgbF(0, 0, 0, 1));
        fade.setColorAt(1.0 / 3, QColor::fromRgbF(0, 0, 0, 0.65f));
        fade.setColorAt(2.0 / 3, QColor::fromRgbF(0, 0, 0, 0.25f));
        fade.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0));
        painter->fillRect(QRectF(0, b.top, W, b.fade), fade);
    }
}

QRegion IslandBackground::resizedArea(const QSizeF &from, const QSizeF &to) const
{
    // the wash runs down the whole height and the bands change with a small one
    const bool washed = washOpacity(m_hoverAccent).has_value();
    if (from.height() != to.height()
        && (washed || !(bands(from.height(), m_notchHeight) == bands(to.height(), m_notchHeight))))
        return IslandCanvasItem::resizedArea(from, to);
    // The outline's corners (and the border's, inside it) are the same at either size unless
    // they shrink to fit: left of the right-hand ones and above the bottom ones, every column and
    // row keeps its pixels.
    const NotchShape::Radii radii = NotchShape::effectiveRadii(from, m_topRadius, m_bottomRadius);
    const QSizeF inset(1, 1);
    if (!(radii == NotchShape::effectiveRadii(to, m_topRadius, m_bottomRadius))
        || (washed
            && !(NotchShape::effectiveRadii(from - inset, m_topRadius, m_bottomRadius)
                 == NotchShape::effectiveRadii(to - inset, m_topRadius, m_bottomRadius))))
        return IslandCanvasItem::resizedArea(from, to);
    // the corners as drawn last, if the radii moved since by less than can be seen
    const QSizeF smaller = from.boundedTo(to);
    const double bottom = std::max(radii.bottom, m_drawnRadii ? m_drawnRadii->bottom : 0.0);
    return beyondCorner(
        from, to, QPointF(smaller.width() - cornerColumns(smaller), smaller.height() - bottom - 2));
}

QSizeF IslandBackground::roomToGrow() const
{
    return window() ? QSizeF(window()->size()) : QSizeF();
}

const QImage &IslandBackground::layerColumn(double height, qreal dpr)
{
    // Without the wash, the layers' rows above a height are the same for any taller one with
    // the same bands: those painted for a taller island serve a growing one frame after frame.
    const bool washed = washOpacity(m_hoverAccent).has_value();
    const Bands heightBands = bands(height, m_notchHeight);
    const Column key {washed ? height : 0, dpr,           m_forceOpaque,
                      m_hoverAccent,       m_notchHeight, heightBands.top,
                      heightBands.fade};
    const int rows = int(height * dpr);
    if (!m_column || !(key == *m_column) || m_tallLayer.height() < rows) {
        m_columnImage = QImage(); // it shows the pixels of the image that goes now
        m_column = key;
        double painted = height;
        if (!washed) {
            const double roomy = std::max(height * 1.5, window() ? double(window()->height()) : 0);
            if (bands(roomy, m_notchHeight) == heightBands)
                painted = roomy;
        }
        m_tallLayer = paintedLayers(painted, dpr);
    }
    // The island's rows of the taller image, its pixels not copied: the fill repeats its texture
    // downwards too, so the texture is exactly as tall as the island's whole rows (a last row of
    // pixels the outline only partly covers takes the texture's first).
    m_columnImage = QImage(m_tallLayer.constBits(), m_tallLayer.width(), rows,
                           m_tallLayer.bytesPerLine(), m_tallLayer.format());
    m_columnImage.setDevicePixelRatio(dpr);
    return m_columnImage;
}

QImage IslandBackground::paintedLayers(double height, qreal dpr) const
{
    QImage column(QSize(1, int(height * dpr)), QImage::Format_ARGB32_Premultiplied);
    column.setDevicePixelRatio(dpr);
    column.fill(Qt::transparent);
    const QRectF bounds(0, 0, 1 / dpr, height);
    paintInBands(column, column.rect(), [&](QPainter &p) {
        if (m_forceOpaque)
            p.fillRect(bounds, Qt::black);
        else
            paintGlass(&p, bounds);
        if (const auto opacity = washOpacity(m_hoverAccent)) {
            p.setOpacity(*opacity);
            QLinearGradient wash(0, 0, 0, height);
            wash.setColorAt(0, accentBlue(0.28));
            wash.setColorAt(0.5, accentBlue(0.12));
            wash.setColorAt(1, accentBlue(0));
            p.fillRect(bounds, wash);
        }
    });
    QImage layer(QSize(layerRepeats, column.height()), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < column.height(); ++y) {
        const QRgb pixel = reinterpret_cast<const QRgb *>(column.constScanLine(y))[0];
        auto *line = reinterpret_cast<QRgb *>(layer.scanLine(y));
        std::fill(line, line + layerRepeats, pixel);
    }
    return layer;
}

void IslandBackground::paint(QPainter *painter)
{
    const QRectF bounds(0, 0, width(), height());
    if (bounds.isEmpty())
        return;
    // The layers are drawn unclipped into an image that then fills the outline, so the outline's
    // edge is antialiased (a clip path is not). They change only from top to bottom: the image is
    // one column repeated a few times and the fill repeats it across, so a growing island costs a
    // column per frame.
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QImage &layer = layerColumn(bounds.height(), dpr);
    m_drawnRadii = NotchShape::Radii {m_topRadius, m_bottomRadius};
    painter->setRenderHint(QPainter::Antialiasing);
    BandedFill::fillPath(*painter, NotchShape::path(bounds, m_topRadius, m_bottomRadius),
                         QBrush(layer));

    if (const auto opacity = washOpacity(m_hoverAccent)) {
        painter->setOpacity(*opacity);
        // The border's outline filled as the outline is: a line a pixel wide is otherwise drawn
        // by stepping along it from where it enters the painter's clip, and a band painted on its
        // own would start the steps elsewhere and round a pixel here and there differently.
        QPainterPathStroker border;
        border.setWidth(1);
        border.setCapStyle(Qt::FlatCap);
        border.setJoinStyle(Qt::MiterJoin);
        border.setMiterLimit(IslandStrokes::miterLimit);
        BandedFill::fillPath(
            *painter,
            border.createStroke(NotchShape::path(bounds, m_topRadius, m_bottomRadius, 0.5)),
            accentBlue(0.5));
    }
}
