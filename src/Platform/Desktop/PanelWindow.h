#pragma once

#include <QPointF>
#include <QRectF>

// The island's window as its controller drives it. Rectangles and points are in the island's
// coordinates (origin at the bottom left of the primary screen, y up); the implementation
// converts at the window system's boundary. Tests drive the controller with a fake.
class PanelWindow
{
public:
    virtual ~PanelWindow() = default;

    virtual QRectF frame() const = 0;
    // Placed at once, never animated.
    virtual void setFrame(const QRectF &frame) = 0;

    virtual double alpha() const = 0;
    virtual void setAlpha(double alpha) = 0;

    // Shown and raised without taking the keyboard.
    virtual void orderFront() = 0;

    // The panel may take the keyboard (drops the "does not accept focus" hint).
    virtual bool allowsKey() const = 0;
    virtual void setAllowsKey(bool allows) = 0;
    virtual bool isKey() const = 0;
    // Takes the keyboard and raises the panel.
    virtual void makeKeyAndOrderFront() = 0;
    // Clears the focused control and gives up the keyboard.
    virtual void resignKey() = 0;
    // A control inside the panel has the keyboard although the panel itself is not key (the
    // application is active): clear it.
    virtual void clearFocusedControl() = 0;

    // Mouse events fall through to the windows below.
    virtual bool ignoresMouseEvents() const = 0;
    virtual void setIgnoresMouseEvents(bool ignores) = 0;
    // The part of the panel that receives the mouse while it takes mouse events, in the panel's
    // own coordinates (origin bottom left).
    virtual void setMouseRegion(const QRectF &region) = 0;
    // Whether the window system holds the mouse to that region (an input shape): clicks beside
    // it reach the windows below although the panel takes mouse events.
    virtual bool limitsMouseToRegion() const = 0;

    // The pointer's position on the desktop.
    virtual QPointF pointerPosition() const = 0;
};
