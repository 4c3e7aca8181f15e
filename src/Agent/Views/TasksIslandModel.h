#pragma once

#include "Agent/Dates/AgentCalendar.h"
#include "Agent/Records/AgentProject.h"
#include "Agent/Records/AgentReminder.h"
#include "Agent/Records/AgentTask.h"
#include "Agent/Views/AgentDateFormatter.h"
#include "Agent/Views/TaskRowsModel.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class NotificationAccess;
class ReminderArming;
class TaskStore;

// The tasks screen: the unarchived projects and their open and done tasks, the add row's draft,
// and every change the screen makes (add, tick, reorder, move, delete, arm and disarm), each
// written to the task store at once and read back from it, so the lists always show the store.
//
// A task ticked done while the screen shows stays where it was in the open list (drawn as done)
// until flushDeferredDone(), which the view calls when it goes away.
//
// A change the store cannot save is shown in `storeError` with the store's own words and leaves
// the screen's input as it was (the add row keeps its title and date), so nothing typed is lost;
// the next change that saves clears it. A reminder that cannot be armed or disarmed shows its
// reason in the notification banner.
class TasksIslandModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The island owns the tasks model.")

    Q_PROPERTY(QVariantList projects READ projectsForQml NOTIFY projectsChanged)
    Q_PROPERTY(QString selectedProjectId READ selectedProjectIdText WRITE setSelectedProjectIdText
                   NOTIFY selectedProjectIdChanged)
    Q_PROPERTY(bool showsAllProjects READ showsAllProjects NOTIFY selectedProjectIdChanged)
    Q_PROPERTY(bool showDone READ showDone WRITE setShowDone NOTIFY showDoneChanged)
    Q_PROPERTY(QString draftTitle READ draftTitle WRITE setDraftTitle NOTIFY draftTitleChanged)
    Q_PROPERTY(
        QDateTime draftDue READ draftDueForQml WRITE setDraftDueForQml NOTIFY draftDueChanged)
    Q_PROPERTY(bool hasDraftDue READ hasDraftDue NOTIFY draftDueChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY canAddChanged)
    Q_PROPERTY(
        QString notificationBanner READ notificationBannerText NOTIFY notificationBannerChanged)
    Q_PROPERTY(
        bool hasNotificationBanner READ hasNotificationBanner NOTIFY notificationBannerChanged)
    Q_PROPERTY(QString storeError READ storeError NOTIFY storeErrorChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY tasksChanged)
    Q_PROPERTY(QString focusedTaskId READ focusedTaskIdText NOTIFY focusedTaskIdChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    // Seconds ahead that a reminder armed for an undated task fires.
    static constexpr qint64 UndatedReminderDelaySeconds = 900;
    // the scheduler's words for notifications that are turned off
    static QString permissionBannerText();

    // Without a scheduler the screen arms nothing; without notification access it takes
    // notifications as allowed. Both must outlive the model. Ends with reload().
    TasksIslandModel(TaskStore *store, ReminderArming *scheduler,
                     NotificationAccess *access = nullptr, QObject *parent = nullptr);

    // The scheduler and the notification access arrive once the program has made them.
    void setScheduler(ReminderArming *scheduler) { m_scheduler = scheduler; }
    void setNotificationAccess(NotificationAccess *access) { m_access = access; }

    // Dates are written in the user's current calendar unless a test fixes one.
    void setCalendar(const std::optional<AgentCalendar> &calendar) { m_fixedCalendar = calendar; }

    // Called at the end of every task reload (the island re-sizes and reloads the calendar).
    std::function<void()> onStoreChanged;

    const QList<AgentProject> &projects() const { return m_projects; }
    // The tasks listed: the open ones (with those just ticked off) in their order, then the done
    // ones when shown, the latest first.
    QList<AgentTask> tasks() const;
    qsizetype listedCount() const { return m_listed.size(); }
    const QHash<QUuid, AgentReminder> &remindersByTaskId() const { return m_reminders; }
    std::optional<QUuid> selectedProjectId() const { return m_selectedProjectId; }
    void setSelectedProjectId(const std::optional<QUuid> &id);
    bool showDone() const { return m_showDone; }
    void setShowDone(bool show);
    QString draftTitle() const { return m_draftTitle; }
    void setDraftTitle(const QString &title);
    std::optional<QDateTime> draftDue() const { return m_draftDue; }
    void setDraftDue(const std::optional<QDateTime> &due);
    std::optional<QUuid> focusedTaskId() const { return m_focusedTaskId; }
    std::optional<QString> notificationBanner() const { return m_notificationBanner; }
    QString storeError() const { return m_storeError; }
    const QSet<QUuid> &deferredDoneIds() const { return m_deferredDoneIds; }

    QList<AgentTask> openTasks() const;
    QList<AgentTask> doneTasks() const;
    bool showsAllProjects() const { return !m_selectedProjectId.has_value(); }
    std::optional<QUuid> targetProjectId() const;
    bool canAdd() const;
    bool isArmed(const AgentTask &task) const;
    std::optional<QString> projectName(const QUuid &projectId) const;
    bool isEmpty() const { return m_listed.isEmpty(); }
    // Changes from the rows handed to the store have not all been answered yet.
    bool isSaving() const { return m_saving > 0; }

    // The row's due text: "Mar 5, 3:07 PM" in US English.
    QString dueText(const QDateTime &due) const;

    Q_INVOKABLE void reload();
    void focus(const QUuid &taskId);
    Q_INVOKABLE void addTask();
    void toggleDone(const AgentTask &task);
    Q_INVOKABLE void flushDeferredDone();
    void reorderOpenTasks(const QList<QUuid> &orderedIds);
    void moveTask(const AgentTask &task, const AgentProject &project);
    void requestDelete(const AgentTask &task);
    void armReminder(const AgentTask &task);
    void disarmReminder(const AgentTask &task);
    Q_INVOKABLE void enableNotifications();

    // The view's calls, by identifier; an unknown identifier does nothing.
    Q_INVOKABLE void toggleDone(const QString &taskId);
    Q_INVOKABLE void reorderOpenTasks(const QStringList &orderedIds);
    Q_INVOKABLE void moveTask(const QString &taskId, const QString &projectId);
    Q_INVOKABLE void requestDelete(const QString &taskId);
    Q_INVOKABLE void toggleReminder(const QString &taskId);
    // The calendar button: the current moment when no date is set, else none.
    Q_INVOKABLE void toggleDraftDue();
    // What the date picker shows: the draft's date, or now.
    Q_INVOKABLE QDateTime pickerDate() const;

    // for QML
    QVariantList projectsForQml() const;
    QString selectedProjectIdText() const;
    void setSelectedProjectIdText(const QString &id);
    QDateTime draftDueForQml() const { return m_draftDue.value_or(QDateTime()); }
    void setDraftDueForQml(const QDateTime &due);
    bool hasDraftDue() const { return m_draftDue.has_value(); }
    QString notificationBannerText() const { return m_notificationBanner.value_or(QString()); }
    bool hasNotificationBanner() const { return m_notificationBanner.has_value(); }
    // What the rows of openTasks() and doneTasks() show, in the same order; made at the first
    // read after a reload.
    const QList<TaskRowsModel::Row> &openRows();
    const QList<TaskRowsModel::Row> &doneRows();
    // Whether the rows are made: read since the last reload.
    bool hasRows() const { return !m_rowsStale; }
    QString focusedTaskIdText() const;
    QVariantMap texts() const;

Q_SIGNALS:
    void projectsChanged();
    void selectedProjectIdChanged();
    void showDoneChanged();
    void draftTitleChanged();
    void draftDueChanged();
    void canAddChanged();
    void notificationBannerChanged();
    void storeErrorChanged();
    void tasksChanged();
    void focusedTaskIdChanged();
    void savingChanged();
    // The add row added this task; the rows show it already.
    void taskAdded(const QString &taskId);

private:
    void reloadTasks();
    void scheduleReloadTasks();
    QCoro::Task<> armReminder(AgentTask task, QDateTime fireAt);
    QCoro::Task<> disarm(AgentTask task);
    // Whether a listed task shows among the open ones; and the listed tasks that do, or do not.
    bool showsAsOpen(const AgentTask &task) const;
    QList<AgentTask> listedShowingAsOpen(bool open) const;
    // Hands `change` (a call of the store's) to the store's queue, counting it as saving.
    template<typename Change> auto handToStore(Change change);
    // The store's answer to a change handed to it, noted (storeError()); nothing when the model
    // went meanwhile.
    template<typename Result> QCoro::Task<std::optional<Result>> answerTo(QFuture<Result> change);
    // The changes the rows ask for. Each is handed to the store's queue, so the frames do not wait
    // on the file's write, and the rows show it once the store answers.
    QCoro::Task<> createTask(QUuid projectId, QString title, std::optional<QDateTime> due);
    QCoro::Task<> setDone(AgentTask task);
    QCoro::Task<> reorder(QList<QUuid> orderedIds, QUuid projectId);
    QCoro::Task<> move(AgentTask task, AgentProject project);
    QCoro::Task<> deleteTask(AgentTask task);
    QCoro::Task<> syncAfterMutation(QUuid taskId);
    QCoro::Task<> refreshNotificationBanner();
    QCoro::Task<> askForNotifications();
    void setNotificationBanner(const std::optional<QString> &banner);
    void beginSaving();
    // An answer is in and taken: at the last one the rows read the store again.
    void endSaving();
    // Remembers a store failure, or clears the last one after a change that saved.
    template<typename Result> bool noteStoreResult(const Result &result);
    void setStoreError(const QString &error);
    std::optional<AgentTask> listedTask(const QString &taskId) const;
    TaskRowsModel::Row rowFor(const AgentTask &task, const QHash<QUuid, QString> &projectNames);
    void ensureRows();
    AgentCalendar calendar() const;
    QDateTime now() const;

    TaskStore *m_store;
    ReminderArming *m_scheduler;
    NotificationAccess *m_access;
    std::optional<AgentCalendar> m_fixedCalendar;

    QList<AgentProject> m_projects;
    // The store's tasks as last read, shared with it (no copy), and the ones listed, by their
    // place in it, in the order shown.
    QList<AgentTask> m_allTasks;
    QList<qsizetype> m_listed;
    QHash<QUuid, AgentReminder> m_reminders;
    std::optional<QUuid> m_selectedProjectId;
    QString m_draftTitle;
    std::optional<QDateTime> m_draftDue;
    bool m_showDone = true;
    std::optional<QUuid> m_focusedTaskId;
    std::optional<QString> m_notificationBanner;
    QString m_storeError;
    QSet<QUuid> m_deferredDoneIds;
    bool m_reloadScheduled = false;
    int m_saving = 0; // changes handed to the store and not yet answered
    bool m_adding = false; // a new task is being saved: the add row ignores another press
    QList<QUuid> m_addedIds; // added while other changes were with the store: told at the last
    bool m_lastCanAdd = false;

    QList<TaskRowsModel::Row> m_openRows;
    QList<TaskRowsModel::Row> m_doneRows;
    bool m_rowsStale = true; // the rows above are to be made again from the tasks listed
    AgentDateFormatter m_dates;
    QHash<QUuid, QString> m_projectIdTexts;
    QHash<QUuid, QString> m_taskIdTexts;
};
