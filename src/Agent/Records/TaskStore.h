#pragma once

#include "Agent/Records/AgentStoreFile.h"
#include "Agent/Records/AgentStoreQueue.h"
#include "Agent/Records/AgentStoreSnapshot.h"
#include "Agent/Records/Expected.h"
#include "Agent/Records/StoredRecordList.h"

#include <QObject>
#include <QUuid>
#include <array>
#include <optional>

// Why a task store operation changed nothing. The descriptions reach the agent's model and the
// tasks screen as they stand: "Task not found: " and the identifier in upper case, or
// "Could not save: " and the reason the file could not be written.
struct TaskStoreError
{
    enum class Kind {
        ProjectNotFound,
        TaskNotFound,
        ReminderNotFound,
        ProjectHasOpenTasks,
        SaveFailed, // the change was undone because the file could not be written
    };
    Kind kind = Kind::TaskNotFound;
    QUuid id; // every kind but SaveFailed
    QString reason; // SaveFailed only

    static TaskStoreError projectNotFound(const QUuid &id)
    {
        return {Kind::ProjectNotFound, id, {}};
    }
    static TaskStoreError taskNotFound(const QUuid &id) { return {Kind::TaskNotFound, id, {}}; }
    static TaskStoreError reminderNotFound(const QUuid &id)
    {
        return {Kind::ReminderNotFound, id, {}};
    }
    static TaskStoreError saveFailed(const QString &reason)
    {
        return {Kind::SaveFailed, {}, reason};
    }

    QString description() const;
    friend bool operator==(const TaskStoreError &, const TaskStoreError &) = default;
};

// The personal agent's projects, tasks and reminders, kept in memory as one AgentStoreSnapshot
// and written whole to "store.json" (pretty-printed, sorted keys, ISO-8601 dates) after every
// change.
//
// Write-through: a change returns only after the file holds it. When the file cannot be written
// the change is undone in memory and the call fails with TaskStoreError::SaveFailed ("Could not
// save: " and the reason), which the caller shows; a change is never reported as done unless it
// is on disk. Reads answer from memory.
//
// Threads: the store may be called from any thread (the islands on the main thread, an agent
// tool, the reminder scheduler). Every operation runs on the store's own serial queue,
// "app.brimlet.task-store", while the caller waits, so each sees the effects of all earlier
// ones and two writers never lose an update.
//
// A change is made in place, on the records it touches, and undone when the write fails. The
// store keeps each record's bytes in the file (those of a record read at start point into the
// file as read), so a save encodes only the records that changed and costs about what writing
// the file's bytes costs: a store of 10,000 tasks in milliseconds.
//
// Start-up reads the file once. A file that does not read as a whole (not JSON, or any record
// in it unreadable) is kept aside (see AgentStoreFile) and the store starts from the seed
// projects.
class TaskStore : public QObject
{
    Q_OBJECT

public:
    // The seed projects every store holds: "Home", "Work", "Shopping" with their icons.
    struct Seed
    {
        const char16_t *name;
        const char16_t *icon;
    };
    static constexpr std::array<Seed, 3> SeedProjects {
        {{u"Home", u"house"}, {u"Work", u"briefcase"}, {u"Shopping", u"cart"}}};

    // An empty `filePath` means "store.json" in AppPaths::agentDirectory().
    explicit TaskStore(const QString &filePath = QString(), QObject *parent = nullptr);
    ~TaskStore() override;

    static QString defaultFilePath();
    // The program's store on the default file, created on first use; tests install their own.
    static TaskStore &shared();
    static void setShared(TaskStore *store); // nullptr restores the default store

    QString filePath() const { return m_filePath; }
    AgentStoreLoadReport loadReport() const;

    // Sorted by sortOrder; equal orders keep the stored order. Archived projects only on request.
    QList<AgentProject> listProjects(bool includeArchived = false) const;
    // Sorted by sortOrder, then createdAt; no project or status means any.
    QList<AgentTask> listTasks(std::optional<QUuid> projectId = std::nullopt,
                               std::optional<AgentTaskStatus> status = std::nullopt) const;
    std::optional<AgentTask> task(const QUuid &id) const;
    // Every task, in stored order, shared with the store until either side changes it: taking
    // it costs no copy of the tasks, and a screen can keep it and list from it in its own order.
    QList<AgentTask> allTasks() const;

    // A new open task at the end of its project (archived projects included).
    Expected<AgentTask, TaskStoreError>
    createTask(const QUuid &projectId, const QString &title,
               const std::optional<QString> &notes = std::nullopt,
               const std::optional<QDateTime> &dueAt = std::nullopt, bool allDay = false,
               AgentTaskSource source = AgentTaskSource::Manual,
               const std::optional<QString> &rawUtterance = std::nullopt);
    // Replaces the stored task with the same id, stamping updatedAt.
    Expected<void, TaskStoreError> updateTask(const AgentTask &task);
    Expected<void, TaskStoreError> setTaskStatus(const QUuid &id, AgentTaskStatus status);
    // Removes the task and every reminder of it.
    Expected<void, TaskStoreError> deleteTask(const QUuid &id);
    // Keeps the task's sortOrder; the project is checked first.
    Expected<void, TaskStoreError> moveTask(const QUuid &id, const QUuid &toProjectId);
    // Numbers the open tasks of the project by their position in `orderedIds`; positions of
    // ids that are not open tasks of that project still count. Writes the file in every case,
    // so it fails only when that write fails.
    Expected<void, TaskStoreError> reorderTasks(const QList<QUuid> &orderedIds,
                                                const QUuid &projectId);

    // Runs `change`, which calls this store's operations, on the store's queue after the
    // operations handed in before, and returns at once; the future gives the change's result once
    // it is done (the file holds it, or it failed). For a screen, whose frames must not wait on
    // the write.
    template<typename Change> auto post(Change &&change)
    {
        return m_queue.post(std::forward<Change>(change));
    }

    // In stored order.
    QList<AgentReminder> listReminders(bool armedOnly = false) const;
    std::optional<AgentReminder> reminder(const QUuid &id) const;
    std::optional<AgentReminder> reminderForTask(const QUuid &taskId) const;
    // Stores the reminder as the one reminder of its task: other reminders of that task go,
    // one with the same id is replaced in place, otherwise it is appended.
    Expected<AgentReminder, TaskStoreError> upsertReminder(const AgentReminder &reminder);
    Expected<void, TaskStoreError> deleteReminder(const QUuid &id);

private:
    // Everything below runs on m_queue, or in the constructor before the store is shared.
    // The file's content read into `snapshot` (with the bytes of each record when it finds them);
    // the file's bytes when they were read and decoded.
    std::optional<QByteArray> load(AgentStoreSnapshot &snapshot, AgentStoreEncodings &encodings);
    static void seedProjects(QList<AgentProject> &projects);
    // Writes the file with the changes made since the last save and keeps them; on failure
    // undoes them, so the content is as it was.
    Expected<void, TaskStoreError> save();
    Expected<void, QString> writeFile();
    qsizetype indexOfTask(const QUuid &id) const;
    bool hasProject(const QUuid &id) const;

    const QString m_filePath;
    AgentStoreFile m_file;
    QByteArray m_readBytes; // the file as read at start, which the bytes of unchanged records show
    StoredRecordList<AgentProject> m_projects;
    StoredRecordList<AgentTask> m_tasks;
    StoredRecordList<AgentReminder> m_reminders;
    mutable AgentStoreQueue m_queue; // last: stopped before the content goes
};
