#pragma once

#include "Chrome/KeyedListModel.h"

#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// Rows of the tasks screen as a list model, one role per field a row shows; a new list is told as
// the changes it makes (KeyedListModel), so a change to one task of a long list remakes one row.
class TaskRowsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the tasks screen's state")

public:
    // What one row shows of its task.
    struct Row
    {
        QString id;
        QString projectId;
        QString title;
        bool done = false;
        QString dueText; // empty: undated
        bool armed = false;
        QString projectName; // empty: not shown
        bool showsMeta = false;

        friend bool operator==(const Row &, const Row &) = default;
    };

    enum Role {
        TaskIdRole = Qt::UserRole + 1,
        ProjectIdRole,
        TitleRole,
        DoneRole,
        DueTextRole,
        ArmedRole,
        ProjectNameRole,
        ShowsMetaRole,
    };

    explicit TaskRowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row> &rows() const { return m_rows; }
    void setRows(const QList<Row> &rows);
    // One row as a map of its role names, for a view that shows a row outside its list (the row
    // lifted by a drag); empty outside the list.
    Q_INVOKABLE QVariantMap get(int row) const;
    // The place of the task's row, -1 when the list has none.
    Q_INVOKABLE int indexOf(const QString &taskId) const;

private:
    QList<Row> m_rows;
};
