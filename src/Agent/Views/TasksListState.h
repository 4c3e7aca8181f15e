#pragma once

#include "Agent/Views/TaskRowsModel.h"
#include "Platform/Time/Clock.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class TasksIslandModel;

// What the tasks screen keeps while it shows: its own copy of the open rows, which a drag
// reorders in place and which does not follow the model during the drag; the rows being deleted,
// hidden at once while their exit plays; and whether a row is being dragged. It starts afresh
// each time the screen is shown.
class TasksListState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(TasksIslandModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QVariantList openOrdered READ openOrdered NOTIFY openOrderedChanged)
    // The same two lists as list models, for views that show them without reordering.
    Q_PROPERTY(TaskRowsModel *openRows READ openRows CONSTANT)
    Q_PROPERTY(TaskRowsModel *doneRows READ doneRows CONSTANT)
    Q_PROPERTY(bool isReordering READ isReordering WRITE setReordering NOTIFY isReorderingChanged)
    // How many rows of each list are made so far: the first screenful at once, then a few more
    // each frame until all are, so that a long list shows without waiting for all its rows.
    Q_PROPERTY(int rowsMade READ rowsMade NOTIFY rowsMadeChanged)

public:
    // How long a deleted row takes to leave before the store deletes its task.
    static constexpr std::chrono::milliseconds ExitDuration{280};
    static constexpr int FirstRows = 20;
    static constexpr int RowsPerFrame = 12;

    explicit TasksListState(QObject *parent = nullptr);

    TasksIslandModel *model() const { return m_model; }
    void setModel(TasksIslandModel *model);
    QVariantList openOrdered() const { return m_openOrdered; }
    TaskRowsModel *openRows() const { return m_openRows; }
    TaskRowsModel *doneRows() const { return m_doneRows; }
    bool isReordering() const { return m_isReordering; }
    void setReordering(bool reordering);
    bool isDeparting(const QString &taskId) const { return m_departingIds.contains(taskId); }
    int rowsMade() const { return m_rowsMade; }

    // The open rows become the model's, without the rows being deleted.
    Q_INVOKABLE void syncOpenOrdered();
    // A drag moved the row at `from` to `to`.
    Q_INVOKABLE void move(int from, int to);
    // The end of every drag: the rows' order goes to the store as it stands.
    Q_INVOKABLE void commitOpenOrder();
    // Hides the row at once and deletes its task once the exit has played.
    Q_INVOKABLE void deleteAnimated(const QString &taskId);

Q_SIGNALS:
    void modelChanged();
    void openOrderedChanged();
    void isReorderingChanged();
    void rowsMadeChanged();

private:
    // The done rows shown: the model's, less those leaving.
    QVariantList doneShown() const;
    void updateDoneRows();
    void followModel();
    // Makes the next rows, and goes on each frame while some are not made yet.
    void makeMoreRows();

    QPointer<TasksIslandModel> m_model;
    TaskRowsModel *m_openRows;
    TaskRowsModel *m_doneRows;
    QVariantList m_openOrdered;
    QSet<QString> m_departingIds;
    bool m_isReordering = false;
    int m_rowsMade = FirstRows;
    QTimer m_nextRows;
};
