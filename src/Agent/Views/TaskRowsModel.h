#pragma once

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Rows of the tasks screen as a list model: each row is a task's map (with its "id"), under the
// role `task`. Given a new list, it tells its views only what changed — rows gone, come, moved
// or changed, matched by id — so a change to one task of a long list remakes one row, not all.
class TaskRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the tasks screen's state")

public:
    enum Role { TaskRole = Qt::UserRole + 1 };

    explicit TaskRowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariantList rows() const { return m_rows; }
    // The "id" of a row's map.
    static QString idOf(const QVariant &row);
    void setRows(const QVariantList &rows);

private:
    QVariantList m_rows;
};
