#pragma once

#include <QPalette>
#include <QString>
#include <QStringList>

class DesktopColorScheme;

// The look of the program's own windows (settings, the first-run window): ordinary desktop
// windows in the desktop's palette, light or dark.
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

// Follows the desktop's dark or light preference: while it asks for dark and the palette the
// platform gave is light (no platform theme does it for us), the application takes darkPalette();
// otherwise the platform's own palette stands.
void followColorScheme(DesktopColorScheme *scheme);

// A dark palette in the manner of Fusion's light one.
QPalette darkPalette();
// Whether a palette reads as dark (its window colour is).
bool isDark(const QPalette &palette);

} // namespace DesktopStyle
