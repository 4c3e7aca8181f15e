/*
 * Draws a rounded rectangle's outline as one open path and can stop it at a given share of its
 * length. trimmed() turns the share into a length budget with length(), then lays corners and
 * edges in turn, each taking its own length off the budget until it runs out. Both use radiusIn(),
 * so the budget matches the pieces drawn.
 */
#include "BoxBreathPerimeter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double BoxBreathPerimeter::radiusIn(const QRectF &rect, double cornerRadius)
{
    // A 100 by 40 rectangle asked for radius 30 gets 20; a negative radius gives 0.
    return std::max(0.0, std::min(std::min(rect.width(), rect.height()) * 0.5, cornerRadius));
}

QPainterPath BoxBreathPerimeter::path(const QRectF &rect, double cornerRadius)
{
    return trimmed(rect, cornerRadius, 1);
}

double BoxBreathPerimeter::length(const QRectF &rect, double cornerRadius)
{
    const double r = radiusIn(rect, cornerRadius);
    return 2 * (rect.width() - 2 * r) + 2 * (rect.height() - 2 * r) + 2 * std::numbers::pi * r;
}

QPainterPath BoxBreathPerimeter::trimmed(const QRectF &rect, double cornerRadius, double fraction)
{
    const double r = radiusIn(rect, cornerRadius);
    const double w = rect.width() - 2 * r;
    const double h = rect.height() - 2 * r;
    const double arc = std::numbers::pi * r / 2;
    double left = std::clamp(fraction, 0.0, 1.0) * length(rect, cornerRadius);

    QPainterPath p;
    p.moveTo(rect.left(), rect.top() + r);
    // Qt's arcs take degrees counter-clockwise with y up: a quarter turn clockwise on screen is
    // a sweep of -90°.
    const auto corner = [&](double cx, double cy, double startDegrees) {
        if (left <= 0)
            return;
        // A square corner has no arc length to divide by, so it counts as whole.
        const double share = arc > 0 ? std::min(1.0, left / arc) : 1.0;
        p.arcTo(QRectF(cx - r, cy - r, 2 * r, 2 * r), startDegrees, -90 * share);
        // The full length comes off even after a partial piece, leaving zero or less, so the later
        // pieces draw nothing.
        left -= arc;
    };
    const auto edge = [&](double dx, double dy, double span) {
        if (left <= 0)
            return;
        const double share = span > 0 ? std::min(1.0, left / span) : 1.0;
        const QPointF at = p.currentPosition();
        p.lineTo(at + QPointF(dx, dy) * share);
        left -= span;
    };
    // A 100 by 100 square with radius 20 is 365.7 long; a quarter of that, 91.4, pays for this arc
    // of 31.4 and the edge of 60.
    corner(rect.left() + r, rect.top() + r, 180);
    edge(w, 0, w);
    corner(rect.right() - r, rect.top() + r, 90);
    edge(0, h, h);
    corner(rect.right() - r, rect.bottom() - r, 0);
    edge(-w, 0, w);
    corner(rect.left() + r, rect.bottom() - r, 270);
    edge(0, -h, h);
    return p;
}
