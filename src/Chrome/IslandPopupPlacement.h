#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where the island's tooltips and drop-down menus go: inside the area the island leaves them
// (its outline, less its rounded corners), and never over the control they belong to, so a
// tooltip neither loses its edge to the outline nor takes the click meant for its button.
// Rectangles are in one item's coordinates, y down.
namespace IslandPopupPlacement {

// Below the target, centred on it; else above, else to its right, else to its left; each
// slid along its edge to stay inside `bounds`. When no side has room, the side with the most,
// still clear of the target as far as `bounds` allow.
QPointF toolTip(const QRectF &target, const QSizeF &tip, const QRectF &bounds, double gap);

// A drop-down of `content` size under `anchor` (or above it when there is more room there),
// its left edge on the anchor's, slid inside `bounds`, as high as the room allows: a taller
// list scrolls.
QRectF menu(const QRectF &anchor, const QSizeF &content, const QRectF &bounds, double gap);

// The menu of a control at the end of `row`, opened leftwards (its right edge at `right`) under
// the row, else above it, kept inside `bounds` (the part of a list in sight, so it covers neither
// the list's header nor what lies under the list). When neither side has room for all of it, it
// is slid from the side with more room over as little of the row as it must; taller than
// `bounds`, it takes all of them and scrolls.
QRectF menuBeside(const QRectF &row, double right, const QSizeF &content, const QRectF &bounds,
                  double gap);

} // namespace IslandPopupPlacement
