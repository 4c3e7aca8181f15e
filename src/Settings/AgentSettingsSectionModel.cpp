/*
 * Gives a settings switch the personal agent's on/off state, stores the user's choice and signals
 * changes made here or elsewhere.
 */
#include "AgentSettingsSectionModel.h"

#include "Agent/Session/PersonalAgentFeature.h"
#include "Platform/Files/Defaults.h"

AgentSettingsSectionModel::AgentSettingsSectionModel(QObject *parent)
    : QObject(parent)
{
    // the switch follows the setting when something else changes it
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
        if (key == PersonalAgentFeature::EnabledKey)
            Q_EMIT agentEnabledChanged();
    });
}

bool AgentSettingsSectionModel::agentEnabled() const
{
    return PersonalAgentFeature::isEnabled();
}

void AgentSettingsSectionModel::setAgentEnabled(bool enabled)
{
    const bool before = agentEnabled();
    Defaults::shared().setValue(PersonalAgentFeature::EnabledKey, enabled);
    // The state is read back instead of compared with `enabled`, so storing a value that changes
    // nothing emits no signal here.
    if (agentEnabled() != before)
        Q_EMIT agentEnabledChanged();
}
