/*
 * Turns a screen and the island's sizes into panel rectangles, keeping no state. closedFrame works
 * inside the result of fullFrame, so that one is computed first, and fitsClosedFrame compares with
 * the same closed size but leaves the glow out.
 */
#include "PanelPlacement.h"

#include "Chrome/Drawing/IslandShadows.h"
#include "Notch/Controller/IslandSizing.h"

#include <algorithm>
#include <cmath>

namespace {

double rounded(double v)
{
    return std::round(v); // halves away from zero
}

constexpr double glow = IslandShadows::reachValue;

} // namespace

QRectF PanelPlacement::fullFrame(const QRectF &screenFrame, const NotchGeometry &geometry)
{
    const double islandRoom = IslandSizing::wideWidth(geometry) + 2 * glow;
    const double width
        = rounded(std::min(std::max(screenFrame.width() * 0.5, islandRoom), screenFrame.width()));
    // The height is worked out from a copy holding the target screen's frame, since the geometry
    // passed in may carry another one.
    NotchGeometry onScreen = geometry;
    onScreen.screenFrame = screenFrame;
    const double height = IslandSizing::windowHeight(onScreen);
    const double x = rounded(screenFrame.center().x() - width * 0.5);
    const double y = rounded(screenFrame.y() + screenFrame.height() - height);
    return {x, y, width, height};
}

QRectF PanelPlacement::closedFrame(const QRectF &fullFrame, const NotchGeometry &geometry)
{
    const QSizeF pill = IslandSizing::closedGrownSize(geometry);
    // A full width of 960 and a needed width of 301 leave 659 points, an odd number that would put
    // the left edge on a half point; 302 leaves 658, so 329 on each side.
    double width = std::min(std::ceil(pill.width() + 2 * glow), fullFrame.width());
    // as much narrower than the full frame on the left as on the right, in whole points: the
    // island's centre stays on the same screen point
    if (std::fmod(fullFrame.width() - width, 2) != 0)
        width = std::min(width + 1, fullFrame.width());
    const double height = std::min(std::ceil(pill.height() + glow), fullFrame.height());
    return {fullFrame.x() + (fullFrame.width() - width) * 0.5,
            fullFrame.y() + fullFrame.height() - height, width, height};
}

bool PanelPlacement::fitsClosedFrame(const QSizeF &size, const NotchGeometry &geometry)
{
    const QSizeF pill = IslandSizing::closedGrownSize(geometry);
    return size.width() <= pill.width() && size.height() <= pill.height();
}
