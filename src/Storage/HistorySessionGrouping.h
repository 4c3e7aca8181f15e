#pragma once

#include "Storage/HistoryEntry.h"

#include <QList>
#include <QUuid>

// An ask session of the history screen: the question that opened it and its follow-ups, oldest
// first. Never empty.
struct HistorySessionGroup
{
    QUuid sessionId;
    QList<HistoryEntry> entries;

    QUuid id() const { return sessionId; }
    const HistoryEntry &lead() const { return entries.first(); }
    QList<HistoryEntry> followUps() const { return entries.mid(1); }
    QDateTime latestDate() const;

    friend bool operator==(const HistorySessionGroup &, const HistorySessionGroup &) = default;
};

namespace HistorySessionGrouping {

// One group per session id, entries by date (oldest first), groups by their newest entry
// (newest first); ties keep the order of first appearance.
QList<HistorySessionGroup> groups(const QList<HistoryEntry> &entries);

} // namespace HistorySessionGrouping
