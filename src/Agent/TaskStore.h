#pragma once

#include "Agent/AgentStoreFile.h"
#include "Agent/AgentStoreSnapshot.h"
#include "Agent/Expected.h"

#include <QMutex>
#include <QObject>
#include <QUuid>
#include <array>
#include <optional>

// Why a task store operation changed nothing. The descriptions reach the agent's model and the
// tasks screen as they stand: "Task not found: " and the identifier in upper case.
struct TaskStoreError
{
    enum class Kind { ProjectNotFound, TaskNotFound, ReminderNotFound, ProjectHasOpenTasks };
    Kind kind = Kind::TaskNotFound;
    QUuid id;

    static TaskStoreError projectNotFound(const QUuid &id) { return {Kind::ProjectNotFound, id}; }
    static TaskStoreError taskNotFound(const QUuid &id) { return {Kind::TaskNotFound, id}; }
    static TaskStoreError reminderNotFound(const QUuid &id) { return {Kind::ReminderNotFound, id}; }

    QString description() const;
    friend bool operator==(const TaskStoreError &, const TaskStoreError &) = default;
};

// The personal agent's projects, tasks and reminders, kept in memory as one AgentStoreSnapshot
// and written whole to "store.json" (pretty-printed, sorted keys, ISO-8601 dates) after every
// change.
//
// Threads: the store may be called from any thread (the islands on the main thread, an agent
// tool elsewhere). Calls are serialised, so each sees the effects of all earlier ones and two
// writers never lose an update. Every call works on memory and returns at once; the file is
// encoded and replaced on the store's own thread, "app.brimlet.task-store", right after the
// change, so the island never waits for the disk (a save of 10,000 tasks takes a few hundred
// milliseconds). flush() waits until the file holds every change made so far; destroying the store
// flushes. Anything that reads the file itself, rather than asking the store, flushes first.
//
// Start-up reads the file once; a file that does not read completely is kept aside (see
// AgentStoreFile) and the records that did read are kept.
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
    // Waits until the file holds every change made so far.
    void flush();

    // Sorted by sortOrder; equal orders keep the stored order. Archived projects only on request.
    QList<AgentProject> listProjects(bool includeArchived = false) const;
    // Sorted by sortOrder, then createdAt; no project or status means any.
    QList<AgentTask> listTasks(std::optional<QUuid> projectId = std::nullopt,
                               std::optional<AgentTaskStatus> status = std::nullopt) const;
    std::optional<AgentTask> task(const QUuid &id) const;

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
    // ids that are not open tasks of that project still count. Writes the file in every case.
    void reorderTasks(const QList<QUuid> &orderedIds, const QUuid &projectId);

    // In stored order.
    QList<AgentReminder> listReminders(bool armedOnly = false) const;
    std::optional<AgentReminder> reminder(const QUuid &id) const;
    std::optional<AgentReminder> reminderForTask(const QUuid &taskId) const;
    // Stores the reminder as the one reminder of its task: other reminders of that task go,
    // one with the same id is replaced in place, otherwise it is appended.
    Expected<AgentReminder, TaskStoreError> upsertReminder(const AgentReminder &reminder);
    Expected<void, TaskStoreError> deleteReminder(const QUuid &id);

private:
    // Called with m_mutex held.
    void load();
    void seedProjects();
    void persist();
    AgentTask *findTask(const QUuid &id);
    bool hasProject(const QUuid &id) const;

    const QString m_filePath;
    mutable QMutex m_mutex; // guards m_snapshot
    AgentStoreSnapshot m_snapshot;
    AgentStoreFile m_file; // last: destroyed (and flushed) first
};
