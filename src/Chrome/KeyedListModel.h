#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <utility>

// A list model of rows that carry an id (a `QString id` field): given a new list, it tells its
// views only what changed — rows gone, come, moved or changed, matched by id — so that a change to
// one row of a long list remakes that row alone and a view keeps its place. The fewest moves are
// told (the longest run of rows already in the new order stays), neighbours go in one signal, and
// a new list that shares little with the old one (more than MostChangesTold single changes) is
// told as all the rows gone and all the new ones come: a view that reuses its row items (as the
// island's lists do) hands the items it shows to the new rows instead of making them anew, as it
// would after a reset; rowsReplaced() then has it show the new list from its start, as a reset
// would.
class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    static constexpr int MostChangesTold = 64;

    using QAbstractListModel::QAbstractListModel;

    int count() const { return rowCount(); }

Q_SIGNALS:
    void countChanged();
    // The rows were replaced by a list sharing little with them (all gone, all new come).
    void rowsReplaced();
    // Within such a replacement, every row has gone and the new ones come next: a view that lays
    // out now gives the row items it showed back for reuse, so the new rows take them instead of
    // new ones being made.
    void rowsCleared();

protected:
    // Makes `rows` (the derived model's) into `next`, telling the views.
    template<typename Row> void replaceRows(QList<Row> &rows, const QList<Row> &next);

private:
    using Runs = QList<std::pair<qsizetype, qsizetype>>;
    // Positions (into `sequence`) of one longest strictly increasing subsequence.
    static QList<qsizetype> longestIncreasing(const QList<qsizetype> &sequence);
    // Runs of consecutive values of an ascending list, as [first, last] pairs.
    static Runs runsOf(const QList<qsizetype> &ascending);
    template<typename Row> bool tellChanges(QList<Row> &rows, const QList<Row> &next);
};

template<typename Row> void KeyedListModel::replaceRows(QList<Row> &rows, const QList<Row> &next)
{
    const qsizetype before = rows.size();
    if (!tellChanges(rows, next)) {
        if (!rows.isEmpty()) {
            beginRemoveRows({}, 0, int(rows.size() - 1));
            rows.clear();
            endRemoveRows();
            if (!next.isEmpty())
                Q_EMIT rowsCleared();
        }
        if (!next.isEmpty()) {
            beginInsertRows({}, 0, int(next.size() - 1));
            rows = next;
            endInsertRows();
        }
        Q_EMIT rowsReplaced();
    }
    if (rows.size() != before)
        Q_EMIT countChanged();
}

template<typename Row> bool KeyedListModel::tellChanges(QList<Row> &rows, const QList<Row> &next)
{
    const bool sameIds = next.size() == rows.size()
        && std::equal(next.cbegin(), next.cend(), rows.cbegin(),
                      [](const Row &a, const Row &b) { return a.id == b.id; });
    qsizetype told = 0;
    if (!sameIds) {
        // Plan first: rows gone, rows that must move (those outside a longest run already in the
        // new order), rows new.
        QHash<QString, qsizetype> newIndex;
        newIndex.reserve(next.size());
        for (qsizetype k = 0; k < next.size(); ++k)
            newIndex.insert(next.at(k).id, k);
        // Runs of rows gone and of rows new are counted as they are found: a list that shares
        // little with the old one is known as such early, before the rest of the plan is made.
        QList<qsizetype> gone;
        QList<qsizetype> keptNewIndex; // of the rows kept, in their present order
        QHash<QString, qsizetype> kept;
        kept.reserve(rows.size());
        qsizetype runsSoFar = 0;
        for (qsizetype k = 0; k < rows.size(); ++k) {
            const auto found = newIndex.constFind(rows.at(k).id);
            if (found == newIndex.cend()) {
                if ((gone.isEmpty() || gone.last() != k - 1) && ++runsSoFar > MostChangesTold)
                    return false;
                gone.append(k);
                continue;
            }
            keptNewIndex.append(*found);
            kept.insert(rows.at(k).id, k);
        }
        QList<qsizetype> fresh;
        for (qsizetype k = 0; k < next.size(); ++k) {
            if (kept.contains(next.at(k).id))
                continue;
            if ((fresh.isEmpty() || fresh.last() != k - 1) && ++runsSoFar > MostChangesTold)
                return false;
            fresh.append(k);
        }
        const QList<qsizetype> staying = longestIncreasing(keptNewIndex);
        const Runs goneRuns = runsOf(gone);
        const Runs freshRuns = runsOf(fresh);
        const qsizetype moves = keptNewIndex.size() - staying.size();
        told = goneRuns.size() + freshRuns.size() + moves;
        if (told > MostChangesTold)
            return false;

        // rows gone, from the last so the positions before stay
        for (auto run = goneRuns.crbegin(); run != goneRuns.crend(); ++run) {
            beginRemoveRows({}, int(run->first), int(run->second));
            rows.remove(run->first, run->second - run->first + 1);
            endRemoveRows();
        }
        // each row that moves goes right after the row before it in the new order, taken in
        // that order, so the kept rows end in the new order
        if (moves > 0) {
            QList<bool> moving(next.size(), false);
            for (qsizetype k = 0; k < keptNewIndex.size(); ++k)
                moving[keptNewIndex.at(k)] = true;
            for (qsizetype position : staying)
                moving[keptNewIndex.at(position)] = false;
            auto positionOf = [&rows](const QString &id) {
                for (qsizetype k = 0; k < rows.size(); ++k) {
                    if (rows.at(k).id == id)
                        return k;
                }
                return qsizetype(-1);
            };
            qsizetype previousKept = -1; // in `next`
            for (qsizetype k = 0; k < next.size(); ++k) {
                if (!kept.contains(next.at(k).id))
                    continue;
                if (moving.at(k)) {
                    const qsizetype from = positionOf(next.at(k).id);
                    const qsizetype after
                        = previousKept < 0 ? -1 : positionOf(next.at(previousKept).id);
                    const qsizetype to = from < after ? after : after + 1;
                    if (from != to) {
                        beginMoveRows({}, int(from), int(from), {}, int(from < to ? to + 1 : to));
                        rows.move(from, to);
                        endMoveRows();
                    }
                }
                previousKept = k;
            }
        }
        // new rows, in runs, at their places
        for (const auto &run : freshRuns) {
            beginInsertRows({}, int(run.first), int(run.second));
            rows.insert(run.first, run.second - run.first + 1, Row());
            for (qsizetype k = run.first; k <= run.second; ++k)
                rows[k] = next.at(k);
            endInsertRows();
        }
    }
    // rows whose content changed, in runs; many of them as one change over their whole span (a
    // view updates the rows it shows and keeps its place)
    QList<qsizetype> changed;
    for (qsizetype k = 0; k < next.size(); ++k) {
        if (!(rows.at(k) == next.at(k))) {
            rows[k] = next.at(k);
            changed.append(k);
        }
    }
    const Runs changedRuns = runsOf(changed);
    if (told + changedRuns.size() > MostChangesTold && !changed.isEmpty()) {
        Q_EMIT dataChanged(index(int(changed.first())), index(int(changed.last())));
        return true;
    }
    for (const auto &run : changedRuns)
        Q_EMIT dataChanged(index(int(run.first)), index(int(run.second)));
    return true;
}
