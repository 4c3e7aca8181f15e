#pragma once

#include <QPolygonF>
#include <QRect>
#include <optional>

class QWindow;

// Window-system properties of the island's panel that Qt does not set itself.
namespace PanelWindowHints {

// On every desktop, above other windows, kept off the taskbar and the pager (X11 EWMH states).
// Call before the first show and again after mapping (a mapped window changes state through the
// window manager).
void applyPanelStates(QWindow *window);

// The regions below are in the window's coordinates (top-left origin, in the points Qt lays out
// in); the window system is given them in its pixels, at the window's scale.

// The input shape: only `region` receives the mouse, the drawing is not clipped. An empty region
// lets every mouse event fall through.
void setInputRegion(QWindow *window, const QRect &region);

// Which part of the window is drawn at all: the inside of `outline` (the X11 bounding shape; an
// empty outline draws nothing). Only needed where no compositing manager runs and transparent
// pixels would show black.
void setVisibleRegion(QWindow *window, const QPolygonF &outline);

// The window system takes input shapes (X11). Where it does, mouse pass-through is an empty
// input shape: Qt's WindowTransparentForInput would also drop the window's key events for good.
bool supportsInputShape();

// A compositing manager runs (transparent windows blend with what lies below).
bool hasCompositor();

// Draws the window with the screen's own colormap when it uses the screen's own visual. Without a
// compositing manager an X server paints the parts of a shaped window's rectangle outside its
// shape black when the window has a private colormap, as Qt gives every window; with the shared
// one they show what lies below. Call after the window is created.
void useScreenColormap(QWindow *window);

} // namespace PanelWindowHints
