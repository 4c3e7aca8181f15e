#pragma once

#include "Notch/Controller/NotchGeometry.h"

#include <QRectF>
#include <QSizeF>

// Where the island's panel goes on a screen, in the island's coordinates (origin bottom left),
// whole points. The full frame holds every screen of the island with its glow; the closed frame
// only the closed pill at its largest with its glow, so a panel that shows nothing more keeps a
// back buffer that small. Both are centred on the same line and hang from the screen's top edge,
// so the island, centred at the top of its panel, sits on the same screen points in either.
class PanelPlacement
{
public:
    // Half the screen wide and high, centred, its top edge on the screen's top edge. A screen
    // narrow in points (a 1920-pixel screen at 2x is 960 points) would cut the wide screens and
    // their glow at both sides, so the panel is never narrower than they need, short of the
    // screen's own width.
    static QRectF fullFrame(const QRectF &screenFrame, const NotchGeometry &geometry);
    // The closed pill at its largest with its glow below and at both sides, inside `fullFrame`.
    static QRectF closedFrame(const QRectF &fullFrame, const NotchGeometry &geometry);
    // Whether an island of `size` shows whole in the closed frame.
    static bool fitsClosedFrame(const QSizeF &size, const NotchGeometry &geometry);
};
