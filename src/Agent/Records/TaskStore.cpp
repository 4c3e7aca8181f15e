/*
 * Holds projects, tasks and reminders in memory and keeps one JSON file in step with them. The
 * constructor reads and decodes the file, adds missing seed projects and writes the result back
 * unless the file already has that form. From then on the record operations run inside
 * m_queue.sync(), while the private helpers such as indexOfTask() and save() do not enter the
 * queue themselves and count on being called from there. A change checks its ids first, edits the
 * StoredRecordLists in place and ends with save(), which keeps or undoes the edits of all three
 * lists together. Lookups hand out copies, so a result stays valid after the queue moves on.
 */
#include "TaskStore.h"

#include "Platform/Files/JsonCoding.h"
#include "Platform/Time/Clock.h"
#include "Storage/AppPaths.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <algorithm>
#include <limits>
#include <vector>

Q_LOGGING_CATEGORY(lcTaskStore, "app.brimlet.TaskStore")

namespace {
// Borrowed, not owned: whoever sets it keeps the store alive until another one, or null, is set.
TaskStore *g_sharedOverride = nullptr;

// With a non-const list the iterator can be written through, which seedProjects() relies on; no
// match gives list.end().
template<typename List, typename Pred> auto findFirst(List &list, Pred pred)
{
    return std::find_if(list.begin(), list.end(), pred);
}
} // namespace

QString TaskStoreError::description() const
{
    // Answered before the switch because this kind carries a reason and its text has no use for an
    // id.
    if (kind == Kind::SaveFailed)
        return QStringLiteral("Could not save: ") + reason;
    // The local name hides the member, hence the explicit this.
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
    // Already handled above; naming it lets the compiler point out a new kind that has no message
    // yet.
    case Kind::SaveFailed:
        break;
    }
    return id;
}

// Works on the members without the queue, since no other thread can know the object yet. A file
// that is absent or does not decode leaves the snapshot as it was constructed, so seeding starts
// from there.
TaskStore::TaskStore(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath.isEmpty() ? defaultFilePath() : filePath)
    , m_file(m_filePath)
    , m_queue(QStringLiteral("app.brimlet.task-store"))
{
    AgentStoreSnapshot snapshot;
    AgentStoreEncodings encodings;
    const std::optional<QByteArray> bytes = load(snapshot, encodings);
    // Kept for the comparison below. Seeding can change an order or an icon without adding a
    // project, so comparing sizes would not be enough.
    const QList<AgentProject> readProjects = snapshot.projects;
    seedProjects(snapshot.projects);
    // The file is brought to the program's own form at every start: the seeds, the keys in
    // order. A file already in that form, byte for byte, is not written again, only made
    // private and stamped. When seeding changed nothing, a file this store wrote (or found in
    // that form) and nobody changed since is taken as it is; any other is compared with what it
    // would be. Nobody asked for this write, so a failure only leaves the file as it was; the
    // seeds stay in memory.
    const bool seeded = snapshot.projects != readProjects;
    // The test of bytes comes first because the dereference depends on it. A seeded list rules out
    // the isAsWritten() shortcut: the file may be untouched and still lack what seeding has just
    // added.
    const bool ownForm
        = bytes && ((!seeded && m_file.isAsWritten()) || snapshot.isEncodedIn(*bytes));
    if (ownForm) {
        // the records' bytes are views into the file as read, which the store keeps
        m_readBytes = *bytes;
    } else {
        // Without encodings the lists below treat the bytes of their records as unknown, so
        // writeFile() encodes each one anew. Keeping them would also leave views into a buffer
        // that goes when the constructor returns.
        encodings = {};
    }
    // The seeds come in with the list and not through append(), so the journal starts empty and a
    // later rollback() cannot take them away.
    m_projects = StoredRecordList<AgentProject>(std::move(snapshot.projects),
                                                std::move(encodings.projects));
    m_tasks = StoredRecordList<AgentTask>(std::move(snapshot.tasks), std::move(encodings.tasks));
    m_reminders = StoredRecordList<AgentReminder>(std::move(snapshot.reminders),
                                                  std::move(encodings.reminders));
    if (ownForm) {
        m_file.keepAsWritten();
        return;
    }
    // Calls writeFile() and not save(): the journals are empty, so there is nothing to commit or
    // roll back.
    if (const Expected<void, QString> written = writeFile(); !written)
        qCWarning(lcTaskStore).noquote() << "start-up write failed:" << written.error();
}

