#include "TasksListState.h"

#include "TasksIslandModel.h"

TasksListState::TasksListState(QObject *parent)
    : QObject(parent)
    , m_openRows(new TaskRowsModel(this))
    , m_doneRows(new TaskRowsModel(this))
{
    connect(this, &TasksListState::openOrderedChanged, this, [this] {
        m_openRows->setRows(m_openOrdered);
        makeMoreRows();
    });
    m_nextRows.setInterval(16); // a frame
    m_nextRows.setSingleShot(true);
    connect(&m_nextRows, &QTimer::timeout, this, [this] {
        m_rowsMade += RowsPerFrame;
        Q_EMIT rowsMadeChanged();
        makeMoreRows();
    });
}

void TasksListState::makeMoreRows()
{
    const int longest = int(std::max(m_openRows->rowCount(), m_doneRows->rowCount()));
    if (m_rowsMade < longest && !m_nextRows.isActive())
        m_nextRows.start();
}

void TasksListState::setModel(TasksIslandModel *model)
{
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model)
        connect(m_model, &TasksIslandModel::tasksChanged, this, &TasksListState::followModel);
    Q_EMIT modelChanged();
    syncOpenOrdered();
    updateDoneRows();
}

void TasksListState::followModel()
{
    if (!m_isReordering)
        syncOpenOrdered(); // a change during a drag waits for the next one after it
    updateDoneRows();
}

void TasksListState::updateDoneRows()
{
    m_doneRows->setRows(doneShown());
    makeMoreRows();
}

QVariantList TasksListState::doneShown() const
{
    QVariantList rows;
    if (!m_model)
        return rows;
    for (const QVariant &row : m_model->doneRows()) {
        if (!m_departingIds.contains(TaskRowsModel::idOf(row)))
            rows.append(row);
    }
    return rows;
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
    QVariantList rows;
    if (m_model) {
        for (const QVariant &row : m_model->openRows()) {
            if (!m_departingIds.contains(TaskRowsModel::idOf(row)))
                rows.append(row);
        }
    }
    if (rows == m_openOrdered)
        return;
    m_openOrdered = rows;
    Q_EMIT openOrderedChanged();
}

void TasksListState::move(int from, int to)
{
    if (from < 0 || to < 0 || from >= m_openOrdered.size() || to >= m_openOrdered.size()
        || from == to)
        return;
    m_openOrdered.move(from, to);
    Q_EMIT openOrderedChanged();
}

void TasksListState::commitOpenOrder()
{
    if (!m_model)
        return;
    QStringList ids;
    for (const QVariant &row : std::as_const(m_openOrdered))
        ids.append(TaskRowsModel::idOf(row));
    m_model->reorderOpenTasks(ids);
}

void TasksListState::deleteAnimated(const QString &taskId)
{
    if (!m_model || m_departingIds.contains(taskId))
        return;
    m_departingIds.insert(taskId);
    for (qsizetype k = 0; k < m_openOrdered.size(); ++k) {
        if (TaskRowsModel::idOf(m_openOrdered.at(k)) == taskId) {
            m_openOrdered.removeAt(k);
            Q_EMIT openOrderedChanged();
            break;
        }
    }
    updateDoneRows();
    Clock::shared().callLater(ExitDuration, this, [this, taskId] {
        if (m_model)
            m_model->requestDelete(taskId);
        m_departingIds.remove(taskId);
    });
}
