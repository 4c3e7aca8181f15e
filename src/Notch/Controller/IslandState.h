#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The island's screen. `Idle` is the closed pill; an absent optional state means no screen.
namespace IslandStateType {
Q_NAMESPACE
QML_NAMED_ELEMENT(IslandState)

enum class IslandState {
    Idle,
    Listening, // the ask home
    Thinking,
    Answering,
    History,
    Apps,
    MiniApp,
    Tasks,
    Calendar,
    Proposals,
};
Q_ENUM_NS(IslandState)

} // namespace IslandStateType

using IslandState = IslandStateType::IslandState;

// The ask's screens: the ask home, thinking and the answer.
constexpr bool isAskScreen(IslandState screen)
{
    return screen == IslandState::Listening || screen == IslandState::Thinking
        || screen == IslandState::Answering;
}

// The screens of the island's other features (the history, the apps and an open app, the tasks,
// the calendar, the proposals): every open screen but the ask's.
constexpr bool isFeatureScreen(IslandState screen)
{
    return screen != IslandState::Idle && !isAskScreen(screen);
}
