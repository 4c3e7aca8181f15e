#include "SettingsLook.h"

#include <QEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <cmath>

namespace {
constexpr double SmallestCaptionPoints = 7;
constexpr double DarkLightness = 0.5;
} // namespace

SettingsLook::SettingsLook(QObject *parent)
    : QObject(parent)
{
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
    return palette.color(QPalette::Window).lightnessF() < DarkLightness ? QColor(0xff, 0x8a, 0x80)
                                                                        : QColor(0xc6, 0x28, 0x28);
}

QString SettingsLook::errorColorName() const
{
    return errorColor(QGuiApplication::palette()).name();
}

bool SettingsLook::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != qApp)
        return false;
    if (event->type() == QEvent::ApplicationFontChange)
        Q_EMIT fontsChanged();
    else if (event->type() == QEvent::ApplicationPaletteChange)
        Q_EMIT paletteChanged();
    return false;
}
