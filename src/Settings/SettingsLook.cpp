/*
 * Derives a caption size and three colours from the application's font and palette. The static
 * functions compute from the font or palette they are given; the members without arguments apply
 * them to the application's current ones at each read, so nothing is cached. An event filter on
 * the application object turns font and palette changes into the signals that make the view read
 * again.
 */
#include "SettingsLook.h"

#include "Platform/Desktop/ColorContrast.h"
#include "Platform/Desktop/DesktopPalette.h"

#include <QEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <cmath>

namespace {
constexpr double SmallestCaptionPoints = 7;
// the reds the messages start from, a deep one for light windows and a soft one for dark ones
const QColor LightWindowRed(0xc6, 0x28, 0x28);
const QColor DarkWindowRed(0xff, 0x8a, 0x80);

QColor startingRed(const QPalette &palette)
{
    return DesktopPalette::isDark(palette) ? DarkWindowRed : LightWindowRed;
}
} // namespace

SettingsLook::SettingsLook(QObject *parent)
    : QObject(parent)
{
    // The filter needs the application object, so it must exist before this one is made.
    qApp->installEventFilter(this);
}

double SettingsLook::captionPointSize(const QFont &base)
{
    // a font given in pixels counts at the usual 96 dpi
    const double points
        = base.pointSizeF() > 0 ? base.pointSizeF() : QFontInfo(base).pixelSize() * 72.0 / 96.0;
    return std::max(SmallestCaptionPoints, std::round(points * CaptionScale * 2) / 2);
}

double SettingsLook::captionPointSize() const
{
    return captionPointSize(QGuiApplication::font());
}

QColor SettingsLook::errorColor(const QPalette &palette)
{
    return ColorContrast::readable(startingRed(palette), palette.color(QPalette::Window));
}

QColor SettingsLook::destructiveColor(const QPalette &palette)
{
    // A button may be drawn in more than one shade, so the red is matched against the list of
    // faces, not against the window colour as in errorColor().
    return ColorContrast::readable(startingRed(palette),
                                   DesktopPalette::buttonFaces(palette.color(QPalette::Button)));
}

QColor SettingsLook::focusColor(const QPalette &palette)
{
    // on the window, around a control, or inside one (the tabs)
    return ColorContrast::readable(
        palette.color(QPalette::Highlight),
        QList<QColor> {palette.color(QPalette::Window), palette.color(QPalette::Base)}
            + DesktopPalette::buttonFaces(palette.color(QPalette::Button)),
        ColorContrast::MarkMinimum);
}

QString SettingsLook::errorColorName() const
{
    return errorColor(QGuiApplication::palette()).name();
}

QString SettingsLook::destructiveColorName() const
{
    return destructiveColor(QGuiApplication::palette()).name();
}

QString SettingsLook::focusColorName() const
{
    return focusColor(QGuiApplication::palette()).name();
}

bool SettingsLook::eventFilter(QObject *watched, QEvent *event)
{
    // Windows get palette events of their own; counting just the application's avoids a repeated
    // signal for one change.
    if (watched != qApp)
        return false;
    if (event->type() == QEvent::ApplicationFontChange)
        Q_EMIT fontsChanged();
    else if (event->type() == QEvent::ApplicationPaletteChange)
        Q_EMIT paletteChanged();
    // False lets the event go on to the application, which still has to handle it.
    return false;
}
