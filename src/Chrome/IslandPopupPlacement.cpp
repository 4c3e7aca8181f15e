/*
 * Pure geometry for placing a popup next to a control inside a bounding rectangle. Tooltips try
 * four sides in a fixed order, while menus choose between below and above. They share one clamp
 * that slides a span into a range, and no state is kept between calls. The plain menu shrinks to
 * the room on its side; the one beside a row shrinks only to the bounds and may cover the row
 * instead.
 */
#include "IslandPopupPlacement.h"

#include <algorithm>
#include <array>

namespace {

// `start` moved so that [start, start + length] lies in [low, high], as far as it fits.
double slide(double start, double length, double low, double high)
{
    // When the span does not fit, the low edge wins: length 80 in [0, 50] starts at 0 and runs
    // over the high end.
    return std::max(low, std::min(start, high - length));
}

double area(const QRectF &rect)
{
    // Rectangles that do not meet intersect in an invalid one, which counts as nothing shown.
    return rect.isValid() ? rect.width() * rect.height() : 0;
}

} // namespace

namespace IslandPopupPlacement {

QPointF toolTip(const QRectF &target, const QSizeF &tip, const QRectF &bounds, double gap)
{
    const double centredX
        = slide(target.center().x() - tip.width() / 2, tip.width(), bounds.left(), bounds.right());
    const double centredY = slide(target.center().y() - tip.height() / 2, tip.height(),
                                  bounds.top(), bounds.bottom());
    const std::array<QPointF, 4> sides {
        QPointF(centredX, target.bottom() + gap), // below
        QPointF(centredX, target.top() - gap - tip.height()), // above
        QPointF(target.right() + gap, centredY), // right
        QPointF(target.left() - gap - tip.width(), centredY), // left
    };
    for (const QPointF &at : sides) {
        const QRectF placed(at, tip);
        if (bounds.contains(placed))
            return at;
    }
    // No side has room for all of it: the one that shows most of it, kept inside the bounds.
    QPointF best = sides.front();
    // Below zero, so the first side is taken even when none of the tip would show; on a tie the
    // earlier side stays.
    double shown = -1;
    for (const QPointF &at : sides) {
        const double visible = area(QRectF(at, tip) & bounds);
        if (visible > shown) {
            shown = visible;
            best = at;
        }
    }
    return {slide(best.x(), tip.width(), bounds.left(), bounds.right()),
            slide(best.y(), tip.height(), bounds.top(), bounds.bottom())};
}

QRectF menu(const QRectF &anchor, const QSizeF &content, const QRectF &bounds, double gap)
{
    const double below = bounds.bottom() - (anchor.bottom() + gap);
    const double above = (anchor.top() - gap) - bounds.top();
    // Below is kept whenever the whole content fits there, even with more room above. With bounds
    // 0 to 200, an anchor from 150 to 170, gap 2 and content 60 high, below is 28 and above 148,
    // so the menu opens upwards at y = 88.
    const bool down = below >= content.height() || below >= above;
    const double height = std::max(0.0, std::min(content.height(), down ? below : above));
    const double width = std::min(content.width(), bounds.width());
    const double x = slide(anchor.left(), width, bounds.left(), bounds.right());
    const double y = down ? anchor.bottom() + gap : anchor.top() - gap - height;
    return {x, y, width, height};
}

QRectF menuBeside(const QRectF &row, double right, const QSizeF &content, const QRectF &bounds,
                  double gap)
{
    const double width = std::min(content.width(), bounds.width());
    const double height = std::min(content.height(), bounds.height());
    const double x = slide(right - width, width, bounds.left(), bounds.right());
    const double below = row.bottom() + gap;
    const double above = row.top() - gap - height;
    // A row scrolled out above the bounds would put the menu above them too, so its top is held at
    // theirs; the case above the row mirrors this.
    if (below + height <= bounds.bottom())
        return {x, std::max(below, bounds.top()), width, height};
    if (above >= bounds.top())
        return {x, std::min(above, bounds.bottom() - height), width, height};
    // no side has room for all of it: over the row from the side with more room
    const bool down = bounds.bottom() - below >= (row.top() - gap) - bounds.top();
    // The menu is pushed against the far edge to cover less of the row. With bounds 0 to 100, a
    // row from 40 to 60, gap 2 and height 70, both sides have 38, so it goes down and starts at
    // 30.
    const double y = down ? bounds.bottom() - height : bounds.top();
    return {x, y, width, height};
}

} // namespace IslandPopupPlacement