TaskStore::~TaskStore() = default;

QString TaskStore::defaultFilePath()
{
    return AppPaths::agentDirectory() + QStringLiteral("/store.json");
}

// The override is looked up on each call. The default store is created by the first call that
// finds none, so setting an override before that keeps the default file from being read or
// written.
TaskStore &TaskStore::shared()
{
    if (g_sharedOverride)
        return *g_sharedOverride;
    static TaskStore store;
    return store;
}

void TaskStore::setShared(TaskStore *store)
{
    g_sharedOverride = store;
}

// Goes through the queue because saves use m_file there too.
AgentStoreLoadReport TaskStore::loadReport() const
{
    return m_queue.sync([&] { return m_file.report(); });
}

// Returns the bytes only when they decoded; otherwise the snapshot is left untouched. The caller
// needs them for the comparison with the program's own form and to keep the views in the encodings
// valid.
std::optional<QByteArray> TaskStore::load(AgentStoreSnapshot &snapshot,
                                          AgentStoreEncodings &encodings)
{
    std::optional<QByteArray> bytes = m_file.read();
    if (!bytes)
        return std::nullopt;
    Expected<AgentStoreSnapshot, QString> decoded = AgentStoreSnapshot::decode(*bytes, &encodings);
    if (!decoded) {
        m_file.markUnreadable(decoded.error());
        encodings = {};
        return std::nullopt;
    }
    snapshot = std::move(decoded).value();
    return bytes;
}

// Seeds are matched by exact name, so a renamed seed is added again at the next start, while an
// archived one still counts as present. Two of three seeds in the file: the third is appended, the
// size is 3 and they are numbered 0, 1, 2. One seed and one other project: two are appended, the
// size is 4 and the existing order stays.
void TaskStore::seedProjects(QList<AgentProject> &projects)
{
    QSet<QString> names;
    for (const AgentProject &project : std::as_const(projects))
        names.insert(project.name);
    for (size_t index = 0; index < SeedProjects.size(); ++index) {
        const QString name = QStringView(SeedProjects[index].name).toString();
        if (names.contains(name))
            continue;
        // The index may equal the order of an existing project; listProjects() then shows the one
        // that stands earlier in the list first.
        projects.append(AgentProject {QUuid::createUuid(), name,
                                      QStringView(SeedProjects[index].icon).toString(),
                                      qint64(index), false});
    }
    // With exactly the three seeds present, put them back in seed order and give them their
    // icons; with other projects around, leave the user's order alone.
    if (projects.size() != qsizetype(SeedProjects.size()))
        return;
    for (size_t index = 0; index < SeedProjects.size(); ++index) {
        const QStringView name(SeedProjects[index].name);
        auto it = findFirst(projects, [&](const AgentProject &p) { return p.name == name; });
        if (it == projects.end())
            continue;
        // The order is set back whenever only the seeds exist, but an icon that is already there
        // is kept.
        it->sortOrder = qint64(index);
        if (!it->icon)
            it->icon = QStringView(SeedProjects[index].icon).toString();
    }
}

// Has to be the last step of a change, after every list it touches has been edited: the file is
// written once and the three lists are then committed or rolled back as one. With nothing edited
// it still writes the file.
Expected<void, TaskStoreError> TaskStore::save()
{
    if (const Expected<void, QString> written = writeFile(); !written) {
        m_projects.rollback();
        m_tasks.rollback();
        m_reminders.rollback();
        return Unexpected(TaskStoreError::saveFailed(written.error()));
    }
    m_projects.commit();
    m_tasks.commit();
    m_reminders.commit();
    return {};
}

