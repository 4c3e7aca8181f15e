#pragma once

#include <QString>
#include <QStringList>

// The look of the program's own windows (settings, the first-run window): ordinary desktop
// windows drawn by a Qt Quick Controls style in the application's palette (DesktopPalette).
namespace DesktopStyle {

// Sets the Qt Quick Controls style: the one the user's environment names (QT_QUICK_CONTROLS_STYLE,
// as Plasma sets it to its own) when it is installed for this Qt, else Fusion, which draws with
// the application's palette. Call it before anything loads Qt Quick Controls: the program does not
// link them, so that its start (the closed island needs none) does not wait for them to load; this
// loads them. Later calls do nothing; whether the style could be set.
bool apply();

// The style for `requested` (empty: none asked for): the requested one when its module is under
// one of `importPaths`, else Fusion (a requested style that is not there is logged).
QString chooseStyle(const QString &requested, const QStringList &importPaths);
// Where Qt looks for QML modules: QML_IMPORT_PATH, QML2_IMPORT_PATH and Qt's own folder.
QStringList importPaths();

} // namespace DesktopStyle
