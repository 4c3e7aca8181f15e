#include "PersonalAgentFeature.h"

#include "Platform/Files/Defaults.h"

bool PersonalAgentFeature::isEnabled()
{
    Defaults &defaults = Defaults::shared();
    const QVariant stored = defaults.value(EnabledKey);
    if (!stored.isValid() || stored.isNull())
        return true;
    return defaults.boolValue(EnabledKey, stored.toBool());
}