// encoded() fills in the bytes of new and replaced records and passes the others on as they are,
// so the cost of encoding follows the size of the change. The keys are listed alphabetically, in
// line with the ordered keys of the file.
Expected<void, QString> TaskStore::writeFile()
{
    using namespace Qt::Literals::StringLiterals;
    return m_file.write({{"projects"_L1, m_projects.encoded()},
                         {"reminders"_L1, m_reminders.encoded()},
                         {"tasks"_L1, m_tasks.encoded()}});
}

// Gives the first match, or -1. The index holds only until the next removal from m_tasks, so use
// it within the same queue block.
qsizetype TaskStore::indexOfTask(const QUuid &id) const
{
    const auto &tasks = m_tasks.records();
    const auto it = std::find_if(tasks.cbegin(), tasks.cend(),
                                 [&](const AgentTask &t) { return t.id == id; });
    return it == tasks.cend() ? -1 : it - tasks.cbegin();
}

// Archived projects count as well, so tasks can be created in them or moved to them.
bool TaskStore::hasProject(const QUuid &id) const
{
    const auto &projects = m_projects.records();
    return std::any_of(projects.cbegin(), projects.cend(),
                       [&](const AgentProject &p) { return p.id == id; });
}

QList<AgentProject> TaskStore::listProjects(bool includeArchived) const
{
    QList<AgentProject> projects = m_queue.sync([&] {
        QList<AgentProject> projects;
        for (const AgentProject &project : m_projects.records()) {
            if (includeArchived || !project.archived)
                projects.append(project);
        }
        return projects;
    });
    // Sorting works on the copy, outside the queue, so other callers do not wait for it. Being
    // stable, it leaves projects of equal order as they stand in the file.
    std::stable_sort(
        projects.begin(), projects.end(),
        [](const AgentProject &a, const AgentProject &b) { return a.sortOrder < b.sortOrder; });
    return projects;
}

// A filter that is not given lets every task through; when both are given, a task has to meet
// both.
QList<AgentTask> TaskStore::listTasks(std::optional<QUuid> projectId,
                                      std::optional<AgentTaskStatus> status) const
{
    return m_queue.sync([&] {
        // the tasks listed, put in order before they are copied (a task is large to move)
        std::vector<const AgentTask *> listed;
        for (const AgentTask &task : m_tasks.records()) {
            if (projectId && task.projectId != *projectId)
                continue;
            if (status && task.status != *status)
                continue;
            // The pointers lead into m_tasks and stay good because no change can run before this
            // block ends.
            listed.push_back(&task);
        }
        std::stable_sort(listed.begin(), listed.end(), [](const AgentTask *a, const AgentTask *b) {
            return AgentTask::listsBefore(*a, *b);
        });
        QList<AgentTask> tasks;
        tasks.reserve(qsizetype(listed.size()));
        for (const AgentTask *task : listed)
            tasks.append(*task);
        return tasks;
    });
}

QList<AgentTask> TaskStore::allTasks() const
{
    // The lambda's deduced return type drops the reference, so the caller gets its own implicitly
    // shared list and not a view of m_tasks.
    return m_queue.sync([&] { return m_tasks.records(); });
}

std::optional<AgentTask> TaskStore::task(const QUuid &id) const
{
    return m_queue.sync([&]() -> std::optional<AgentTask> {
        const qsizetype index = indexOfTask(id);
        if (index < 0)
            return std::nullopt;
        return m_tasks.at(index);
    });
}

