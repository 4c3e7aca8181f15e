/*
 * Paints an image so that it fills the item, cropped evenly about its centre and clipped to
 * rounded corners. A new image or radius asks for a repaint, and paint() has fillSource() choose
 * the part of the image to show.
 */
#include "IslandImage.h"

#include <QPainter>
#include <QPainterPath>

IslandImage::IslandImage(QQuickItem *parent)
    : IslandCanvasItem(parent)
{
    setAntialiasing(true);
}

void IslandImage::setImage(const QImage &image)
{
    if (m_image == image)
        return;
    m_image = image;
    Q_EMIT imageChanged();
    update();
}

void IslandImage::setRadius(double radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

QRectF IslandImage::fillSource(const QSizeF &imageSize, const QSizeF &target)
{
    if (imageSize.isEmpty() || target.isEmpty())
        return {};
    // The larger ratio covers both sides: for 400x200 in 100x100 it is 0.5, so 200x200 of the
    // image shows, starting at (100, 0).
    const double scale
        = std::max(target.width() / imageSize.width(), target.height() / imageSize.height());
    const QSizeF visible(target.width() / scale, target.height() / scale);
    return {(imageSize.width() - visible.width()) / 2, (imageSize.height() - visible.height()) / 2,
            visible.width(), visible.height()};
}

void IslandImage::paint(QPainter *painter)
{
    const QRectF bounds(0, 0, width(), height());
    const QRectF source = fillSource(m_image.size(), bounds.size());
    // Empty when the image or the item has no size, so nothing is drawn.
    if (source.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(bounds, m_radius, m_radius);
    painter->setClipPath(clip);
    painter->drawImage(bounds, m_image, source);
}
