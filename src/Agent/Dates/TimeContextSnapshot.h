#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

// The present moment in the forms the agent's model is told: local wall-clock text, weekday and
// time zone. The system prompt and the get_now tool read the same snapshot, so they agree.
struct TimeContextSnapshot
{
    QDateTime now;
    QString timeZoneIdentifier; // IANA name, e.g. "Europe/Berlin"
    int weekday = 0; // 1 = Sunday ... 7 = Saturday, in the local zone
    QString isoLocal; // "yyyy-MM-dd'T'HH:mm:ss", Western digits, no zone
    QString weekdaySymbol; // the weekday's full name in the user's language

    // A snapshot of `now` in `zone`, naming the weekday in `locale`'s language.
    static TimeContextSnapshot make(const QDateTime &now,
                                    const QTimeZone &zone = QTimeZone::systemTimeZone(),
                                    const QLocale &locale = QLocale());
    // A snapshot of Clock::shared().now() in the system's zone and the user's language.
    static TimeContextSnapshot current();

    friend bool operator==(const TimeContextSnapshot &, const TimeContextSnapshot &) = default;
};
