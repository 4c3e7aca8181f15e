/*
 * Keeps a subclass's drawing as an image and copies it to the item at each paint. The subclass's
 * draw() runs again from paint() after redraw(), or when the item's size or the window's pixel
 * ratio no longer fits the image.
 */
#include "DemoCachedCanvas.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <cmath>

DemoCachedCanvas::DemoCachedCanvas(QQuickItem *parent)
    : IslandCanvasItem(parent)
{
    // a scene's frame is what its clock says, drawn at once
    setWaitsToSettle(false);
}

void DemoCachedCanvas::paint(QPainter *painter)
{
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rounded up so the image covers a part pixel at the edge: 100.5 points at a ratio of 1.5 make
    // 150.75, so 151 pixels.
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (m_stale || m_drawn.size() != pixels || m_drawn.devicePixelRatio() != dpr) {
        m_drawn = draw(pixels, dpr);
        m_stale = false;
    }
    if (!m_drawn.isNull())
        painter->drawImage(QPointF(0, 0), m_drawn);
}

void DemoCachedCanvas::redraw()
{
    m_stale = true;
    update();
}

QImage DemoCachedCanvas::blankImage(QSize pixels, qreal dpr)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(dpr);
    return image;
}

void DemoCachedCanvas::prepare(QPainter &painter, const QRectF &area, double radius)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (radius <= 0)
        return;
    QPainterPath clip;
    clip.addRoundedRect(area, radius, radius);
    painter.setClipPath(clip);
}
