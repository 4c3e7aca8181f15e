/*
 * Presents one flat list of rows to a view, each field under its own role. Reading goes through
 * data() by role number, which roleNames() ties to the names a QML delegate uses, so a new field
 * needs an entry in both.
 */
#include "CalendarDayRowsModel.h"

CalendarDayRowsModel::CalendarDayRowsModel(QObject *parent)
    : KeyedListModel(parent)
{
}

int CalendarDayRowsModel::rowCount(const QModelIndex &parent) const
{
    // A row has no children, so a valid parent reports none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CalendarDayRowsModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid, foreign and out-of-range indexes before at(), which requires a row that
    // exists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (Role(role)) {
    case KindRole:
        return int(row.kind);
    case TaskIdRole:
        return row.taskId;
    case TitleRole:
        return row.title;
    case TimeTextRole:
        return row.timeText;
    case KindTextRole:
        return row.kindText;
    case IsOverdueRole:
        return row.isOverdue;
    case IsArmedRole:
        return row.isArmed;
    }
    return {};
}

QHash<int, QByteArray> CalendarDayRowsModel::roleNames() const
{
    return {
        {KindRole, QByteArrayLiteral("kind")},
        {TaskIdRole, QByteArrayLiteral("taskId")},
        {TitleRole, QByteArrayLiteral("title")},
        {TimeTextRole, QByteArrayLiteral("timeText")},
        {KindTextRole, QByteArrayLiteral("kindText")},
        {IsOverdueRole, QByteArrayLiteral("isOverdue")},
        {IsArmedRole, QByteArrayLiteral("isArmed")},
    };
}

void CalendarDayRowsModel::setRows(const QList<Row> &rows)
{
    // The stored list is handed over together with the new one instead of being assigned here,
    // which would change rows without notifying attached views.
    replaceRows(m_rows, rows);
}