Expected<AgentTask, TaskStoreError>
TaskStore::createTask(const QUuid &projectId, const QString &title,
                      const std::optional<QString> &notes, const std::optional<QDateTime> &dueAt,
                      bool allDay, AgentTaskSource source,
                      const std::optional<QString> &rawUtterance)
{
    // Read before waiting for the queue, so the stamp is the time of the call and not of its turn.
    const QDateTime now = Clock::shared().now();
    return m_queue.sync([&]() -> Expected<AgentTask, TaskStoreError> {
        if (!hasProject(projectId))
            return Unexpected(TaskStoreError::projectNotFound(projectId));
        // Starting at -1 gives the first task of a project order 0. Tasks of any status count:
        // orders 0, 1 and 5 make the new one 6.
        qint64 last = -1;
        for (const AgentTask &task : m_tasks.records()) {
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
        // Appends a copy, as the task is still needed for the return value. If the save fails, the
        // rollback takes it out again.
        m_tasks.append(task);
        if (const auto saved = save(); !saved)
            return Unexpected(saved.error());
        return task;
    });
}

// The whole record is replaced by the caller's, order and creation time included; only updatedAt
// is set here. A change made since the caller read the task is therefore overwritten.
Expected<void, TaskStoreError> TaskStore::updateTask(const AgentTask &task)
{
    const QDateTime now = Clock::shared().now();
    return m_queue.sync([&]() -> Expected<void, TaskStoreError> {
        const qsizetype index = indexOfTask(task.id);
        if (index < 0)
            return Unexpected(TaskStoreError::taskNotFound(task.id));
        if (!hasProject(task.projectId))
            return Unexpected(TaskStoreError::projectNotFound(task.projectId));
        AgentTask stored = task;
        stored.updatedAt = now;
        m_tasks.replace(index, std::move(stored));
        return save();
    });
}

Expected<void, TaskStoreError> TaskStore::setTaskStatus(const QUuid &id, AgentTaskStatus status)
{
    const QDateTime now = Clock::shared().now();
    return m_queue.sync([&]() -> Expected<void, TaskStoreError> {
        const qsizetype index = indexOfTask(id);
        if (index < 0)
            return Unexpected(TaskStoreError::taskNotFound(id));
        // Edited as a copy and put back through replace(), which journals the old record and drops
        // its stored bytes. Reading and replacing in one queue block keeps other changes from
        // slipping in between.
        AgentTask stored = m_tasks.at(index);
        stored.status = status;
        stored.updatedAt = now;
        m_tasks.replace(index, std::move(stored));
        return save();
    });
}

// The task and its reminders go in one save, so a failed write brings both back and no reminder is
// left without its task.
Expected<void, TaskStoreError> TaskStore::deleteTask(const QUuid &id)
{
    return m_queue.sync([&]() -> Expected<void, TaskStoreError> {
        if (indexOfTask(id) < 0)
            return Unexpected(TaskStoreError::taskNotFound(id));
        m_tasks.removeIf([&](const AgentTask &t) { return t.id == id; });
        m_reminders.removeIf([&](const AgentReminder &r) { return r.taskId == id; });
        return save();
    });
}

// The order number moves along unchanged and may equal one in the new project. When both ids are
// unknown, the project is the one reported.
Expected<void, TaskStoreError> TaskStore::moveTask(const QUuid &id, const QUuid &toProjectId)
{
    const QDateTime now = Clock::shared().now();
    return m_queue.sync([&]() -> Expected<void, TaskStoreError> {
        if (!hasProject(toProjectId))
            return Unexpected(TaskStoreError::projectNotFound(toProjectId));
        const qsizetype index = indexOfTask(id);
        if (index < 0)
            return Unexpected(TaskStoreError::taskNotFound(id));
        AgentTask stored = m_tasks.at(index);
        stored.projectId = toProjectId;
        stored.updatedAt = now;
        m_tasks.replace(index, std::move(stored));
        return save();
    });
}

// Positions in orderedIds become the order numbers. For B, C, A with C not open, B gets 0, A gets
// 2 and C keeps its number, so gaps are normal. Ids from other projects are ignored and tasks left
// out keep their order. The project is not looked up: an unknown one changes no task, yet the file
// is saved.
Expected<void, TaskStoreError> TaskStore::reorderTasks(const QList<QUuid> &orderedIds,
                                                       const QUuid &projectId)
{
    const QDateTime now = Clock::shared().now();
    return m_queue.sync([&]() -> Expected<void, TaskStoreError> {
        // an id given twice takes its last position
        QHash<QUuid, qsizetype> positions;
        positions.reserve(orderedIds.size());
        for (qsizetype position = 0; position < orderedIds.size(); ++position)
            positions.insert(orderedIds.at(position), position);
        // each id numbers the first task of the project that has it, when that one is open
        QSet<QUuid> seen;
        for (qsizetype index = 0; index < m_tasks.size(); ++index) {
            const AgentTask &task = m_tasks.at(index);
            if (task.projectId != projectId)
                continue;
            const auto position = positions.constFind(task.id);
            if (position == positions.cend() || seen.contains(task.id))
                continue;
            // Marked before the status test, so a first holder that is not open still keeps a
            // later task with the same id from being numbered.
            seen.insert(task.id);
            if (task.status != AgentTaskStatus::Open)
                continue;
            // The reference points into the list, so the edit is made on a copy. replace() keeps
            // the size, and the loop's index stays right.
            AgentTask numbered = task;
            numbered.sortOrder = *position;
            numbered.updatedAt = now;
            m_tasks.replace(index, std::move(numbered));
        }
        return save();
    });
}

QList<AgentReminder> TaskStore::listReminders(bool armedOnly) const
{
    return m_queue.sync([&] {
        if (!armedOnly)
            return m_reminders.records();
        QList<AgentReminder> armed;
        for (const AgentReminder &reminder : m_reminders.records()) {
            if (reminder.armed)
                armed.append(reminder);
        }
        return armed;
    });
}

std::optional<AgentReminder> TaskStore::reminder(const QUuid &id) const
{
    return m_queue.sync([&]() -> std::optional<AgentReminder> {
        const auto &reminders = m_reminders.records();
        const auto it = std::find_if(reminders.cbegin(), reminders.cend(),
                                     [&](const AgentReminder &r) { return r.id == id; });
        if (it == reminders.cend())
            return std::nullopt;
        return *it;
    });
}

// Should the file hold several reminders for the task, the first in file order is returned. An
// unknown task gives nullopt, just like a task without a reminder.
std::optional<AgentReminder> TaskStore::reminderForTask(const QUuid &taskId) const
{
    return m_queue.sync([&]() -> std::optional<AgentReminder> {
        const auto &reminders = m_reminders.records();
        const auto it = std::find_if(reminders.cbegin(), reminders.cend(),
                                     [&](const AgentReminder &r) { return r.taskId == taskId; });
        if (it == reminders.cend())
            return std::nullopt;
        return *it;
    });
}

Expected<AgentReminder, TaskStoreError> TaskStore::upsertReminder(const AgentReminder &reminder)
{
    return m_queue.sync([&]() -> Expected<AgentReminder, TaskStoreError> {
        if (indexOfTask(reminder.taskId) < 0)
            return Unexpected(TaskStoreError::taskNotFound(reminder.taskId));
        // a task has one reminder: arming it again reuses or replaces the one it had
        m_reminders.removeIf([&](const AgentReminder &r) {
            return r.taskId == reminder.taskId && r.id != reminder.id;
        });
        // Searched only after the removal, which shifts positions. Say r1 belongs to task t1 and
        // r2 to t2, and r2 is now passed for t1: r1 is removed, r2 moves from index 1 to 0 and is
        // replaced there.
        const auto &reminders = m_reminders.records();
        const auto it = std::find_if(reminders.cbegin(), reminders.cend(),
                                     [&](const AgentReminder &r) { return r.id == reminder.id; });
        if (it != reminders.cend())
            m_reminders.replace(it - reminders.cbegin(), reminder);
        else
            m_reminders.append(reminder);
        // A failed save also restores the reminders removed above.
        if (const auto saved = save(); !saved)
            return Unexpected(saved.error());
        return reminder;
    });
}

Expected<void, TaskStoreError> TaskStore::deleteReminder(const QUuid &id)
{
    return m_queue.sync([&]() -> Expected<void, TaskStoreError> {
        const auto &reminders = m_reminders.records();
        // Checked first because removeIf() does not tell whether it removed anything; an unknown
        // id thus returns its error without a write.
        if (std::none_of(reminders.cbegin(), reminders.cend(),
                         [&](const AgentReminder &r) { return r.id == id; }))
            return Unexpected(TaskStoreError::reminderNotFound(id));
        m_reminders.removeIf([&](const AgentReminder &r) { return r.id == id; });
        return save();
    });
}
