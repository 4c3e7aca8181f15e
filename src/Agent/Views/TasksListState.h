#pragma once

#include "Agent/Views/TaskRowsModel.h"
#include "Chrome/GestureReorderController.h"
#include "Platform/Time/Clock.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <optional>

class TasksIslandModel;

// What the tasks screen keeps while it shows: its own copy of the open rows, which a drag
// reorders in place and which does not follow the model during the drag; the rows being deleted,
// hidden at once while their exit plays; and the drag itself. It starts afresh each time the
// screen is shown.
//
// The screen lists its rows from one list model, the open rows first and the done rows after
// them, so that its list view makes only the rows in view, however many tasks there are.
class TasksListState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(TasksIslandModel *model READ model WRITE setModel NOTIFY modelChanged)
    // The open rows, then the done rows.
    Q_PROPERTY(TaskRowsModel *rows READ rows CONSTANT)
    // How many of the rows are open rows (the first ones).
    Q_PROPERTY(int openCount READ openCount NOTIFY openCountChanged)
    // The drag of an open row, while one project is shown; its keys are the open rows' ids.
    Q_PROPERTY(GestureReorderController *reorder READ reorder CONSTANT)
    Q_PROPERTY(bool isReordering READ isReordering NOTIFY isReorderingChanged)

public:
    // How long a deleted row takes to leave before the store deletes its task.
    static constexpr std::chrono::milliseconds ExitDuration {280};

    explicit TasksListState(QObject *parent = nullptr);

    TasksIslandModel *model() const { return m_model; }
    void setModel(TasksIslandModel *model);
    const QList<TaskRowsModel::Row> &openOrdered() const { return m_openOrdered; }
    TaskRowsModel *rows() const { return m_rows; }
    int openCount() const { return int(m_openOrdered.size()); }
    GestureReorderController *reorder() const { return m_reorder; }
    bool isReordering() const { return m_isReordering; }
    void setReordering(bool reordering);
    bool isDeparting(const QString &taskId) const { return m_departingIds.contains(taskId); }

    // The open rows become the model's, without the rows being deleted.
    Q_INVOKABLE void syncOpenOrdered();
    // A drag moved the row at `from` to `to`.
    Q_INVOKABLE void move(int from, int to);
    // The end of every drag: the rows' order goes to the store as it stands.
    Q_INVOKABLE void commitOpenOrder();
    // The keyboard's reorder: the open row at `index` one place up (-1) or down (+1), saved at
    // once; false when it is at that end already.
    Q_INVOKABLE bool moveOpenRow(int index, int step);
    // Hides the row at once and deletes its task once the exit has played.
    Q_INVOKABLE void deleteAnimated(const QString &taskId);
    // A row's menu opened while the keyboard was in the row is closing: keyboardReturnRequested
    // follows, once the change the menu hands to the model has reached the rows.
    Q_INVOKABLE void returnKeyboard(const QString &taskId, int index, int stop);

Q_SIGNALS:
    void modelChanged();
    // A row's menu opened while the keyboard was in the row is closing: the row of `taskId`, at
    // `index` when the menu opened, had the keyboard on its control `stop` (in the row's Tab
    // order). Asked for by the menu (returnKeyboard), told once the change the menu made has
    // reached the rows, heard by the screen, which gives the keyboard back once the menu has
    // closed; the list's state outlives a row that its task's deletion takes away.
    void keyboardReturnRequested(const QString &taskId, int index, int stop);
    void openCountChanged();
    void isReorderingChanged();

private:
    void followModel();
    void giveKeyboardBack();
    // The list model shows the open rows as they stand and the model's done rows, less those
    // leaving.
    void updateRows();

    QPointer<TasksIslandModel> m_model;
    TaskRowsModel *m_rows;
    GestureReorderController *m_reorder;
    QList<TaskRowsModel::Row> m_openOrdered;
    QSet<QString> m_departingIds;
    bool m_isReordering = false;
    struct KeyboardReturn
    {
        QString taskId;
        int index;
        int stop;
    };
    std::optional<KeyboardReturn> m_keyboardReturn;
};
