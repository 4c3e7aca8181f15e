#include "TaskRowsModel.h"

#include <QHash>
#include <algorithm>

namespace {

// Positions (into `sequence`) of one longest strictly increasing subsequence.
QList<qsizetype> longestIncreasing(const QList<qsizetype> &sequence)
{
    QList<qsizetype> tails; // position of the last element of the best run of each length
    QList<qsizetype> previous(sequence.size(), -1);
    for (qsizetype k = 0; k < sequence.size(); ++k) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), sequence.at(k),
                                         [&](qsizetype position, qsizetype value) {
                                             return sequence.at(position) < value;
                                         });
        if (at != tails.begin())
            previous[k] = *(at - 1);
        if (at == tails.end())
            tails.append(k);
        else
            *at = k;
    }
    QList<qsizetype> positions(tails.size());
    for (qsizetype k = tails.isEmpty() ? -1 : tails.last(), n = tails.size() - 1; k >= 0;
         k = previous[k], --n)
        positions[n] = k;
    return positions;
}

// Runs of consecutive values in an ascending list, as [first, last] pairs.
QList<std::pair<qsizetype, qsizetype>> runsOf(const QList<qsizetype> &ascending)
{
    QList<std::pair<qsizetype, qsizetype>> runs;
    for (qsizetype value : ascending) {
        if (!runs.isEmpty() && runs.last().second + 1 == value)
            runs.last().second = value;
        else
            runs.append({value, value});
    }
    return runs;
}

} // namespace

TaskRowsModel::TaskRowsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int TaskRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TaskRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (Role(role)) {
    case TaskIdRole:
        return row.id;
    case ProjectIdRole:
        return row.projectId;
    case TitleRole:
        return row.title;
    case DoneRole:
        return row.done;
    case DueTextRole:
        return row.dueText;
    case ArmedRole:
        return row.armed;
    case ProjectNameRole:
        return row.projectName;
    case ShowsMetaRole:
        return row.showsMeta;
    }
    return {};
}

QHash<int, QByteArray> TaskRowsModel::roleNames() const
{
    return {
        {TaskIdRole, QByteArrayLiteral("taskId")},
        {ProjectIdRole, QByteArrayLiteral("projectId")},
        {TitleRole, QByteArrayLiteral("title")},
        {DoneRole, QByteArrayLiteral("done")},
        {DueTextRole, QByteArrayLiteral("dueText")},
        {ArmedRole, QByteArrayLiteral("armed")},
        {ProjectNameRole, QByteArrayLiteral("projectName")},
        {ShowsMetaRole, QByteArrayLiteral("showsMeta")},
    };
}

QVariantMap TaskRowsModel::get(int row) const
{
    QVariantMap map;
    if (row < 0 || row >= m_rows.size())
        return map;
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        map.insert(QString::fromLatin1(it.value()), data(index(row), it.key()));
    return map;
}

void TaskRowsModel::setRows(const QList<Row> &rows)
{
    const qsizetype before = m_rows.size();
    if (!tellChanges(rows)) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    if (m_rows.size() != before)
        Q_EMIT countChanged();
}

bool TaskRowsModel::tellChanges(const QList<Row> &rows)
{
    const bool sameIds = rows.size() == m_rows.size()
        && std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(),
                      [](const Row &a, const Row &b) { return a.id == b.id; });
    int told = 0;
    if (!sameIds) {
        // Plan first: rows gone, rows that must move (those outside a longest run already in
        // the new order), rows new.
        QHash<QString, qsizetype> newIndex;
        newIndex.reserve(rows.size());
        for (qsizetype k = 0; k < rows.size(); ++k)
            newIndex.insert(rows.at(k).id, k);
        QList<qsizetype> gone;
        QList<qsizetype> keptNewIndex; // of the rows kept, in their present order
        QHash<QString, qsizetype> oldIndex;
        oldIndex.reserve(m_rows.size());
        for (qsizetype k = 0; k < m_rows.size(); ++k) {
            const auto found = newIndex.constFind(m_rows.at(k).id);
            if (found == newIndex.cend()) {
                gone.append(k);
                continue;
            }
            keptNewIndex.append(*found);
            oldIndex.insert(m_rows.at(k).id, k);
        }
        QList<qsizetype> fresh;
        for (qsizetype k = 0; k < rows.size(); ++k) {
            if (!oldIndex.contains(rows.at(k).id))
                fresh.append(k);
        }
        const QList<qsizetype> staying = longestIncreasing(keptNewIndex);
        const auto goneRuns = runsOf(gone);
        const auto freshRuns = runsOf(fresh);
        const qsizetype moves = keptNewIndex.size() - staying.size();
        if (goneRuns.size() + freshRuns.size() + moves > MostChangesTold)
            return false;
        told = int(goneRuns.size() + freshRuns.size() + moves);

        // rows gone, from the last so the positions before stay
        for (auto run = goneRuns.crbegin(); run != goneRuns.crend(); ++run) {
            beginRemoveRows({}, int(run->first), int(run->second));
            m_rows.remove(run->first, run->second - run->first + 1);
            endRemoveRows();
        }
        // each row that moves goes right after the row before it in the new order, taken in
        // that order, so the kept rows end in the new order
        if (moves > 0) {
            QList<bool> stays(keptNewIndex.size(), false);
            for (qsizetype position : staying)
                stays[position] = true;
            QList<bool> moving(rows.size(), false);
            for (qsizetype k = 0; k < keptNewIndex.size(); ++k)
                moving[keptNewIndex.at(k)] = !stays.at(k);
            auto positionOf = [this](const QString &id) {
                for (qsizetype k = 0; k < m_rows.size(); ++k) {
                    if (m_rows.at(k).id == id)
                        return k;
                }
                return qsizetype(-1);
            };
            qsizetype previousKept = -1; // in `rows`
            for (qsizetype k = 0; k < rows.size(); ++k) {
                if (!oldIndex.contains(rows.at(k).id))
                    continue;
                if (moving.at(k)) {
                    const qsizetype from = positionOf(rows.at(k).id);
                    const qsizetype after
                        = previousKept < 0 ? -1 : positionOf(rows.at(previousKept).id);
                    const qsizetype to = from < after ? after : after + 1;
                    if (from != to) {
                        beginMoveRows({}, int(from), int(from), {},
                                      int(from < to ? to + 1 : to));
                        m_rows.move(from, to);
                        endMoveRows();
                    }
                }
                previousKept = k;
            }
        }
        // new rows, in runs, at their places
        for (const auto &run : freshRuns) {
            beginInsertRows({}, int(run.first), int(run.second));
            m_rows.insert(run.first, run.second - run.first + 1, Row());
            for (qsizetype k = run.first; k <= run.second; ++k)
                m_rows[k] = rows.at(k);
            endInsertRows();
        }
    }
    // rows whose content changed, in runs
    QList<qsizetype> changed;
    for (qsizetype k = 0; k < rows.size(); ++k) {
        if (!(m_rows.at(k) == rows.at(k)))
            changed.append(k);
    }
    for (qsizetype k : std::as_const(changed))
        m_rows[k] = rows.at(k);
    const auto changedRuns = runsOf(changed);
    if (told + changedRuns.size() > MostChangesTold && !changed.isEmpty()) {
        // one change over the whole span: a view updates the rows it shows, and keeps its place
        Q_EMIT dataChanged(index(int(changed.first())), index(int(changed.last())));
        return true;
    }
    for (const auto &run : changedRuns)
        Q_EMIT dataChanged(index(int(run.first)), index(int(run.second)));
    return true;
}
