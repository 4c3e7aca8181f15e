/*
 * Works out a pill centred across the item's width in a static function free of item state, and
 * paints it as translucent white over the item's own size.
 */
#include "IslandThinScroller.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr double knobInset = 2;
constexpr double maxPillWidth = 3;
constexpr double pillOpacity = 0.45;
} // namespace

std::optional<QRectF> IslandThinScroller::pillRect(const QRectF &knob)
{
    if (knob.height() <= 1 || knob.width() <= 1)
        return std::nullopt;
    // A knob 8 wide and 40 high leaves 4 by 36; the width is capped to 3, giving a pill at x 2.5,
    // y 2.
    const QRectF inset = knob.adjusted(knobInset, knobInset, -knobInset, -knobInset);
    const double w = std::min(inset.width(), maxPillWidth);
    return QRectF(knob.center().x() - w / 2, inset.top(), w, inset.height());
}

IslandThinScroller::IslandThinScroller(QQuickItem *parent)
    : IslandCanvasItem(parent)
{
    setAntialiasing(true);
    setImplicitWidth(barWidth);
}

void IslandThinScroller::paint(QPainter *painter)
{
    const auto pill = pillRect(QRectF(0, 0, width(), height()));
    if (!pill)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgbF(1, 1, 1, float(pillOpacity)));
    // Half the width as radius makes the ends half circles.
    const double r = pill->width() / 2;
    painter->drawRoundedRect(*pill, r, r);
}
