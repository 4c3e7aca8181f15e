/*
 * Holds projects, tasks and reminders in one in-memory snapshot and mirrors it to a JSON file. The
 * constructor reads the file, adds missing seed projects and schedules a write. From then on a
 * change takes m_mutex, looks up the records it depends on, edits the snapshot and calls
 * persist(), which schedules the whole snapshot for writing. The private helpers load(),
 * seedProjects(), persist(), findTask() and hasProject() take no lock themselves and rely on the
 * caller holding it. Queries hand out copies, and a change refused with a TaskStoreError leaves
 * the snapshot as it was.
 */
#include "TaskStore.h"

#include "Platform/Clock.h"
#include "Platform/JsonCoding.h"
#include "Storage/AppPaths.h"

#include <QSet>
#include <algorithm>
#include <limits>

namespace {
// Not owned: the store set here must live as long as shared() may return it. Null means the
// built-in store.
TaskStore *g_sharedOverride = nullptr;

// Works for const and mutable lists. On a mutable QList, begin() detaches from copies that still
// share its data, so edits through the iterator do not reach a snapshot waiting to be written.
template<typename List, typename Pred> auto findFirst(List &list, Pred pred)
{
    return std::find_if(list.begin(), list.end(), pred);
}
} // namespace

QString TaskStoreError::description() const
{
    // The local name hides the member, hence this-> in its own initializer.
    const QString id = JsonCoding::uuidString(this->id);
    switch (kind) {
    case Kind::ProjectNotFound:
        return QStringLiteral("Project not found: ") + id;
    case Kind::TaskNotFound:
        return QStringLiteral("Task not found: ") + id;
    case Kind::ReminderNotFound:
        return QStringLiteral("Reminder not found: ") + id;
    case Kind::ProjectHasOpenTasks:
        return QStringLiteral("Project still has open tasks: ") + id;
    }
    return id;
}

TaskStore::TaskStore(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath.isEmpty() ? defaultFilePath() : filePath)
    , m_file(m_filePath, QStringLiteral("app.brimlet.task-store"))
{
    QMutexLocker lock(&m_mutex);
    load();
    // Must follow load(), which replaces the whole snapshot and would discard projects seeded
    // earlier.
    seedProjects();
    persist(); // a store that was read is rewritten at every start, changed or not
}

TaskStore::~TaskStore() = default;

QString TaskStore::defaultFilePath()
{
    return AppPaths::agentDirectory() + QStringLiteral("/store.json");
}

TaskStore &TaskStore::shared()
{
    if (g_sharedOverride)
        return *g_sharedOverride;
    // Built at the first call that finds no override, so setting one beforehand keeps the default
    // file from being opened.
    static TaskStore store;
    return store;
}

void TaskStore::setShared(TaskStore *store)
{
    g_sharedOverride = store;
}

AgentStoreLoadReport TaskStore::loadReport() const
{
    return m_file.report();
}

void TaskStore::flush()
{
    m_file.flush();
}

void TaskStore::load()
{
    // Without a readable object the snapshot stays empty, and seedProjects() then creates the full
    // set of seeds.
    const std::optional<QJsonObject> object = m_file.readObject();
    if (!object)
        return;
    AgentStoreSnapshot::Decoded decoded = AgentStoreSnapshot::fromJson(*object);
    // Problems in single records do not reject the file: they are noted for loadReport(), and what
    // could be decoded is used.
    if (!decoded.issues.clean())
        m_file.markRecovered(decoded.issues.droppedRecords, decoded.issues.firstProblem);
    m_snapshot = std::move(decoded.snapshot);
}

void TaskStore::seedProjects()
{
    // Names are compared exactly, and archived projects count as well, so an archived seed is not
    // created a second time. A renamed seed is missing by its old name and is added again.
    QSet<QString> names;
    for (const AgentProject &project : std::as_const(m_snapshot.projects))
        names.insert(project.name);
    for (size_t index = 0; index < SeedProjects.size(); ++index) {
        const QString name = QStringView(SeedProjects[index].name).toString();
        if (names.contains(name))
            continue;
        m_snapshot.projects.append(AgentProject {QUuid::createUuid(), name,
                                                 QStringView(SeedProjects[index].icon).toString(),
                                                 qint64(index), false});
    }
    // With exactly the three seeds present, put them back in seed order and give them their
    // icons; with other projects around, leave the user's order alone.
    if (m_snapshot.projects.size() != qsizetype(SeedProjects.size()))
        return;
    // The loop above ensured that each seed name is present, so an equal count means there are no
    // other projects.
    for (size_t index = 0; index < SeedProjects.size(); ++index) {
        const QStringView name(SeedProjects[index].name);
        auto it
            = findFirst(m_snapshot.projects, [&](const AgentProject &p) { return p.name == name; });
        if (it == m_snapshot.projects.end())
            continue;
        it->sortOrder = qint64(index);
        // Fills in a missing icon but leaves an existing one alone.
        if (!it->icon)
            it->icon = QStringView(SeedProjects[index].icon).toString();
    }
}

