#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

// What the date words of one utterance resolved to.
struct TemporalResolveResult
{
    std::optional<QDateTime> dueAt; // none when the text names no day, offset or clock time
    bool allDay = false; // a day was named without a clock time; dueAt is that day's start
    bool ambiguous = false; // a weekday was named without "next", "this " or "следующ…"
    QString remainder; // the text without the recognised words; the whole text if empty

    friend bool operator==(const TemporalResolveResult &, const TemporalResolveResult &) = default;
};

// Reads English and Russian date and time phrases ("завтра в 10", "next friday at 9:30",
// "in 15 min", "через 2 часа") relative to a given now, and returns the due moment with the
// phrase cut out of the text, ready to serve as a task title. Local keyword tables and regular
// expressions; no state.
class TemporalResolver
{
public:
    TemporalResolver() = delete;

    // Day arithmetic runs in `zone` (the system's zone unless a caller or test passes another);
    // local times skipped or repeated by a daylight-saving change follow LocalCalendar's rule.
    // Never fails: text without date words gives no due date and the text as remainder.
    static TemporalResolveResult resolve(const QString &text, const QDateTime &now,
                                         const QTimeZone &zone = QTimeZone::systemTimeZone());
};
