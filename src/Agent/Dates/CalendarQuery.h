#pragma once

#include "Agent/Dates/AgentCalendar.h"
#include "Agent/Dates/CalendarItem.h"
#include "Agent/Dates/DateRange.h"

#include <QList>

class TaskStore;

// The program's calendar is a view of the agent's task store: date ranges (day, week, month, the
// 42 days of a month grid) and the entries of a range, the overdue tasks and today's short list.
// Stateless; every call reads the store afresh. Day boundaries fall in the calendar's time zone,
// and a moment skipped by a daylight-saving change moves to the next one that exists, so a day
// range is 23 or 25 hours long on such days and consecutive days never overlap.
class CalendarQuery
{
public:
    CalendarQuery() = delete;

    static DateRange dayRange(const QDateTime &date, const AgentCalendar &calendar);
    // Starts on the calendar's first day of the week.
    static DateRange weekRange(const QDateTime &date, const AgentCalendar &calendar);
    static DateRange monthRange(const QDateTime &date, const AgentCalendar &calendar);
    // The starts of 42 consecutive days from the first day of the week on or before the first
    // of the month.
    static QList<QDateTime> monthGridDays(const QDateTime &date, const AgentCalendar &calendar);

    // Due dates of tasks that are not cancelled and armed reminders (unless within a second of
    // their task's due date) inside `range`, sorted by time; at equal times due entries come
    // first. Overdue means open and before the start of `now`'s day.
    static QList<CalendarItem> items(const DateRange &range, const TaskStore &store,
                                     const QDateTime &now, const AgentCalendar &calendar);
    // Open tasks due before the start of `date`'s day, archived projects included, by due date.
    static QList<CalendarItem> overdue(const QDateTime &date, const TaskStore &store,
                                       const AgentCalendar &calendar);
    // At most `limit` open tasks of unarchived projects that are undated or due by the end of
    // today, in project order and then task order (not sorted by time).
    static QList<CalendarItem> homeToday(int limit, const TaskStore &store, const QDateTime &now,
                                         const AgentCalendar &calendar);
};
