/*
 * Renders a tile into an image, from a gradient when there is no source and otherwise from an SVG
 * or raster picture centred in it. Setters that get a new value go through changed(), which calls
 * redraw() before signalling. The picture is read from its file inside draw(), so each drawing
 * reads it again.
 */
#include "DemoTile.h"

#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace {

// "qrc:/onboarding/x.svg" as a file name Qt's readers take
QString localPath(const QUrl &url)
{
    // The example becomes ":/onboarding/x.svg". A URL that is neither qrc nor a local file gives
    // an empty path.
    if (url.scheme() == u"qrc")
        return u":"_qs + url.path();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

} // namespace

DemoTile::DemoTile(QQuickItem *parent)
    : DemoCachedCanvas(parent)
{
}

void DemoTile::changed()
{
    redraw();
    Q_EMIT tileChanged();
}

void DemoTile::setSource(const QUrl &source)
{
    if (source != m_source) {
        m_source = source;
        changed();
    }
}

void DemoTile::setFill(bool fill)
{
    if (fill != m_fill) {
        m_fill = fill;
        changed();
    }
}

void DemoTile::setRadius(double radius)
{
    if (radius != m_radius) {
        m_radius = radius;
        changed();
    }
}

void DemoTile::setGradientFrom(const QColor &color)
{
    if (color != m_from) {
        m_from = color;
        changed();
    }
}

void DemoTile::setGradientTo(const QColor &color)
{
    if (color != m_to) {
        m_to = color;
        changed();
    }
}

bool DemoTile::drawsNothing() const
{
    // A source counts as something to draw even if it later turns out not to read.
    return m_source.isEmpty() && m_from.alpha() == 0 && m_to.alpha() == 0;
}

QImage DemoTile::draw(QSize pixels, qreal dpr) const
{
    if (pixels.isEmpty())
        return {};
    QImage image = blankImage(pixels, dpr);
    QPainter p(&image);
    const QRectF area(0, 0, width(), height());
    // The radius is held to half the shorter side: at most 25 on a 100 by 50 tile.
    prepare(p, area, std::min({m_radius, area.width() / 2, area.height() / 2}));

    if (m_source.isEmpty()) {
        QLinearGradient gradient(area.topLeft(), area.bottomRight());
        gradient.setColorAt(0, m_from);
        gradient.setColorAt(1, m_to);
        p.fillRect(area, gradient);
        return image;
    }
    const QString path = localPath(m_source);
    // SVG is tried first; whatever it does not accept is read as a raster image.
    QSvgRenderer svg(path);
    QSizeF natural;
    QImage raster;
    if (svg.isValid()) {
        natural = svg.defaultSize();
    } else {
        raster = QImageReader(path).read();
        natural = raster.size();
    }
    // This also keeps a zero size out of the divisions below.
    if (natural.isEmpty())
        return image; // a picture that does not read leaves the tile empty
    // A 200 by 200 picture on a 100 by 50 tile fills at scale 0.5, running 25 past the top and
    // bottom, and fits at 0.25 as 50 by 50.
    const double scale = m_fill
        ? std::max(area.width() / natural.width(), area.height() / natural.height())
        : std::min(area.width() / natural.width(), area.height() / natural.height());
    const QSizeF drawn = natural * scale;
    const QRectF target(area.center() - QPointF(drawn.width(), drawn.height()) / 2, drawn);
    if (svg.isValid())
        svg.render(&p, target);
    else
        p.drawImage(target, raster);
    return image;
}
