/*
 * Typed getters and setters over the shared Defaults store, with nothing cached here, so a getter
 * sees the value stored at that moment. The getters differ in how they treat a value of another
 * type: text and web search fall back to the default, while the personal agent switch converts it.
 */
#include "UserSettings.h"

#include "Defaults.h"

namespace UserSettings {

namespace {

QString storedText(const QString &key, const QString &fallback)
{
    const QVariant stored = Defaults::shared().value(key);
    // The type is checked first because toString would turn a stored number 5 into the text "5";
    // here it gives the fallback.
    return stored.typeId() == QMetaType::QString ? stored.toString() : fallback;
}

} // namespace

QString model()
{
    return storedText(SettingsKeys::Model, SettingsKeys::DefaultModel);
}

void setModel(const QString &id)
{
    Defaults::shared().setValue(SettingsKeys::Model, id);
}

bool webSearch()
{
    const QVariant stored = Defaults::shared().value(SettingsKeys::WebSearch);
    return stored.typeId() == QMetaType::Bool ? stored.toBool() : SettingsKeys::DefaultWebSearch;
}

void setWebSearch(bool on)
{
    Defaults::shared().setValue(SettingsKeys::WebSearch, on);
}

QString speechLocaleId()
{
    return storedText(SettingsKeys::SpeechLocaleId, SettingsKeys::DefaultSpeechLocaleId);
}

void setSpeechLocaleId(const QString &id)
{
    Defaults::shared().setValue(SettingsKeys::SpeechLocaleId, id);
}

bool personalAgentEnabled()
{
    Defaults &defaults = Defaults::shared();
    const QVariant stored = defaults.value(SettingsKeys::PersonalAgentEnabled);
    // Absence is settled before the conversion below: toBool on an invalid variant gives false,
    // which would turn off a switch that is on by default.
    if (!stored.isValid() || stored.isNull())
        return SettingsKeys::DefaultPersonalAgentEnabled;
    // a hand-edited "false" or 0 means off
    return defaults.boolValue(SettingsKeys::PersonalAgentEnabled, stored.toBool());
}

void setPersonalAgentEnabled(bool on)
{
    Defaults::shared().setValue(SettingsKeys::PersonalAgentEnabled, on);
}

bool onboardingCompleted()
{
    return Defaults::shared().boolValue(SettingsKeys::OnboardingCompleted,
                                        SettingsKeys::DefaultOnboardingCompleted);
}

void setOnboardingCompleted(bool completed)
{
    Defaults::shared().setValue(SettingsKeys::OnboardingCompleted, completed);
}

} // namespace UserSettings
