/*
 * Answers whether the agent is on by asking UserSettings each time.
 */
#include "PersonalAgentFeature.h"

#include "Platform/Files/UserSettings.h"

bool PersonalAgentFeature::isEnabled()
{
    return UserSettings::personalAgentEnabled();
}
