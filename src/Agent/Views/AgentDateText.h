#pragma once

#include "Agent/Dates/AgentCalendar.h"

#include <QDateTime>
#include <QString>

// How the tasks, calendar and home screens write dates and times: always in the calendar's zone,
// in its locale's order and clock.
namespace AgentDateText {

// The moment in the calendar's zone.
QDateTime inZone(const QDateTime &moment, const AgentCalendar &calendar);

// Day and abbreviated month in the locale's order: "5 Mar" or "Mar 5".
QString dayMonthPattern(const QLocale &locale);
QString dayMonth(const QDateTime &moment, const AgentCalendar &calendar);
// Hour and minute as the locale writes them: "14:30" or "2:30 PM".
QString timePattern(const QLocale &locale);
QString time(const QDateTime &moment, const AgentCalendar &calendar);
// Abbreviated month, day, hour and minutes, no year or weekday: "Mar 5, 3:07 PM" in US English.
QString dueTextPattern(const QLocale &locale);
QString dueText(const QDateTime &moment, const AgentCalendar &calendar);

// Whether `moment` falls `days` days after the day of `now` (0: the same day).
bool isDaysAfter(const QDateTime &moment, const QDateTime &now, int days,
                 const AgentCalendar &calendar);

// "march 2026" → "March 2026": the first letter of every word upper case, the others lower case.
QString capitalizedWords(const QString &text, const QLocale &locale);

} // namespace AgentDateText
