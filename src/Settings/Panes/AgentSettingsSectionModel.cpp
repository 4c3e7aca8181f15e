/*
 * Backs the settings switch for the personal agent: reads and stores the flag through UserSettings
 * and passes on changes to its key made elsewhere.
 */
#include "AgentSettingsSectionModel.h"

#include "Platform/Files/Defaults.h"
#include "Platform/Files/UserSettings.h"

AgentSettingsSectionModel::AgentSettingsSectionModel(QObject *parent)
    : QObject(parent)
{
    // the switch follows the setting when something else changes it
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
        if (key == SettingsKeys::PersonalAgentEnabled)
            Q_EMIT agentEnabledChanged();
    });
}

bool AgentSettingsSectionModel::agentEnabled() const
{
    return UserSettings::personalAgentEnabled();
}

void AgentSettingsSectionModel::setAgentEnabled(bool enabled)
{
    // Taken before the write, so that the signal below depends on the effective state and not on
    // whether something was stored.
    const bool before = agentEnabled();
    UserSettings::setPersonalAgentEnabled(enabled);
    if (agentEnabled() != before)
        Q_EMIT agentEnabledChanged();
}
