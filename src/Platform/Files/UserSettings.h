#pragma once

#include "SettingsKeys.h"

#include <QString>

// The user's settings with their types and defaults, read from the shared user defaults at each
// call (so a change made in the settings window applies to the next use) and written at once.
// A stored value of the wrong type reads as the default, except where a rule below says more.
namespace UserSettings {

// The stored text, even an empty one; the default when nothing or no text is stored.
QString model();
void setModel(const QString &id);

// False only when a Boolean false is stored.
bool webSearch();
void setWebSearch(bool on);

// The stored text as it stands (the speech locale trims and normalises it); the default when
// nothing or no text is stored.
QString speechLocaleId();
void setSpeechLocaleId(const QString &id);

// True while absent; a stored number or text counts as a Boolean (0 and "false" are off).
bool personalAgentEnabled();
void setPersonalAgentEnabled(bool on);

bool onboardingCompleted();
void setOnboardingCompleted(bool completed);

} // namespace UserSettings
