#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The panes of the settings window, in the order of its tabs.
enum class SettingsPane { Claude, General, Voice, Apps, Updates };

namespace SettingsPanes {
// "claude", "general", … as other parts of the program name a pane.
QString name(SettingsPane pane);
std::optional<SettingsPane> fromName(const QString &name);
QStringList titles();
} // namespace SettingsPanes
