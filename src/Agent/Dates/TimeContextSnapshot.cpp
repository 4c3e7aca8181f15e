/*
 * Builds the agent's time snapshot by converting one instant to the zone once, so that weekday,
 * text and day name all describe the same local date.
 */
#include "TimeContextSnapshot.h"

#include "Agent/Dates/LocalCalendar.h"
#include "Platform/Time/Clock.h"

TimeContextSnapshot TimeContextSnapshot::make(const QDateTime &now, const QTimeZone &zone,
                                              const QLocale &locale)
{
    const QDateTime local = now.toTimeZone(zone);
    TimeContextSnapshot snapshot;
    snapshot.now = now;
    snapshot.timeZoneIdentifier = QString::fromUtf8(zone.id());
    snapshot.weekday = LocalCalendar::weekdayNumber(local.date());
    // QDateTime::toString with a format string always uses the C locale
    snapshot.isoLocal = local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    // dayName() counts from Monday = 1, unlike `weekday` above: a Sunday is 7 here and 1 there.
    snapshot.weekdaySymbol = locale.dayName(local.date().dayOfWeek(), QLocale::LongFormat);
    return snapshot;
}

TimeContextSnapshot TimeContextSnapshot::current()
{
    return make(Clock::shared().now());
}
