#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Whether a launch has a display to show windows on, told before the GUI is started: Qt ends a
// program whose window system cannot be reached (an abort, with nothing said to the user), so a
// launch without one answers what it can without the GUI and says why it cannot do the rest.
namespace DisplayAvailability {

// Why no window can be shown, from the platform the command line (-platform) or QT_QPA_PLATFORM
// names and the display variables; empty when a display can be tried. Only what is certain
// counts as missing: X11 named as the only platform without DISPLAY, or Qt's own choice with
// neither DISPLAY nor WAYLAND_DISPLAY set. Platforms that need no display (offscreen, vnc, …)
// are never missing one.
QString missingDisplay(const QStringList &arguments, const QProcessEnvironment &environment);
QString missingDisplay(const QStringList &arguments);

} // namespace DisplayAvailability
