#pragma once

#include <QString>

// The names and defaults of the user's settings, kept in the user defaults (Defaults). The
// settings window writes them as its controls change and every reader reads them again at each
// use, so no change needs a restart. Read and write them through UserSettings, which applies the
// defaults and the type rules below.
namespace SettingsKeys {

// The model of every request (text). Any stored text is used as it stands.
inline const QString Model = QStringLiteral("model");
inline const QString DefaultModel = QStringLiteral("claude-haiku-5-5");

// Offer the model's web search and show source links (Boolean; true unless a Boolean says no).
inline const QString WebSearch = QStringLiteral("webSearch");
constexpr bool DefaultWebSearch = true;

// The language voice input listens for: a locale id ("ru-RU") or "auto".
inline const QString SpeechLocaleId = QStringLiteral("speechLocaleId");
inline const QString DefaultSpeechLocaleId = QStringLiteral("auto");

// The personal agent's switch (Boolean; on while absent).
inline const QString PersonalAgentEnabled = QStringLiteral("brimlet.personalAgent.enabled");
constexpr bool DefaultPersonalAgentEnabled = true;

// The first-run window was seen (Boolean; false while absent).
inline const QString OnboardingCompleted = QStringLiteral("onboarding.completed.v1");
constexpr bool DefaultOnboardingCompleted = false;

// The one global shortcut's name; GlobalHotkey keeps its keys under "hotkey.<name>", Alt+Space by
// default.
inline const QString ToggleIslandHotkey = QStringLiteral("toggleIsland");

} // namespace SettingsKeys
