#include "TaskRowsModel.h"

#include <QSet>

TaskRowsModel::TaskRowsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

QString TaskRowsModel::idOf(const QVariant &row)
{
    return row.toMap().value(QStringLiteral("id")).toString();
}

int TaskRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TaskRowsModel::data(const QModelIndex &index, int role) const
{
    if (role != TaskRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return m_rows.at(index.row());
}

QHash<int, QByteArray> TaskRowsModel::roleNames() const
{
    return {{TaskRole, QByteArrayLiteral("task")}};
}

void TaskRowsModel::setRows(const QVariantList &rows)
{
    QSet<QString> ids;
    for (const QVariant &row : rows)
        ids.insert(idOf(row));
    // rows gone, from the last so the positions before stay
    for (qsizetype k = m_rows.size() - 1; k >= 0; --k) {
        if (ids.contains(idOf(m_rows.at(k))))
            continue;
        beginRemoveRows({}, int(k), int(k));
        m_rows.removeAt(k);
        endRemoveRows();
    }
    // then, position by position: the same row (changed or not), a row from further down, or a
    // new one
    for (qsizetype k = 0; k < rows.size(); ++k) {
        const QString id = idOf(rows.at(k));
        qsizetype from = k;
        while (from < m_rows.size() && idOf(m_rows.at(from)) != id)
            ++from;
        if (from == m_rows.size()) {
            beginInsertRows({}, int(k), int(k));
            m_rows.insert(k, rows.at(k));
            endInsertRows();
            continue;
        }
        if (from != k) {
            beginMoveRows({}, int(from), int(from), {}, int(k));
            m_rows.move(from, k);
            endMoveRows();
        }
        if (m_rows.at(k) != rows.at(k)) {
            m_rows[k] = rows.at(k);
            const QModelIndex changed = index(int(k));
            Q_EMIT dataChanged(changed, changed, {TaskRole});
        }
    }
}
