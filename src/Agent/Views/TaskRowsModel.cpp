/*
 * Serves a list of ready-made rows to the views, one role per field, and leaves it to the base
 * class to compare an incoming list with the held one. It computes nothing about a task itself:
 * texts and flags arrive finished in the rows.
 */
#include "TaskRowsModel.h"

#include <algorithm>

TaskRowsModel::TaskRowsModel(QObject *parent)
    : KeyedListModel(parent)
{
}

int TaskRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TaskRowsModel::data(const QModelIndex &index, int role) const
{
    // Also rejects an index of another model or one past the end, so the access below stays in
    // range.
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
    // Built from roleNames() and data(), so the map holds the same names and values as a row in
    // the list, and a role added to both appears here too.
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        map.insert(QString::fromLatin1(it.value()), data(index(row), it.key()));
    return map;
}

int TaskRowsModel::indexOf(const QString &taskId) const
{
    // A scan from the front, so its cost grows with the list; the distance from the beginning is
    // the row number.
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                    [&taskId](const Row &row) { return row.id == taskId; });
    return found == m_rows.cend() ? -1 : int(found - m_rows.cbegin());
}

void TaskRowsModel::setRows(const QList<Row> &rows)
{
    replaceRows(m_rows, rows);
}
