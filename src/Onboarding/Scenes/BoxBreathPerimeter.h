#pragma once

#include <QPainterPath>
#include <QRectF>

// The outline the box-breathing pacer traces: a rounded square run clockwise on screen from just
// below its top-left corner, left open where it began. Corners narrower than twice the radius
// take half the smaller side, so a thin rectangle becomes a stadium and a square a circle.
class BoxBreathPerimeter
{
public:
    // the corner radius actually drawn in `rect`
    static double radiusIn(const QRectF &rect, double cornerRadius);
    static QPainterPath path(const QRectF &rect, double cornerRadius);
    static double length(const QRectF &rect, double cornerRadius);
    // The outline from its start to `fraction` of its length (0 to 1).
    static QPainterPath trimmed(const QRectF &rect, double cornerRadius, double fraction);
};
