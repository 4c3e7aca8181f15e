#pragma once

#include <QPointF>
#include <QRectF>

// The island's placement rules measure from the bottom left of the primary screen with y growing
// upwards; Qt measures from the top left of the virtual desktop with y growing downwards. The
// window boundary converts once, with the primary screen's bottom edge (in Qt coordinates) as
// the flip line.
namespace ScreenCoordinates {

// The flip line of the running desktop: the bottom edge of the primary screen in Qt coordinates.
double flipLine();

inline QPointF fromQt(const QPointF &p, double flip)
{
    return {p.x(), flip - p.y()};
}
inline QPointF toQt(const QPointF &p, double flip)
{
    return {p.x(), flip - p.y()};
}
inline QRectF fromQt(const QRectF &r, double flip)
{
    return {r.x(), flip - r.y() - r.height(), r.width(), r.height()};
}
inline QRectF toQt(const QRectF &r, double flip)
{
    return {r.x(), flip - r.y() - r.height(), r.width(), r.height()};
}

} // namespace ScreenCoordinates
