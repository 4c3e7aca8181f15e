/*
 * Keeps the rows a task list shows: the open rows in an order that dragging or the keyboard can
 * change, then the model's done rows. Model changes come in through followModel(), while drags and
 * key moves first change the local open order and reach the model only through commitOpenOrder().
 * The reorder controller holds the ids of the open rows as keys, and each change to the open list
 * must change the keys in step, since both are addressed by index. Deleted rows and keyboard
 * returns are held as pending state until a timer or the model's saving signal settles them.
 */
#include "TasksListState.h"

#include "TasksIslandModel.h"

#include <QTimer>

TasksListState::TasksListState(QObject *parent)
    : QObject(parent)
    , m_rows(new TaskRowsModel(this))
    , m_reorder(new GestureReorderController(this))
{
    connect(m_reorder, qOverload<>(&GestureReorderController::dragChanged), this,
            [this] { setReordering(m_reorder->dragging()); });
    connect(m_reorder, &GestureReorderController::moveRequested, this, &TasksListState::move);
    connect(m_reorder, &GestureReorderController::committed, this,
            &TasksListState::commitOpenOrder);
}

void TasksListState::setModel(TasksIslandModel *model)
{
    if (m_model == model)
        return;
    // Without this the former model's signals would go on driving the rows.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connect(m_model, &TasksIslandModel::tasksChanged, this, &TasksListState::followModel);
        // the last answer's rows come first (tasksChanged), then the keyboard goes back
        connect(m_model, &TasksIslandModel::savingChanged, this, &TasksListState::giveKeyboardBack);
    }
    Q_EMIT modelChanged();
    // With a null model this empties the open rows and the list.
    syncOpenOrdered();
}

void TasksListState::followModel()
{
    // While changes are with the store the rows keep what they show (a row the keyboard moved
    // twice would otherwise step back as the first move's answer comes), and follow the model
    // once every answer is in (the model reloads then).
    if (m_model && m_model->isSaving())
        return;
    if (m_isReordering)
        updateRows(); // the open rows wait for the next change after the drag
    else
        syncOpenOrdered();
}

void TasksListState::updateRows()
{
    QList<TaskRowsModel::Row> rows = m_openOrdered;
    if (m_model) {
        for (const TaskRowsModel::Row &row : m_model->doneRows()) {
            // A departing task is still listed by the model until its delete is requested, so it
            // is filtered out here.
            if (!m_departingIds.contains(row.id))
                rows.append(row);
        }
    }
    m_rows->setRows(rows);
}

void TasksListState::setReordering(bool reordering)
{
    if (m_isReordering == reordering)
        return;
    m_isReordering = reordering;
    Q_EMIT isReorderingChanged();
}

void TasksListState::syncOpenOrdered()
{
    QList<TaskRowsModel::Row> rows;
    if (m_model && m_departingIds.isEmpty()) {
        rows = m_model->openRows(); // shared, not copied
    } else if (m_model) {
        rows.reserve(m_model->openRows().size());
        for (const TaskRowsModel::Row &row : m_model->openRows()) {
            if (!m_departingIds.contains(row.id))
                rows.append(row);
        }
    }
    // Equal rows leave the controller's keys alone; a mere reorder or text change renews them but
    // does not emit openCountChanged().
    if (rows != m_openOrdered) {
        const bool countChanged = rows.size() != m_openOrdered.size();
        m_openOrdered = rows;
        QStringList keys;
        keys.reserve(rows.size());
        for (const TaskRowsModel::Row &row : std::as_const(m_openOrdered))
            keys.append(row.id);
        m_reorder->setKeyTexts(keys);
        if (countChanged)
            Q_EMIT openCountChanged();
    }
    // Runs even when the open rows are unchanged, because the done rows may differ.
    updateRows();
}

// Changes only what is shown: with rows A, B, C, moving 0 to 2 gives B, C, A in both rows and
// keys. Equal or out-of-range indexes do nothing.
void TasksListState::move(int from, int to)
{
    if (from < 0 || to < 0 || from >= m_openOrdered.size() || to >= m_openOrdered.size()
        || from == to)
        return;
    m_openOrdered.move(from, to);
    QStringList keys = m_reorder->keyTexts();
    keys.move(from, to);
    m_reorder->setKeyTexts(keys);
    updateRows();
}

void TasksListState::commitOpenOrder()
{
    if (!m_model)
        return;
    QStringList ids;
    ids.reserve(m_openOrdered.size());
    for (const TaskRowsModel::Row &row : std::as_const(m_openOrdered))
        ids.append(row.id);
    m_model->reorderOpenTasks(ids);
}

// Returns false, with nothing handed to the model, when the step leaves the list: of three rows,
// index 2 with step 1 gives 3.
bool TasksListState::moveOpenRow(int index, int step)
{
    const int to = index + step;
    if (index < 0 || index >= m_openOrdered.size() || to < 0 || to >= m_openOrdered.size()
        || to == index)
        return false;
    move(index, to);
    commitOpenOrder();
    return true;
}

void TasksListState::deleteAnimated(const QString &taskId)
{
    if (!m_model || m_departingIds.contains(taskId))
        return;
    // Marked before the rows are rebuilt, so a model reload during the exit cannot bring the row
    // back; a repeated call for the same id returns above.
    m_departingIds.insert(taskId);
    // A done task is not found here; updateRows() alone drops it.
    for (qsizetype k = 0; k < m_openOrdered.size(); ++k) {
        if (m_openOrdered.at(k).id == taskId) {
            m_openOrdered.removeAt(k);
            QStringList keys = m_reorder->keyTexts();
            keys.removeAt(k);
            m_reorder->setKeyTexts(keys);
            Q_EMIT openCountChanged();
            break;
        }
    }
    updateRows();
    Clock::shared().callLater(ExitDuration, this, [this, taskId] {
        if (m_model)
            m_model->requestDelete(taskId);
        // From here the id filters nothing, so a task the model still lists shows again at the
        // next sync.
        m_departingIds.remove(taskId);
    });
}

void TasksListState::returnKeyboard(const QString &taskId, int index, int stop)
{
    // Only one return is pending at a time; a later request replaces it.
    m_keyboardReturn = KeyboardReturn {taskId, index, stop};
    // the menu's item hands its change to the model after asking: its answer is awaited
    QTimer::singleShot(0, this, &TasksListState::giveKeyboardBack);
}

void TasksListState::giveKeyboardBack()
{
    // While a save runs the request stays pending, and savingChanged calls this again.
    if (!m_keyboardReturn || (m_model && m_model->isSaving()))
        return;
    // Cleared before the signal goes out, so a request made by a receiver is kept and this one is
    // emitted once.
    const KeyboardReturn back = *std::exchange(m_keyboardReturn, std::nullopt);
    Q_EMIT keyboardReturnRequested(back.taskId, back.index, back.stop);
}