// Call with m_mutex held, since the snapshot is copied here. The closure owns that copy and needs
// neither the lock nor this object when it is turned into JSON later.
void TaskStore::persist()
{
    // the copy shares the lists until the next change detaches them
    m_file.scheduleWrite([snapshot = m_snapshot] { return JsonCoding::pretty(snapshot.toJson()); });
}

// The pointer leads into the list: use it only while the lock is held and before tasks are added
// or removed.
AgentTask *TaskStore::findTask(const QUuid &id)
{
    auto it = findFirst(m_snapshot.tasks, [&](const AgentTask &t) { return t.id == id; });
    return it == m_snapshot.tasks.end() ? nullptr : &*it;
}

bool TaskStore::hasProject(const QUuid &id) const
{
    return std::any_of(m_snapshot.projects.begin(), m_snapshot.projects.end(),
                       [&](const AgentProject &p) { return p.id == id; });
}

QList<AgentProject> TaskStore::listProjects(bool includeArchived) const
{
    QMutexLocker lock(&m_mutex);
    QList<AgentProject> projects;
    for (const AgentProject &project : m_snapshot.projects) {
        if (includeArchived || !project.archived)
            projects.append(project);
    }
    // The result is a private copy by now, so sorting it need not hold up other users of the
    // store. The sort is stable: projects of equal order keep their stored sequence.
    lock.unlock();
    std::stable_sort(
        projects.begin(), projects.end(),
        [](const AgentProject &a, const AgentProject &b) { return a.sortOrder < b.sortOrder; });
    return projects;
}

// An absent filter accepts everything; with both given a task must satisfy both.
QList<AgentTask> TaskStore::listTasks(std::optional<QUuid> projectId,
                                      std::optional<AgentTaskStatus> status) const
{
    QMutexLocker lock(&m_mutex);
    QList<AgentTask> tasks;
    for (const AgentTask &task : m_snapshot.tasks) {
        if (projectId && task.projectId != *projectId)
            continue;
        if (status && task.status != *status)
            continue;
        tasks.append(task);
    }
    lock.unlock();
    std::stable_sort(tasks.begin(), tasks.end(), [](const AgentTask &a, const AgentTask &b) {
        // Orders are numbered within each project, so a list across projects interleaves them: the
        // tasks with order 0 come first, oldest first, then those with order 1.
        if (a.sortOrder != b.sortOrder)
            return a.sortOrder < b.sortOrder;
        return a.createdAt < b.createdAt;
    });
    return tasks;
}

std::optional<AgentTask> TaskStore::task(const QUuid &id) const
{
    QMutexLocker lock(&m_mutex);
    auto it = findFirst(m_snapshot.tasks, [&](const AgentTask &t) { return t.id == id; });
    if (it == m_snapshot.tasks.end())
        return std::nullopt;
    return *it;
}

Expected<AgentTask, TaskStoreError>
TaskStore::createTask(const QUuid &projectId, const QString &title,
                      const std::optional<QString> &notes, const std::optional<QDateTime> &dueAt,
                      bool allDay, AgentTaskSource source,
                      const std::optional<QString> &rawUtterance)
{
    const QDateTime now = Clock::shared().now();
    QMutexLocker lock(&m_mutex);
    if (!hasProject(projectId))
        return Unexpected(TaskStoreError::projectNotFound(projectId));
    // Starting at -1 gives the first task of a project order 0. Orders 0 and 4 lead to 5, gaps are
    // not filled, and finished tasks count too.
    qint64 last = -1;
    for (const AgentTask &task : std::as_const(m_snapshot.tasks)) {
        if (task.projectId == projectId)
            last = std::max(last, task.sortOrder);
    }
    AgentTask task;
    task.id = QUuid::createUuid();
    task.projectId = projectId;
    task.title = title;
    task.notes = notes;
    task.status = AgentTaskStatus::Open;
    task.createdAt = now;
    task.updatedAt = now;
    task.dueAt = dueAt;
    task.allDay = allDay;
    task.source = source;
    task.rawUtterance = rawUtterance;
    // a hand-edited order at the very top of the range stays there instead of wrapping
    task.sortOrder = last == std::numeric_limits<qint64>::max() ? last : last + 1;
    m_snapshot.tasks.append(task);
    persist();
    return task;
}

// Replaces the whole stored record with the caller's, including project, status and order, so
// fields left at stale values overwrite newer ones. Only updatedAt is set here.
Expected<void, TaskStoreError> TaskStore::updateTask(const AgentTask &task)
{
    const QDateTime now = Clock::shared().now();
    QMutexLocker lock(&m_mutex);
    AgentTask *stored = findTask(task.id);
    if (!stored)
        return Unexpected(TaskStoreError::taskNotFound(task.id));
    // Checked before the assignment, so that a task cannot end up pointing to a project that does
    // not exist.
    if (!hasProject(task.projectId))
        return Unexpected(TaskStoreError::projectNotFound(task.projectId));
    *stored = task;
    stored->updatedAt = now;
    persist();
    return {};
}

