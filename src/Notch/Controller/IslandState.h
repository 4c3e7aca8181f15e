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
