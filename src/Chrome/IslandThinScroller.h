#pragma once

#include "Chrome/Drawing/IslandCanvasItem.h"
#include <QtQml/qqmlregistration.h>
#include <optional>

// The knob of the island's thin overlay scroll bar: a white pill at most 3 points wide, inset
// 2 points inside the knob's rectangle, no track.
class IslandThinScroller : public IslandCanvasItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    // the bar's width, whatever the control size
    static constexpr double barWidth = 8;
    // the pill drawn for a knob rectangle; nothing for a knob 1 point thin or less
    static std::optional<QRectF> pillRect(const QRectF &knob);

    explicit IslandThinScroller(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
};