// Leaves the task's reminder untouched; AgentSessionController::complete() follows up with
// syncAfterTaskMutation() for that.
Expected<void, TaskStoreError> TaskStore::setTaskStatus(const QUuid &id, AgentTaskStatus status)
{
    const QDateTime now = Clock::shared().now();
    QMutexLocker lock(&m_mutex);
    AgentTask *stored = findTask(id);
    if (!stored)
        return Unexpected(TaskStoreError::taskNotFound(id));
    stored->status = status;
    stored->updatedAt = now;
    persist();
    return {};
}

Expected<void, TaskStoreError> TaskStore::deleteTask(const QUuid &id)
{
    QMutexLocker lock(&m_mutex);
    if (!findTask(id))
        return Unexpected(TaskStoreError::taskNotFound(id));
    m_snapshot.tasks.removeIf([&](const AgentTask &t) { return t.id == id; });
    // Removed under the same lock as the task, so no reader sees a reminder whose task has just
    // gone.
    m_snapshot.reminders.removeIf([&](const AgentReminder &r) { return r.taskId == id; });
    persist();
    return {};
}

Expected<void, TaskStoreError> TaskStore::moveTask(const QUuid &id, const QUuid &toProjectId)
{
    const QDateTime now = Clock::shared().now();
    QMutexLocker lock(&m_mutex);
    if (!hasProject(toProjectId))
        return Unexpected(TaskStoreError::projectNotFound(toProjectId));
    AgentTask *stored = findTask(id);
    if (!stored)
        return Unexpected(TaskStoreError::taskNotFound(id));
    // The order from the old project is kept. If a task there already has the same number,
    // listTasks() puts the older one first.
    stored->projectId = toProjectId;
    stored->updatedAt = now;
    persist();
    return {};
}

void TaskStore::reorderTasks(const QList<QUuid> &orderedIds, const QUuid &projectId)
{
    QMutexLocker lock(&m_mutex);
    // Skipped ids still use up their position: for A, X, B with X already done, A gets 0 and B
    // gets 2, which preserves their sequence. An id given twice ends with its later position, and
    // open tasks not listed keep their old order.
    for (qsizetype position = 0; position < orderedIds.size(); ++position) {
        auto it = findFirst(m_snapshot.tasks, [&](const AgentTask &t) {
            return t.id == orderedIds.at(position) && t.projectId == projectId;
        });
        if (it == m_snapshot.tasks.end() || it->status != AgentTaskStatus::Open)
            continue;
        it->sortOrder = position;
        it->updatedAt = Clock::shared().now();
    }
    persist();
}

QList<AgentReminder> TaskStore::listReminders(bool armedOnly) const
{
    QMutexLocker lock(&m_mutex);
    if (!armedOnly)
        return m_snapshot.reminders;
    QList<AgentReminder> armed;
    for (const AgentReminder &reminder : m_snapshot.reminders) {
        if (reminder.armed)
            armed.append(reminder);
    }
    return armed;
}

std::optional<AgentReminder> TaskStore::reminder(const QUuid &id) const
{
    QMutexLocker lock(&m_mutex);
    auto it = findFirst(m_snapshot.reminders, [&](const AgentReminder &r) { return r.id == id; });
    if (it == m_snapshot.reminders.end())
        return std::nullopt;
    return *it;
}

std::optional<AgentReminder> TaskStore::reminderForTask(const QUuid &taskId) const
{
    QMutexLocker lock(&m_mutex);
    // The first match is enough for reminders stored through upsertReminder(), which leaves one
    // per task.
    auto it = findFirst(m_snapshot.reminders,
                        [&](const AgentReminder &r) { return r.taskId == taskId; });
    if (it == m_snapshot.reminders.end())
        return std::nullopt;
    return *it;
}

Expected<AgentReminder, TaskStoreError> TaskStore::upsertReminder(const AgentReminder &reminder)
{
    QMutexLocker lock(&m_mutex);
    if (!findTask(reminder.taskId))
        return Unexpected(TaskStoreError::taskNotFound(reminder.taskId));
    // a task has one reminder: arming it again reuses or replaces the one it had
    m_snapshot.reminders.removeIf(
        [&](const AgentReminder &r) { return r.taskId == reminder.taskId && r.id != reminder.id; });
    // If task T has reminder r1, storing r2 for T has just removed r1 and now appends r2, while
    // storing r1 again overwrites it in place.
    auto it = findFirst(m_snapshot.reminders,
                        [&](const AgentReminder &r) { return r.id == reminder.id; });
    if (it != m_snapshot.reminders.end())
        *it = reminder;
    else
        m_snapshot.reminders.append(reminder);
    persist();
    return reminder;
}

Expected<void, TaskStoreError> TaskStore::deleteReminder(const QUuid &id)
{
    QMutexLocker lock(&m_mutex);
    const qsizetype removed
        = m_snapshot.reminders.removeIf([&](const AgentReminder &r) { return r.id == id; });
    // The number removed doubles as the existence check; with none removed there is nothing to
    // write.
    if (removed == 0)
        return Unexpected(TaskStoreError::reminderNotFound(id));
    persist();
    return {};
}
