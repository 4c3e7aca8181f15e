#pragma once

#include "Agent/Dates/AgentCalendar.h"

#include <QDateTime>
#include <optional>

class FactStore;
class ProposalDraftStore;
class ReminderArming;
class TaskStore;

// What the agent's tools work on: the proposal draft, the task and fact stores, the reminder
// scheduler, and the user's calendar. The program passes its shared instances, which live as long
// as it runs; tests pass their own. The time is Clock::shared()'s.
struct AgentToolContext
{
    ProposalDraftStore *draft = nullptr;
    TaskStore *store = nullptr;
    FactStore *facts = nullptr;
    ReminderArming *reminders = nullptr;
    // Fixed by tests; otherwise the user's current calendar, read at each use.
    std::optional<AgentCalendar> fixedCalendar;

    AgentCalendar calendar() const;
    QDateTime now() const;
};
