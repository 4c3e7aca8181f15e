/*
 * Reads the primary screen's geometry afresh at each call; without a screen the line is 0.
 */
#include "ScreenCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

double ScreenCoordinates::flipLine()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return 0;
    const QRect g = primary->geometry();
    // QRect::bottom() is one less: a 1080-pixel screen at y 0 gives 1080 here, not 1079.
    return g.y() + g.height();
}
