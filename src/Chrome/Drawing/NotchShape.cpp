/*
 * Builds the island's outline and paints it as a fill with an optional stroke. The static path()
 * insets the rectangle, has effectiveRadii() fit the radii to what is left, then traces the
 * outline, so other items can draw the same shape without an instance. The setters ignore an
 * unchanged value and otherwise go through changed(), which signals and asks for a repaint.
 */
#include "NotchShape.h"

#include "IslandStrokes.h"

#include <QPainter>

#include <algorithm>

NotchShape::Radii NotchShape::effectiveRadii(const QSizeF &size, double topRadius,
                                             double bottomRadius)
{
    const double w = size.width();
    const double h = size.height();
    // The top radius is fitted first and the bottom one gets the room it leaves, so the curves
    // cannot overlap. Radii of 19 and 34 in a 40 by 20 rectangle both become 10: a quarter of the
    // width, then half of the 20 left between the flares. Negative results become 0.
    const double t = std::max(std::min({topRadius, w * 0.25, h * 0.5}), 0.0);
    const double b = std::max(std::min({bottomRadius, (w - 2 * t) * 0.5, h - t}), 0.0);
    return {t, b};
}

QPainterPath NotchShape::path(const QRectF &rect, double topRadius, double bottomRadius,
                              double insetAmount)
{
    const QRectF r = rect.adjusted(insetAmount, insetAmount, -insetAmount, -insetAmount);
    const Radii radii = effectiveRadii(r.size(), topRadius, bottomRadius);
    const double t = radii.top;
    const double b = radii.bottom;
    const double minX = r.left();
    const double maxX = r.right();
    const double minY = r.top();
    const double maxY = r.bottom();

    QPainterPath p;
    p.moveTo(minX, minY);
    // The flare bends inwards from the rectangle's corner, so the sides run `t` inside the
    // rectangle and only the top edge has its full width.
    p.quadTo(minX + t, minY, minX + t, minY + t); // left flare
    p.lineTo(minX + t, maxY - b);
    p.quadTo(minX + t, maxY, minX + t + b, maxY); // bottom-left corner
    p.lineTo(maxX - t - b, maxY);
    p.quadTo(maxX - t, maxY, maxX - t, maxY - b); // bottom-right corner
    p.lineTo(maxX - t, minY + t);
    p.quadTo(maxX - t, minY, maxX, minY); // right flare
    p.closeSubpath();
    return p;
}

NotchShape::NotchShape(QQuickItem *parent)
    : IslandCanvasItem(parent)
{
    setAntialiasing(true);
}

void NotchShape::changed()
{
    Q_EMIT shapeChanged();
    update();
}

void NotchShape::setTopRadius(double radius)
{
    if (m_topRadius == radius)
        return;
    m_topRadius = radius;
    changed();
}

void NotchShape::setBottomRadius(double radius)
{
    if (m_bottomRadius == radius)
        return;
    m_bottomRadius = radius;
    changed();
}

void NotchShape::setInsetAmount(double inset)
{
    if (m_insetAmount == inset)
        return;
    m_insetAmount = inset;
    changed();
}

void NotchShape::setFillColor(const QColor &color)
{
    if (m_fillColor == color)
        return;
    m_fillColor = color;
    changed();
}

void NotchShape::setStrokeColor(const QColor &color)
{
    if (m_strokeColor == color)
        return;
    m_strokeColor = color;
    changed();
}

void NotchShape::setStrokeWidth(double width)
{
    if (m_strokeWidth == width)
        return;
    m_strokeWidth = width;
    changed();
}

void NotchShape::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, width(), height());
    painter->fillPath(path(bounds, m_topRadius, m_bottomRadius, m_insetAmount), m_fillColor);
    if (m_strokeWidth > 0 && m_strokeColor.alpha() > 0) {
        // drawn inside the outline: inset by half the line width
        QPen pen(m_strokeColor, m_strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(IslandStrokes::miterLimit);
        // A pen straddles its path: with no inset and a width of 2, the path lies 1 inside the
        // edge and the stroke covers 0 to 2.
        painter->strokePath(
            path(bounds, m_topRadius, m_bottomRadius, m_insetAmount + m_strokeWidth * 0.5), pen);
    }
}
