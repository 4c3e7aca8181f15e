#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWindow;

// The program's own windows (settings, first run) have one size their pages are laid out for.
// On a screen too small for it (a laptop at twice the scale offers 683 × 384 points) a window
// takes what the screen offers and its pages scroll; where it fits it keeps its size.
namespace WindowFit {

// The frame a window manager draws around a window, until the window knows its own: a title bar.
inline constexpr QMargins EstimatedFrame {1, 30, 1, 1};

// Where a window of `normal` size goes on a screen whose free area is `available`: as large as
// `normal` and the area less the frame allow, centred, its frame inside the area.
QRect fit(const QSize &normal, const QRect &available, const QMargins &frame);

// Sizes and places `window` (a fixed size: its minimum and maximum follow) on its screen, or the
// primary one.
void apply(QWindow *window, const QSize &normal);

} // namespace WindowFit
