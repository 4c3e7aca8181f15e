/*
 * Draws a blurred, tinted rounded rectangle into an image. A setter that gets a new value stores
 * it and goes through changed(), which calls redraw() before it signals the bindings. draw()
 * insets the shape by reach(), blurs it as an alpha mask and colours the mask last.
 */
#include "DemoShadow.h"

#include "Chrome/Drawing/IslandShadows.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

DemoShadow::DemoShadow(QQuickItem *parent)
    : DemoCachedCanvas(parent)
{
}

void DemoShadow::changed()
{
    redraw();
    Q_EMIT shadowChanged();
}

void DemoShadow::setCornerRadius(double radius)
{
    if (radius != m_cornerRadius) {
        m_cornerRadius = radius;
        changed();
    }
}

void DemoShadow::setBlurRadius(double radius)
{
    if (radius != m_blurRadius) {
        m_blurRadius = radius;
        changed();
    }
}

void DemoShadow::setColor(const QColor &color)
{
    if (color != m_color) {
        m_color = color;
        changed();
    }
}

void DemoShadow::setOffsetX(double offset)
{
    if (offset != m_offsetX) {
        m_offsetX = offset;
        changed();
    }
}

void DemoShadow::setOffsetY(double offset)
{
    if (offset != m_offsetY) {
        m_offsetY = offset;
        changed();
    }
}

// The blur radius is two standard deviations, so 1.5 of it makes three. A radius of 20 with
// offsets 0 and 8 gives 30 + 8 = 38.
double DemoShadow::reach() const
{
    // a gaussian has faded to nothing worth a pixel at three standard deviations
    return std::ceil(1.5 * std::max(m_blurRadius, 0.0)
                     + std::max(std::abs(m_offsetX), std::abs(m_offsetY)));
}

bool DemoShadow::drawsNothing() const
{
    return m_color.alpha() == 0;
}

QImage DemoShadow::draw(QSize pixels, qreal dpr) const
{
    const double r = reach();
    const QRectF shape
        = QRectF(0, 0, width(), height()).adjusted(r, r, -r, -r).translated(m_offsetX, m_offsetY);
    // An item no wider or taller than twice its reach leaves no shape, and the result is a null
    // image.
    if (shape.isEmpty() || pixels.isEmpty())
        return {};
    QImage mask(pixels, QImage::Format_Alpha8);
    mask.fill(0);
    {
        // The block ends this painter before the blur works on the mask.
        QPainter shapePainter(&mask);
        shapePainter.setRenderHint(QPainter::Antialiasing);
        shapePainter.scale(dpr, dpr);
        QPainterPath path;
        const double radius = std::min({m_cornerRadius, shape.width() / 2, shape.height() / 2});
        path.addRoundedRect(shape, radius, radius);
        shapePainter.fillPath(path, Qt::black);
    }
    IslandShadows::blurAlpha(mask, m_blurRadius * IslandShadows::sigmaPerRadius * dpr);

    QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    QPainter tint(&tinted);
    tint.drawImage(0, 0, mask);
    // SourceIn keeps the colour only as far as the mask is opaque.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(tinted.rect(), m_color);
    tint.end();
    // Set last, so that the tint above is painted in device pixels, like the mask.
    tinted.setDevicePixelRatio(dpr);
    return tinted;
}
