/*
 * Turns the store's tasks and reminders into calendar entries and computes the ranges they are
 * asked for in. Ranges are worked out on local dates and only then turned into moments, so a
 * change of clock cannot shift a boundary. The list methods index reminders by task to fill in the
 * armed flag, compare due dates with the start of the local day, and give each kind of list its
 * own id prefix. Two of them sort by time, while homeToday() keeps store order and stops at its
 * limit.
 */
#include "CalendarQuery.h"

#include "Agent/Dates/LocalCalendar.h"
#include "Agent/Records/TaskStore.h"
#include "Platform/Files/JsonCoding.h"

#include <QHash>
#include <algorithm>

namespace {

constexpr int DaysPerWeek = 7;
// Six full weeks hold any month: at most 6 leading days plus 31 makes 37.
constexpr int MonthGridDayCount = 42;
constexpr qint64 SameMomentMSecs = 1000; // a reminder this close to its due date adds nothing

QDate localDate(const QDateTime &moment, const AgentCalendar &calendar)
{
    return LocalCalendar::localDate(moment, calendar.timeZone);
}

QDateTime startOf(QDate day, const AgentCalendar &calendar)
{
    return LocalCalendar::startOfDay(day, calendar.timeZone);
}

int daysIntoWeek(QDate day, const AgentCalendar &calendar)
{
    // Counts the days since the week began, 0 to 6. Adding DaysPerWeek keeps the difference from
    // going negative: Wednesday (3) in a week starting on Sunday (7) gives (3 - 7 + 7) % 7 = 3.
    return (day.dayOfWeek() - int(calendar.firstDayOfWeek) + DaysPerWeek) % DaysPerWeek;
}

// A task has at most one reminder; should a hand-edited file hold two, the first one counts.
QHash<QUuid, AgentReminder> remindersByTask(const TaskStore &store)
{
    QHash<QUuid, AgentReminder> index;
    for (const AgentReminder &reminder : store.listReminders(false)) {
        // insert() replaces an existing value, so without this test the last reminder would win.
        if (!index.contains(reminder.taskId))
            index.insert(reminder.taskId, reminder);
    }
    return index;
}

bool isArmed(const QHash<QUuid, AgentReminder> &reminders, const QUuid &taskId)
{
    const auto it = reminders.constFind(taskId);
    return it != reminders.constEnd() && it->armed;
}

// The task must have a due date, since it is dereferenced unchecked; both callers test dueAt
// first. The prefix keeps entries for the same task distinct across lists.
CalendarItem dueItem(const QString &prefix, const AgentTask &task, bool overdue, bool armed)
{
    return CalendarItem {prefix + JsonCoding::uuidString(task.id),
                         task.id,
                         task.projectId,
                         task.title,
                         *task.dueAt,
                         CalendarItem::Kind::TaskDue,
                         overdue,
                         armed,
                         false};
}

void sortByTime(QList<CalendarItem> &items)
{
    // Stability matters: entries with equal times keep the order in which they were appended,
    // which items() relies on.
    std::stable_sort(items.begin(), items.end(),
                     [](const CalendarItem &a, const CalendarItem &b) { return a.at < b.at; });
}

} // namespace

DateRange CalendarQuery::dayRange(const QDateTime &date, const AgentCalendar &calendar)
{
    const QDate day = localDate(date, calendar);
    // The end comes from the next date, not from adding 24 hours, which would miss midnight on a
    // day when the clocks change.
    return {startOf(day, calendar), startOf(day.addDays(1), calendar)};
}

DateRange CalendarQuery::weekRange(const QDateTime &date, const AgentCalendar &calendar)
{
    const QDate day = localDate(date, calendar);
    // With Monday first, Wednesday 5 March 2025 is 2 days into its week, so the range runs from 3
    // March up to, but not including, 10 March.
    const QDate first = day.addDays(-daysIntoWeek(day, calendar));
    return {startOf(first, calendar), startOf(first.addDays(DaysPerWeek), calendar)};
}

DateRange CalendarQuery::monthRange(const QDateTime &date, const AgentCalendar &calendar)
{
    const QDate day = localDate(date, calendar);
    const QDate first(day.year(), day.month(), 1);
    // Adding a month to the 1st always lands on the next 1st, whatever the month's length.
    return {startOf(first, calendar), startOf(first.addMonths(1), calendar)};
}

QList<QDateTime> CalendarQuery::monthGridDays(const QDateTime &date, const AgentCalendar &calendar)
{
    const QDate day = localDate(date, calendar);
    const QDate first(day.year(), day.month(), 1);
    // For March 2025 with Monday first, the 1st is a Saturday, 5 days into its week, so the grid
    // runs from 24 February to 6 April.
    const QDate gridStart = first.addDays(-daysIntoWeek(first, calendar));
    QList<QDateTime> days;
    days.reserve(MonthGridDayCount);
    for (int i = 0; i < MonthGridDayCount; ++i)
        days.append(startOf(gridStart.addDays(i), calendar));
    return days;
}

