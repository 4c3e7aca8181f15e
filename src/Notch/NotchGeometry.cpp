/*
 * Picks a screen, primary first, and derives the notch's frame and height from it; a null screen
 * yields the defaults with an empty frame.
 */
#include "NotchGeometry.h"

#include <QGuiApplication>
#include <QScreen>

QScreen *NotchGeometry::preferredScreen()
{
    if (QScreen *primary = QGuiApplication::primaryScreen())
        return primary;
    const auto screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

NotchGeometry NotchGeometry::resolve(QScreen *screen)
{
    NotchGeometry geometry;
    if (!screen)
        return geometry;
    geometry.screenFrame = screen->geometry();
    const int strut = screen->availableGeometry().top() - screen->geometry().top();
    // A top strut of 32 gives 32; with nothing reserved the strut is 0 and the height stays 24.
    geometry.height = std::max(double(strut), 24.0);
    return geometry;
}
