/*
 * Gathers a flat list of entries into groups by session id in one pass, then sorts inside each
 * group and lastly sorts the groups by latestDate().
 */
#include "HistorySessionGrouping.h"

#include <QHash>
#include <algorithm>

QDateTime HistorySessionGroup::latestDate() const
{
    // Stays invalid for a group without entries; the scan does not rely on the entries being
    // sorted.
    QDateTime latest;
    for (const HistoryEntry &entry : entries) {
        if (!latest.isValid() || entry.date > latest)
            latest = entry.date;
    }
    return latest;
}

namespace HistorySessionGrouping {

QList<HistorySessionGroup> groups(const QList<HistoryEntry> &entries)
{
    // Holds positions rather than pointers, since appending to the result may move its groups.
    QHash<QUuid, qsizetype> indexOf;
    QList<HistorySessionGroup> result;
    for (const HistoryEntry &entry : entries) {
        const auto it = indexOf.constFind(entry.sessionId);
        if (it != indexOf.constEnd()) {
            result[*it].entries.append(entry);
            continue;
        }
        indexOf.insert(entry.sessionId, result.size());
        result.append(HistorySessionGroup {entry.sessionId, {entry}});
    }
    for (HistorySessionGroup &group : result) {
        std::stable_sort(
            group.entries.begin(), group.entries.end(),
            [](const HistoryEntry &a, const HistoryEntry &b) { return a.date < b.date; });
    }
    // Groups last dated on days 3, 5 and 5 come out as 5, 5, 3.
    std::stable_sort(result.begin(), result.end(),
                     [](const HistorySessionGroup &a, const HistorySessionGroup &b) {
                         return a.latestDate() > b.latestDate();
                     });
    return result;
}

} // namespace HistorySessionGrouping