QList<CalendarItem> CalendarQuery::items(const DateRange &range, const TaskStore &store,
                                         const QDateTime &now, const AgentCalendar &calendar)
{
    // Overdue is judged against the day of `now`, not against `range`, so viewing another month
    // does not change it.
    const QDateTime todayStart = startOf(localDate(now, calendar), calendar);
    const QList<AgentTask> tasks = store.listTasks();
    const QHash<QUuid, AgentReminder> reminders = remindersByTask(store);

    QList<CalendarItem> items;
    QHash<QUuid, qsizetype> taskIndex;
    taskIndex.reserve(tasks.size());
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const AgentTask &task = tasks.at(i);
        // Indexed before the filter below, because a reminder can fall inside the range while its
        // task is undated or due outside it.
        taskIndex.insert(task.id, i);
        if (task.status == AgentTaskStatus::Cancelled || !task.dueAt
            || !range.contains(*task.dueAt))
            continue;
        // A task due earlier today is not overdue yet; it becomes so when the next local day
        // starts.
        const bool overdue = task.status == AgentTaskStatus::Open && *task.dueAt < todayStart;
        items.append(dueItem(QStringLiteral("due-"), task, overdue, isArmed(reminders, task.id)));
    }

    for (const AgentReminder &reminder : store.listReminders(false)) {
        if (!reminder.armed || !range.contains(reminder.fireAt))
            continue;
        const auto found = taskIndex.constFind(reminder.taskId);
        // A reminder whose task is not in the list has no title or project to show, so it is left
        // out.
        if (found == taskIndex.constEnd())
            continue;
        const AgentTask &task = tasks.at(*found);
        // The distance counts in both directions: for a task due at 09:00:00.000, a reminder at
        // 09:00:00.999 is dropped and one at 09:00:01.000 is kept.
        if (task.dueAt && qAbs(task.dueAt->msecsTo(reminder.fireAt)) < SameMomentMSecs)
            continue;
        items.append(CalendarItem {
            QStringLiteral("rem-") + JsonCoding::uuidString(reminder.id), task.id, task.projectId,
            task.title, reminder.fireAt, CalendarItem::Kind::ReminderFire,
            task.status == AgentTaskStatus::Open && reminder.fireAt < todayStart, true, false});
    }
    // Due entries were appended before reminders, so the stable sort puts them first at equal
    // times.
    sortByTime(items);
    return items;
}

QList<CalendarItem> CalendarQuery::overdue(const QDateTime &date, const TaskStore &store,
                                           const AgentCalendar &calendar)
{
    const QDateTime todayStart = startOf(localDate(date, calendar), calendar);
    const QHash<QUuid, AgentReminder> reminders = remindersByTask(store);
    QList<CalendarItem> items;
    for (const AgentTask &task : store.listTasks(std::nullopt, AgentTaskStatus::Open)) {
        // Undated tasks can never be overdue; the dueAt test also meets dueItem()'s precondition.
        if (task.dueAt && *task.dueAt < todayStart)
            items.append(
                dueItem(QStringLiteral("overdue-"), task, true, isArmed(reminders, task.id)));
    }
    sortByTime(items);
    return items;
}

QList<CalendarItem> CalendarQuery::homeToday(int limit, const TaskStore &store,
                                             const QDateTime &now, const AgentCalendar &calendar)
{
    const QDate today = localDate(now, calendar);
    const QDateTime todayStart = startOf(today, calendar);
    const QDateTime todayEnd = startOf(today.addDays(1), calendar);
    const QHash<QUuid, AgentReminder> reminders = remindersByTask(store);

    // one read of the open tasks, grouped by project in the store's task order
    QHash<QUuid, QList<AgentTask>> openByProject;
    for (const AgentTask &task : store.listTasks(std::nullopt, AgentTaskStatus::Open))
        openByProject[task.projectId].append(task);

    QList<CalendarItem> items;
    // The limit is tested below only after an append, so a limit of 0 would otherwise still give
    // one entry.
    if (limit <= 0)
        return items;
    for (const AgentProject &project : store.listProjects(false)) {
        // value() gives an empty list for a project without open tasks. Tasks of projects that
        // listProjects() does not return are grouped above but never looked up here.
        for (const AgentTask &task : openByProject.value(project.id)) {
            // There is no lower bound, so overdue tasks stay in the list. A task due exactly at
            // tomorrow's start is left out.
            if (task.dueAt && *task.dueAt >= todayEnd)
                continue;
            // An undated task takes the start of today as its time; isUntimed marks that as a
            // placeholder, and the dueAt test keeps it from counting as overdue.
            CalendarItem item {QStringLiteral("home-") + JsonCoding::uuidString(task.id),
                               task.id,
                               task.projectId,
                               task.title,
                               task.dueAt.value_or(todayStart),
                               CalendarItem::Kind::TaskDue,
                               task.dueAt && *task.dueAt < todayStart,
                               isArmed(reminders, task.id),
                               !task.dueAt};
            items.append(item);
            // Earlier projects use up the limit first: with a limit of 3, two matching tasks in
            // the first project leave room for one from the next.
            if (items.size() >= limit)
                return items;
        }
    }
    return items;
}
