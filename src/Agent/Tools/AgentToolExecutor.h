#pragma once

#include "Agent/Dates/AgentCalendar.h"
#include "Agent/Dates/CalendarItem.h"
#include "Agent/Dates/TimeContextSnapshot.h"
#include "Agent/Records/Expected.h"
#include "Agent/Records/TaskStore.h"

#include <QCoroTask>
#include <QList>
#include <QUuid>

class ProposalDraftStore;
class ReminderArming;

// The store-side actions more than one part of the agent needs: confirming the proposal draft
// into tasks, listing a date range as calendar entries, and reading the clock.
class AgentToolExecutor
{
public:
    AgentToolExecutor() = delete;

    struct ConfirmResult
    {
        QList<QUuid> taskIds; // the created tasks, in draft order
        int remindersArmed = 0;
        // The titles of the proposals that stay in the draft because their title is not usable
        // (an edited title the quality rules refuse), in draft order.
        QStringList notSaved;
    };

    // Creates one task (source text) per proposal with a usable title and arms the reminders
    // asked for; a reminder that cannot be armed is skipped. Each proposal leaves the draft as
    // soon as its task exists, so a confirmation that fails half-way (the store's error is
    // returned) and is retried, or a second confirmation running meanwhile, never creates a task
    // twice; a proposal already gone from the draft is not created. A proposal without a usable
    // title is never dropped silently: it stays in the draft and is named in `notSaved`. The
    // draft is emptied at the end when nothing stayed.
    static QCoro::Task<Expected<ConfirmResult, TaskStoreError>>
    confirmTasks(ProposalDraftStore *draft, TaskStore *store, ReminderArming *reminders);

    // The entries of [start, end) with `now` for the overdue flags.
    static QList<CalendarItem> listCalendar(const QDateTime &start, const QDateTime &end,
                                            const TaskStore &store, const QDateTime &now,
                                            const AgentCalendar &calendar);

    // The clock reading that the system prompt and get_now show.
    static TimeContextSnapshot getNow(const QDateTime &now, const AgentCalendar &calendar);
};
