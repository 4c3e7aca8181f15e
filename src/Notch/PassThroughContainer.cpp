/*
 * Sorts presses and pointer moves by the hit area and isIdle, both set from outside. Hover reports
 * need a tracked rectangle, so pointerMoved does nothing until layout or updateTrackingAreas has
 * built one.
 */
#include "PassThroughContainer.h"

bool PassThroughContainer::containsPoint(const QRectF &r, double margin, const QPointF &p)
{
    const QRectF grown = r.adjusted(-margin, -margin, margin, margin);
    return p.x() >= grown.left() && p.x() < grown.right() && p.y() >= grown.top()
        && p.y() < grown.bottom();
}

PassThroughContainer::HitResult PassThroughContainer::hitTest(const QPointF &point) const
{
    if (!containsPoint(hitArea, clickMargin, point))
        return HitResult::None;
    if (isIdle)
        return HitResult::Container;
    return HitResult::Content;
}

bool PassThroughContainer::mouseDown()
{
    if (!isIdle)
        return true;
    if (onIdleMouseDown)
        onIdleMouseDown();
    return false;
}

void PassThroughContainer::updateTrackingAreas()
{
    // A zero-sized hit area still gives 16 by 16 points here. If the result has no size, the old
    // rectangle stays and the flag is not cleared, so a pending rebuild is tried again at the next
    // layout.
    const QRectF tracked = hitArea.adjusted(-hoverMargin, -hoverMargin, hoverMargin, hoverMargin);
    if (tracked.width() <= 0 || tracked.height() <= 0)
        return;
    tracking = tracked;
    needsRecreateTracking = false;
}

void PassThroughContainer::layout()
{
    if (needsRecreateTracking)
        updateTrackingAreas();
}

void PassThroughContainer::pointerMoved(std::optional<QPointF> point)
{
    if (!tracking)
        return;
    const bool inside = point && containsPoint(*tracking, 0, *point);
    if (inside == m_pointerInside)
        return;
    // Stored before the callback, so a nested move from inside it compares with the new value.
    m_pointerInside = inside;
    if (onHoverChange)
        onHoverChange(inside);
}
