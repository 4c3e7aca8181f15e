/*
 * Builds the three task models over one shared store and turns their callbacks into signals for
 * the island. Changes in the tasks, the calendar or the proposals meet in announceContentChange(),
 * which merges a burst into one queued contentChanged(). The home list is tracked apart, through a
 * remembered count.
 */
#include "AgentIslands.h"

#include "Agent/Proposals/ProposalDraftStore.h"
#include "Agent/Views/CalendarIslandModel.h"
#include "Agent/Views/HomeUpcomingModel.h"
#include "Agent/Views/TasksIslandModel.h"
#include "Platform/Files/JsonCoding.h"

#include <QPointer>

// The initialiser list reads the first count from the home model, so m_homeTodayCount must stay
// declared after m_homeUpcoming.
AgentIslands::AgentIslands(const AgentIslandServices &services, QObject *parent)
    : QObject(parent)
    , m_tasks(services.tasks)
    , m_proposals(services.proposals)
    , m_tasksModel(std::make_unique<TasksIslandModel>(&services.tasks, &services.reminders,
                                                      &services.notificationAccess))
    , m_calendarModel(std::make_unique<CalendarIslandModel>(&services.tasks))
    , m_homeUpcoming(std::make_unique<HomeUpcomingModel>(&services.tasks))
    , m_homeTodayCount(m_homeUpcoming->count())
{
    // A reload of the tasks island brings the calendar along; either one changes the sizes. Both
    // run inside a model's own reload, so the island hears of it once that has finished.
    m_tasksModel->onStoreChanged = [this] {
        // If this reload also fires the calendar's own callback, the pending flag still keeps it
        // to one announcement.
        m_calendarModel->reload();
        announceContentChange();
    };
    m_calendarModel->onStoreChanged = [this] { announceContentChange(); };
    m_calendarModel->onOpenTasks = [this] { Q_EMIT openTasksRequested(); };
    m_calendarModel->onFocusTask = [this](const QUuid &taskId) {
        Q_EMIT focusTaskRequested(JsonCoding::uuidString(taskId));
    };
    // Rows can change while their number stays the same, for example when one task replaces
    // another; only a different count is passed on.
    connect(m_homeUpcoming.get(), &HomeUpcomingModel::rowsChanged, this, [this] {
        if (m_homeUpcoming->count() == m_homeTodayCount)
            return;
        m_homeTodayCount = m_homeUpcoming->count();
        Q_EMIT homeTodayCountChanged();
    });
    connect(&m_proposals, &ProposalDraftStore::proposalsChanged, this,
            &AgentIslands::announceContentChange);
}

AgentIslands::~AgentIslands() = default;

void AgentIslands::announceContentChange()
{
    if (m_contentChangePending)
        return;
    m_contentChangePending = true;
    // Queued, so listeners run from the event loop rather than inside the model's reload. With
    // this object as context, the call is dropped if it is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Lowered before the signal, so a change made by a listener queues a further
            // announcement instead of being lost.
            m_contentChangePending = false;
            Q_EMIT contentChanged();
        },
        Qt::QueuedConnection);
}

int AgentIslands::taskCount() const
{
    return int(m_tasksModel->listedCount());
}

IslandSizing::CalendarScope AgentIslands::calendarScope() const
{
    switch (m_calendarModel->scope()) {
    case CalendarIslandModel::Scope::Day:
        return IslandSizing::CalendarScope::Day;
    case CalendarIslandModel::Scope::Week:
        return IslandSizing::CalendarScope::Week;
    case CalendarIslandModel::Scope::Month:
        return IslandSizing::CalendarScope::Month;
    }
    // Reached only for a value outside the enumerators; the switch has no default, so compilers
    // can warn when a new scope is not handled.
    return IslandSizing::CalendarScope::Day;
}

int AgentIslands::calendarDayItemCount() const
{
    // Three items on the day and two overdue ones give 5.
    return int(m_calendarModel->dayItems().size() + m_calendarModel->overdueItems().size());
}

int AgentIslands::homeTodayCount() const
{
    return m_homeTodayCount;
}

int AgentIslands::proposalCount() const
{
    return int(m_proposals.proposals().size());
}

void AgentIslands::reload()
{
    reloadTasks(); // the calendar follows
}

void AgentIslands::reloadTasks()
{
    m_tasksModel->reload();
}

void AgentIslands::reloadCalendar()
{
    m_calendarModel->reload();
}

void AgentIslands::focusTask(const QString &taskId)
{
    // Text that does not parse as an id leaves the tasks model untouched.
    if (const std::optional<QUuid> id = JsonCoding::parseUuid(taskId))
        m_tasksModel->focus(*id);
}

void AgentIslands::discardProposals()
{
    m_proposals.clear();
}
