#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>

// The island's part of the panel. The panel is far larger than the island; only the hit area at
// its top centre belongs to the island. The container refuses presses outside the hit area (with
// a 2-point margin), turns a press on the closed pill into a request to open, and reports the
// pointer entering or leaving the hit area enlarged by 8 points. Coordinates are the panel's
// own, origin at the bottom left.
class PassThroughContainer
{
public:
    enum class HitResult {
        None, // no view of the island takes the press
        Container, // the closed pill: the container takes it as an open request
        Content, // the island's views handle it
    };

    static constexpr double clickMargin = 2;
    static constexpr double outsideClickMargin = 6;
    static constexpr double hoverMargin = 8;

    // inside `r` grown by `margin` on every side, the right and top edges excluded
    static bool containsPoint(const QRectF &r, double margin, const QPointF &p);

    QRectF hitArea;
    bool isIdle = true;
    std::function<void()> onIdleMouseDown;
    std::function<void(bool)> onHoverChange;
    std::optional<QRectF> tracking;
    bool needsRecreateTracking = true;

    HitResult hitTest(const QPointF &point) const;
    // A press the hit test gave to the container or its content. Returns whether it goes on to
    // the island's views (false: it was the closed pill's open request).
    bool mouseDown();
    // Rebuilds the tracked rectangle over the hit area enlarged by 8 points.
    void updateTrackingAreas();
    void layout();
    // The pointer moved (nullopt: it left the panel). Crossing the tracked rectangle's edge
    // reports whether the pointer's current position is inside it.
    void pointerMoved(std::optional<QPointF> point);

private:
    bool m_pointerInside = false;
};
