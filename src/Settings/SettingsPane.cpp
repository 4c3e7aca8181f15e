/*
 * Keeps the fixed facts about each pane in one table and answers lookups from it. Going from a
 * pane to its texts indexes the table by the enum's value, while going from a name to a pane
 * searches it row by row. The lists of panes and names follow the table's order.
 */
#include "SettingsPane.h"

#include <array>

namespace {

struct PaneInfo
{
    SettingsPane pane;
    const char *name;
    const char *title;
    const char *symbol;
};

// Rows must stand in the order of the enum: Voice has the value 2 and so reads the third row. A
// pane added to the enum without a row would index past the end.
constexpr std::array Panes {
    PaneInfo {SettingsPane::Claude, "claude", "Claude", "sparkles"},
    PaneInfo {SettingsPane::General, "general", "General", "gearshape"},
    PaneInfo {SettingsPane::Voice, "voice", "Voice", "waveform"},
    PaneInfo {SettingsPane::Apps, "apps", "Apps", "square.grid.2x2"},
    PaneInfo {SettingsPane::Updates, "updates", "Updates", "arrow.triangle.2.circlepath"},
};

} // namespace

namespace SettingsPanes {

QList<SettingsPane> all()
{
    QList<SettingsPane> out;
    for (const PaneInfo &info : Panes)
        out.append(info.pane);
    return out;
}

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

QString title(SettingsPane pane)
{
    return QString::fromLatin1(Panes[size_t(pane)].title);
}

QString symbol(SettingsPane pane)
{
    return QString::fromLatin1(Panes[size_t(pane)].symbol);
}

QString objectName(SettingsControl control)
{
    switch (control) {
    case SettingsControl::First:
        // Falls through to the empty name below, which stands for no particular control.
        break;
    case SettingsControl::HotkeyRecorder:
        return QStringLiteral("hotkeyRecordButton");
    }
    return {};
}

QStringList names()
{
    QStringList out;
    for (const PaneInfo &info : Panes)
        out.append(QString::fromLatin1(info.name));
    return out;
}

} // namespace SettingsPanes
