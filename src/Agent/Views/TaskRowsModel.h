#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// Rows of the tasks screen as a list model, one role per field a row shows. Given a new list, it
// tells its views only what changed — rows gone, come, moved or changed, matched by id — so a
// change to one task of a long list remakes one row, not all; a new list that shares little with
// the old one (another project's tasks) is told as a reset, which a view answers by making only
// the rows in view.
class TaskRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the tasks screen's state")

    Q_PROPERTY(int count READ count NOTIFY countChanged)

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

    // More single changes than this are told as one reset: a view remakes the rows in view once
    // instead of following thousands of changes one by one.
    static constexpr int MostChangesTold = 64;

    explicit TaskRowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<Row> &rows() const { return m_rows; }
    void setRows(const QList<Row> &rows);
    // One row as a map of its role names, for a view that shows a row outside its list (the row
    // lifted by a drag); empty outside the list.
    Q_INVOKABLE QVariantMap get(int row) const;

Q_SIGNALS:
    void countChanged();

private:
    // The changes that turn the rows into `rows`, told one by one; false, with nothing changed,
    // when they would be more than MostChangesTold.
    bool tellChanges(const QList<Row> &rows);

    QList<Row> m_rows;
};
