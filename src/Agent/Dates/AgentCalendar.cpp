/*
 * Builds a calendar from a zone and a locale, which also decides the first weekday.
 */
#include "AgentCalendar.h"

AgentCalendar AgentCalendar::make(const QTimeZone &zone, const QLocale &locale)
{
    return AgentCalendar {zone, locale.firstDayOfWeek(), locale};
}

AgentCalendar AgentCalendar::current()
{
    return make(QTimeZone::systemTimeZone(), QLocale());
}
