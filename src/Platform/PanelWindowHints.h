#pragma once

#include <QRect>

class QWindow;

// Window-system properties of the island's panel that Qt does not set itself.
namespace PanelWindowHints {

// On every desktop, above other windows, kept off the taskbar and the pager (X11 EWMH states).
// Call before the first show and again after mapping (a mapped window changes state through the
// window manager).
void applyPanelStates(QWindow *window);

// The input shape: only `region` (window coordinates, top-left origin) receives the mouse, the
// drawing is not clipped. An empty region lets every mouse event fall through.
void setInputRegion(QWindow *window, const QRect &region);

} // namespace PanelWindowHints
