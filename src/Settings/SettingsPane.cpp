#include "SettingsPane.h"

#include <array>

namespace {

struct PaneInfo {
    SettingsPane pane;
    const char *name;
    const char *title;
};

constexpr std::array Panes{
    PaneInfo{SettingsPane::Claude, "claude", "Claude"},
    PaneInfo{SettingsPane::General, "general", "General"},
    PaneInfo{SettingsPane::Voice, "voice", "Voice"},
    PaneInfo{SettingsPane::Apps, "apps", "Apps"},
    PaneInfo{SettingsPane::Updates, "updates", "Updates"},
};

} // namespace

namespace SettingsPanes {

QString name(SettingsPane pane)
{
    return QString::fromLatin1(Panes[size_t(pane)].name);
}

std::optional<SettingsPane> fromName(const QString &name)
{
    for (const PaneInfo &info : Panes) {
        if (name == QLatin1String(info.name))
            return info.pane;
    }
    return std::nullopt;
}

QStringList titles()
{
    QStringList out;
    for (const PaneInfo &info : Panes)
        out.append(QString::fromLatin1(info.title));
    return out;
}

} // namespace SettingsPanes
