#pragma once

#include "Platform/Files/SettingsKeys.h"

#include <QString>

// The user's switch for the whole personal agent, read afresh at every use so that turning it
// off or on takes effect with the next utterance.
class PersonalAgentFeature
{
public:
    PersonalAgentFeature() = delete;

    static inline const QString EnabledKey = SettingsKeys::PersonalAgentEnabled;

    // True while the key is absent (a first start) and otherwise the stored Boolean.
    static bool isEnabled();
};
