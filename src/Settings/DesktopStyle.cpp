#include "DesktopStyle.h"

#include "Platform/Desktop/DesktopColorScheme.h"

#include <QGuiApplication>
#include <QQuickStyle>

namespace DesktopStyle {

namespace {
constexpr double DarkLightness = 0.5;
}

void apply()
{
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
}

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() < DarkLightness;
}

QPalette darkPalette()
{
    const QColor window(0x2d, 0x2d, 0x30);
    const QColor text(0xec, 0xec, 0xee);
    const QColor disabledText(0x80, 0x80, 0x86);
    QPalette palette(window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x1f, 0x1f, 0x22));
    palette.setColor(QPalette::AlternateBase, QColor(0x27, 0x27, 0x2a));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3e));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Light, QColor(0x4c, 0x4c, 0x52));
    palette.setColor(QPalette::Midlight, QColor(0x42, 0x42, 0x47));
    palette.setColor(QPalette::Mid, QColor(0x2a, 0x2a, 0x2d));
    palette.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1a));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x78, 0xae, 0xf5));
    palette.setColor(QPalette::LinkVisited, QColor(0xb0, 0x8c, 0xf0));
    palette.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3e));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0xa0));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x55, 0x55, 0x5a));
    return palette;
}

void followColorScheme(DesktopColorScheme *scheme)
{
    // The palette the platform gave, before we changed anything; it is set back only after we
    // replaced it, so a platform theme's own palette keeps following the desktop.
    static const QPalette platformPalette = QGuiApplication::palette();
    static bool replaced = false;
    const auto update = [scheme] {
        const bool wantsDark = scheme->scheme() == DesktopColorScheme::Scheme::Dark;
        if (wantsDark && !isDark(platformPalette)) {
            QGuiApplication::setPalette(darkPalette());
            replaced = true;
        } else if (replaced) {
            QGuiApplication::setPalette(platformPalette);
            replaced = false;
        }
    };
    QObject::connect(scheme, &DesktopColorScheme::schemeChanged, scheme, update);
    update();
}

} // namespace DesktopStyle
