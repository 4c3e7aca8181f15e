#include "DesktopStyle.h"

#include "Platform/Desktop/DesktopColorScheme.h"
#include "Platform/Process/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibrary>
#include <QLibraryInfo>

namespace DesktopStyle {

namespace {

constexpr double DarkLightness = 0.5;
const QString Fallback = QStringLiteral("Fusion");

// QQuickStyle::setStyle(const QString &), looked up by its exported name: the program does not
// link the controls library (see apply()). Qt keeps its exported names within a major version.
constexpr const char *SetStyleSymbol = "_ZN11QQuickStyle8setStyleERK7QString";
using SetStyle = void (*)(const QString &);

// A style is a QML module: one of Qt's own ("Material" in QtQuick/Controls/Material) or one named
// by its URI ("org.kde.desktop" in org/kde/desktop).
bool isInstalled(const QString &style, const QStringList &importPaths)
{
    const QString uriPath = QString(style).replace(QLatin1Char('.'), QLatin1Char('/'));
    for (const QString &root : importPaths) {
        const QDir dir(root);
        for (const QString &module : {QStringLiteral("QtQuick/Controls/") + uriPath, uriPath}) {
            if (QFileInfo::exists(dir.filePath(module + QStringLiteral("/qmldir"))))
                return true;
        }
    }
    return false;
}

bool loadAndSetStyle()
{
    const QString style
        = chooseStyle(qEnvironmentVariable("QT_QUICK_CONTROLS_STYLE"), importPaths());
    // the controls library of the Qt the program runs on, beside its other libraries
    QLibrary controls(QDir(QLibraryInfo::path(QLibraryInfo::LibrariesPath))
                          .filePath(QStringLiteral("Qt%1QuickControls2").arg(QT_VERSION_MAJOR)),
                      QT_VERSION_MAJOR);
    const auto setStyle = reinterpret_cast<SetStyle>(controls.resolve(SetStyleSymbol));
    if (!setStyle) {
        qCWarning(lcApp, "Brimlet: the Qt Quick Controls library did not load (%s); the settings "
                         "and first-run windows keep Qt's default look.",
                  qPrintable(controls.errorString()));
        return false;
    }
    // Set outright, even to the style the environment names: a style is otherwise only chosen
    // when the first file importing QtQuick.Controls loads, and a file that imported a style by
    // name (the island's files import QtQuick.Controls.Basic) before that would have made its
    // style everyone's. Setting it also keeps Qt from loading a style the environment names but
    // that is not there, which would fail every window made of controls.
    setStyle(style);
    return true;
}

} // namespace

bool apply()
{
    static const bool applied = loadAndSetStyle();
    return applied;
}

QString chooseStyle(const QString &requested, const QStringList &importPaths)
{
    const QString style = requested.trimmed();
    if (style.isEmpty())
        return Fallback;
    if (isInstalled(style, importPaths))
        return style;
    qCWarning(lcApp,
              "Brimlet: the controls style \"%s\" (QT_QUICK_CONTROLS_STYLE) is not "
              "installed for Qt %d; the program's windows use %s.",
              qPrintable(style), QT_VERSION_MAJOR, qPrintable(Fallback));
    return Fallback;
}

QStringList importPaths()
{
    QStringList paths;
    for (const char *variable : {"QML_IMPORT_PATH", "QML2_IMPORT_PATH"})
        paths += qEnvironmentVariable(variable).split(QDir::listSeparator(), Qt::SkipEmptyParts);
    paths.append(QLibraryInfo::path(QLibraryInfo::QmlImportsPath));
    return paths;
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
