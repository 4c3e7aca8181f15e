#include "DesktopStyle.h"

#include "Platform/Process/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLibraryInfo>

namespace DesktopStyle {

namespace {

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
        qCWarning(lcApp,
                  "Brimlet: the Qt Quick Controls library did not load (%s); the settings "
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

} // namespace DesktopStyle
