/*
 * Resolves the calendar and the time anew at each call, caching neither.
 */
#include "AgentToolContext.h"

#include "Platform/Time/Clock.h"

AgentCalendar AgentToolContext::calendar() const
{
    return fixedCalendar ? *fixedCalendar : AgentCalendar::current();
}

QDateTime AgentToolContext::now() const
{
    return Clock::shared().now();
}
