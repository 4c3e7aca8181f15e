#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

// The local date-time text the agent's tools exchange with the model: "2025-03-07T09:05:00",
// wall-clock time in the user's zone, Western digits, no zone suffix.
namespace AgentLocalTime {

// "yyyy-MM-dd'T'HH:mm:ss" of `moment` in `zone`.
QString format(const QDateTime &moment, const QTimeZone &zone);

// Reads "yyyy-MM-dd'T'HH:mm:ss" or "yyyy-MM-dd'T'HH:mm" as a wall-clock time in `zone`; the
// whole text must match (no trimming, no zone suffix). A time skipped by a daylight-saving
// change moves to the next one that exists; a repeated time is its first occurrence.
std::optional<QDateTime> parse(const QString &text, const QTimeZone &zone);

} // namespace AgentLocalTime
