#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The panes of the settings window, in the order of its tabs.
enum class SettingsPane { Claude, General, Voice, Apps, Updates };

// The control a request for a pane hands the keyboard to: the pane's first, or one the request
// is about (the hot-key notice of the first-run window asks for the recorder of the keys).
enum class SettingsControl { First, HotkeyRecorder };

namespace SettingsPanes {
// Every pane, in the order of the tabs.
QList<SettingsPane> all();
// "claude", "general", … as other parts of the program name a pane.
QString name(SettingsPane pane);
// Exactly one of the names above (case as written, no trimming); anything else is no pane.
std::optional<SettingsPane> fromName(const QString &name);
// The tab's title ("Claude") and the symbol beside it ("sparkles", an icon of resources/icons).
QString title(SettingsPane pane);
QString symbol(SettingsPane pane);
QStringList names();
// The object name of the control in the pane's view; empty for the pane's first.
QString objectName(SettingsControl control);
} // namespace SettingsPanes
