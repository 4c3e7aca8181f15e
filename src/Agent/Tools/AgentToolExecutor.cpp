/*
 * Turns the drafted proposals into stored tasks and reads calendar entries and the clock for the
 * rest of the agent. Confirming walks a snapshot of the draft, but checks the live draft before
 * each proposal, because arming a reminder suspends the coroutine and the draft can change or be
 * destroyed meanwhile. Each proposal goes through title check, task creation, removal from the
 * draft and then arming, in that order.
 */
#include "AgentToolExecutor.h"

#include "Agent/Dates/CalendarQuery.h"
#include "Agent/Proposals/AgentProposalQuality.h"
#include "Agent/Proposals/ProposalDraftStore.h"
#include "Agent/Reminders/ReminderArming.h"

#include <QPointer>
#include <algorithm>

QCoro::Task<Expected<AgentToolExecutor::ConfirmResult, TaskStoreError>>
AgentToolExecutor::confirmTasks(ProposalDraftStore *draft, TaskStore *store,
                                ReminderArming *reminders)
{
    const QPointer<ProposalDraftStore> guard(draft);
    const QList<TaskProposal> proposals = draft->proposals();
    const QString sourceUtterance = draft->sourceUtterance();
    ConfirmResult result;
    for (const TaskProposal &proposal : proposals) {
        // The draft may have been destroyed during the previous await; the tasks created so far
        // are still returned as a result.
        if (!guard)
            break;
        const QList<TaskProposal> drafted = guard->proposals();
        const bool stillDrafted
            = std::any_of(drafted.cbegin(), drafted.cend(),
                          [&](const TaskProposal &p) { return p.id == proposal.id; });
        if (!stillDrafted)
            continue;
        const std::optional<QString> title = AgentProposalQuality::usableTitle(proposal.title);
        if (!title) {
            result.notSaved.append(proposal.title);
            continue;
        }
        const Expected<AgentTask, TaskStoreError> created = store->createTask(
            proposal.projectId, *title, std::nullopt, proposal.dueAt, proposal.allDay,
            AgentTaskSource::Text, proposal.rawFragment.value_or(sourceUtterance));
        // Proposals handled before this error have already left the draft; this one and the later
        // ones stay for a retry.
        if (!created)
            co_return Unexpected(created.error());
        // taken before anything is awaited, so no other confirmation can see it still drafted
        guard->remove(proposal.id);
        result.taskIds.append(created->id);
        if (!proposal.remind || !proposal.dueAt)
            continue;
        const auto armed
            = co_await reminders->arm(created->id, *proposal.dueAt, proposal.advanceMinutes);
        if (armed)
            ++result.remindersArmed;
    }
    // With three proposals and one refused title, the result holds two ids and one title, and the
    // draft keeps the refused proposal.
    if (guard && result.notSaved.isEmpty())
        guard->clear();
    co_return result;
}

QList<CalendarItem> AgentToolExecutor::listCalendar(const QDateTime &start, const QDateTime &end,
                                                    const TaskStore &store, const QDateTime &now,
                                                    const AgentCalendar &calendar)
{
    return CalendarQuery::items(DateRange {start, end}, store, now, calendar);
}

TimeContextSnapshot AgentToolExecutor::getNow(const QDateTime &now, const AgentCalendar &calendar)
{
    return TimeContextSnapshot::make(now, calendar.timeZone, calendar.locale);
}
