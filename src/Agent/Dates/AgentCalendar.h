#pragma once

#include <QLocale>
#include <QTimeZone>

// The user's calendar as the agent's date arithmetic needs it: the time zone that day boundaries
// fall in, the first day of the week and the language of weekday and month names. The program
// reads the current one at each use, so a change of zone or region applies to the next question;
// tests pass a fixed one.
struct AgentCalendar
{
    QTimeZone timeZone;
    Qt::DayOfWeek firstDayOfWeek = Qt::Monday;
    QLocale locale;

    // The week starts as the locale says.
    static AgentCalendar make(const QTimeZone &zone, const QLocale &locale);
    // The system's time zone and the user's locale.
    static AgentCalendar current();

    friend bool operator==(const AgentCalendar &, const AgentCalendar &) = default;
};
