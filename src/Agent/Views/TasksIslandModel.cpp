/*
 * Stands between the task store and the tasks screen: it lists the store's tasks by project and
 * status, and sends the user's changes back. A reload keeps places in the store's list, and the
 * display rows are made from them only when first read. A change goes through handToStore, which
 * counts it as being saved, then answerTo, which waits for the result, then endSaving, which
 * reloads once no change is pending. Each counted change needs its endSaving, or reloads stay
 * blocked. The work runs in coroutines that may outlast the model, so they check that it still
 * exists after waiting.
 */
#include "TasksIslandModel.h"

#include "Agent/Records/TaskStore.h"
#include "Agent/Reminders/ReminderArming.h"
#include "AgentDateText.h"
#include "NotificationAccess.h"
#include "Platform/Files/JsonCoding.h"
#include "Platform/Time/Clock.h"

#include <QCoroFuture>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <iterator>

namespace {

// Empty text means no id here, as textOf writes it; text that does not parse gives no id either.
std::optional<QUuid> uuidOf(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return JsonCoding::parseUuid(text);
}

// A change handed to the store's queue. Each is named before it is awaited, not made inside
// co_await: GCC 12 destroys lambda captures there twice.
using StoreChange = QFuture<Expected<void, TaskStoreError>>;

QString textOf(const std::optional<QUuid> &id)
{
    return id ? JsonCoding::uuidString(*id) : QString();
}

} // namespace

TasksIslandModel::TasksIslandModel(TaskStore *store, ReminderArming *scheduler,
                                   NotificationAccess *access, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_scheduler(scheduler)
    , m_access(access)
{
    // The store is read right here, so it has to be there before the model is made.
    reload();
}

QString TasksIslandModel::permissionBannerText()
{
    // This text is also a mark: refreshNotificationBanner compares the banner with it to tell its
    // own message from the error of a failed reminder.
    return ReminderSchedulerError::permissionDenied().description();
}

AgentCalendar TasksIslandModel::calendar() const
{
    return m_fixedCalendar ? *m_fixedCalendar : AgentCalendar::current();
}

QDateTime TasksIslandModel::now() const
{
    return Clock::shared().now();
}

// --- published state

void TasksIslandModel::setSelectedProjectId(const std::optional<QUuid> &id)
{
    const bool changed = m_selectedProjectId != id;
    m_selectedProjectId = id;
    if (changed)
        Q_EMIT selectedProjectIdChanged();
    scheduleReloadTasks(); // also for the value it had: the chip reloads
    // canAdd() is computed from the title, the selection and the projects, so m_lastCanAdd holds
    // the value last announced and the signal goes out only when it flips. Whatever changes one of
    // the three has to make this comparison.
    if (canAdd() != m_lastCanAdd) {
        m_lastCanAdd = canAdd();
        Q_EMIT canAddChanged();
    }
}

void TasksIslandModel::setShowDone(bool show)
{
    const bool changed = m_showDone != show;
    m_showDone = show;
    if (changed)
        Q_EMIT showDoneChanged();
    scheduleReloadTasks();
}

void TasksIslandModel::setDraftTitle(const QString &title)
{
    if (m_draftTitle == title)
        return;
    m_draftTitle = title;
    Q_EMIT draftTitleChanged();
    if (canAdd() != m_lastCanAdd) {
        m_lastCanAdd = canAdd();
        Q_EMIT canAddChanged();
    }
}

void TasksIslandModel::setDraftDue(const std::optional<QDateTime> &due)
{
    if (m_draftDue == due)
        return;
    m_draftDue = due;
    Q_EMIT draftDueChanged();
}

void TasksIslandModel::setNotificationBanner(const std::optional<QString> &banner)
{
    if (m_notificationBanner == banner)
        return;
    m_notificationBanner = banner;
    Q_EMIT notificationBannerChanged();
}

void TasksIslandModel::setStoreError(const QString &error)
{
    if (m_storeError == error)
        return;
    m_storeError = error;
    Q_EMIT storeErrorChanged();
}

void TasksIslandModel::beginSaving()
{
    // Only the step from 0 to 1 is announced: two overlapping changes give one signal at the start
    // and one when the second answer is in.
    if (m_saving++ == 0)
        Q_EMIT savingChanged();
}

void TasksIslandModel::endSaving()
{
    if (--m_saving > 0)
        return;
    // the rows read the store once every answer is in: a read before would wait on the writes
    // still queued, and show a state the next answer changes again
    reloadTasks();
    // Announced after the reload, so a listener can already find the new task in the list. The
    // exchange empties the member first, so ids added while the signals run are left for a later
    // round.
    for (const QUuid &id : std::exchange(m_addedIds, {}))
        Q_EMIT taskAdded(JsonCoding::uuidString(id));
    Q_EMIT savingChanged();
}

template<typename Result> bool TasksIslandModel::noteStoreResult(const Result &result)
{
    // A success clears the error of an earlier change, so the text belongs to the latest answer.
    setStoreError(result ? QString() : result.error().description());
    return bool(result);
}

// --- derived

QList<AgentTask> TasksIslandModel::tasks() const
{
    QList<AgentTask> listed;
    listed.reserve(m_listed.size());
    // m_listed holds places in m_allTasks, not tasks, so the two may only be replaced together, as
    // reloadTasks does.
    for (const qsizetype index : m_listed)
        listed.append(m_allTasks.at(index));
    return listed;
}

bool TasksIslandModel::showsAsOpen(const AgentTask &task) const
{
    // one ticked off just now keeps its place among the open ones until the list is left
    return task.status == AgentTaskStatus::Open || m_deferredDoneIds.contains(task.id);
}

QList<AgentTask> TasksIslandModel::listedShowingAsOpen(bool open) const
{
    // Keeps the order of m_listed, so both halves come out sorted as the reload left them.
    QList<AgentTask> tasks;
    for (const qsizetype index : m_listed) {
        const AgentTask &task = m_allTasks.at(index);
        if (showsAsOpen(task) == open)
            tasks.append(task);
    }
    return tasks;
}

QList<AgentTask> TasksIslandModel::openTasks() const
{
    return listedShowingAsOpen(true);
}

QList<AgentTask> TasksIslandModel::doneTasks() const
{
    return listedShowingAsOpen(false);
}

std::optional<QUuid> TasksIslandModel::targetProjectId() const
{
    // With all projects shown, a new task goes into the first project of the list; with no project
    // at all there is no target and nothing can be added.
    if (m_selectedProjectId)
        return m_selectedProjectId;
    if (!m_projects.isEmpty())
        return m_projects.first().id;
    return std::nullopt;
}

bool TasksIslandModel::canAdd() const
{
    return !m_draftTitle.trimmed().isEmpty() && targetProjectId().has_value();
}

bool TasksIslandModel::isArmed(const AgentTask &task) const
{
    const auto it = m_reminders.constFind(task.id);
    return it != m_reminders.constEnd() && it->armed;
}

std::optional<QString> TasksIslandModel::projectName(const QUuid &projectId) const
{
    for (const AgentProject &project : m_projects) {
        if (project.id == projectId)
            return project.name;
    }
    return std::nullopt;
}

QString TasksIslandModel::dueText(const QDateTime &due) const
{
    return AgentDateText::dueText(due, calendar());
}

// --- loading

void TasksIslandModel::reload()
{
    m_projects = m_store->listProjects(false);
    Q_EMIT projectsChanged();
    // Has to follow the new project list, which projectName() searches.
    if (m_selectedProjectId && !projectName(*m_selectedProjectId))
        setSelectedProjectId(std::nullopt); // archived or gone: back to all projects
    // The projects alone can flip this: with a title typed, losing the last project makes adding
    // impossible.
    if (canAdd() != m_lastCanAdd) {
        m_lastCanAdd = canAdd();
        Q_EMIT canAddChanged();
    }
    reloadTasks();
    // Not waited for: the banner changes later, when the status is known.
    refreshNotificationBanner();
}

void TasksIslandModel::scheduleReloadTasks()
{
    // Several requests in one turn of the event loop become one reload; focus() on a finished task
    // asks twice and gets one timer.
    if (m_reloadScheduled)
        return;
    m_reloadScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the reload, so a request made while it runs gets a timer of its own.
        m_reloadScheduled = false;
        reloadTasks();
    });
}

void TasksIslandModel::reloadTasks()
{
    if (isSaving())
        return; // at the last answer
    const std::optional<QUuid> selected = m_selectedProjectId;
    // The store's list is shared, not copied, and what is listed is kept as places in it: at
    // 10,000 tasks copying and freeing the tasks took longer than a frame.
    m_allTasks = m_store->allTasks();
    const QList<AgentTask> &all = std::as_const(m_allTasks);
    QList<qsizetype> open;
    QList<qsizetype> done;
    for (qsizetype index = 0; index < all.size(); ++index) {
        const AgentTask &task = all.at(index);
        if (selected && task.projectId != *selected)
            continue;
        // With finished tasks hidden, an open task and one ticked off just now both go to the open
        // list, while one finished earlier goes to neither.
        if (task.status == AgentTaskStatus::Open)
            open.append(index);
        else if (task.status == AgentTaskStatus::Done && m_deferredDoneIds.contains(task.id))
            open.append(index); // ticked off just now: in its place until the list is left
        else if (task.status == AgentTaskStatus::Done && m_showDone)
            done.append(index);
    }
    // the open ones by their order, then when they were made; the done ones latest first (equal
    // ones keep the store's order)
    std::stable_sort(open.begin(), open.end(), [&all](qsizetype a, qsizetype b) {
        return AgentTask::listsBefore(all.at(a), all.at(b));
    });
    std::stable_sort(done.begin(), done.end(), [&all](qsizetype a, qsizetype b) {
        return all.at(a).updatedAt > all.at(b).updatedAt;
    });
    m_listed = std::move(open);
    // The open ones come first, then the done ones; each part keeps its own sorting.
    m_listed.append(done);

    // a task's first reminder is its reminder
    QHash<QUuid, AgentReminder> reminders;
    for (const AgentReminder &reminder : m_store->listReminders(false)) {
        // Inserting without this test would replace the value, and the last reminder would win.
        if (!reminders.contains(reminder.taskId))
            reminders.insert(reminder.taskId, reminder);
    }
    m_reminders = reminders;

    // The rows are made when they are first read (by the screen, once it shows): at start the
    // island needs only the counts, and a long list's rows held from then on cost megabytes that
    // a user who never opens the list never uses.
    m_openRows = {};
    m_doneRows = {};
    // Set before tasksChanged goes out, so a view that reads the rows in answer to it gets them
    // made from the new list.
    m_rowsStale = true;
    Q_EMIT tasksChanged();
    if (onStoreChanged)
        onStoreChanged();
}

// Makes one display row. It relies on ensureRows having set up the date texts and the project
// names for this pass; the id texts are made once and then shared from the two caches.
TaskRowsModel::Row TasksIslandModel::rowFor(const AgentTask &task,
                                            const QHash<QUuid, QString> &projectNames)
{
    TaskRowsModel::Row row;
    auto id = m_taskIdTexts.constFind(task.id);
    if (id == m_taskIdTexts.cend())
        id = m_taskIdTexts.insert(task.id, JsonCoding::uuidString(task.id));
    row.id = *id;
    // a project's id text is shared by all its rows
    auto projectId = m_projectIdTexts.constFind(task.projectId);
    if (projectId == m_projectIdTexts.cend())
        projectId = m_projectIdTexts.insert(task.projectId, JsonCoding::uuidString(task.projectId));
    row.projectId = *projectId;
    row.title = task.title;
    row.done = task.status == AgentTaskStatus::Done;
    if (task.dueAt)
        row.dueText = m_dates.dueText(*task.dueAt);
    row.armed = isArmed(task);
    // A project that is not among the loaded ones gives an empty name, which the row does not
    // show.
    if (showsAllProjects())
        row.projectName = projectNames.value(task.projectId);
    // Under a single project, an undated task without an armed reminder has nothing to put on the
    // second line; with all projects shown, the flag is set for each row.
    row.showsMeta = showsAllProjects() || task.dueAt.has_value() || row.armed;
    return row;
}

const QList<TaskRowsModel::Row> &TasksIslandModel::openRows()
{
    // Reading the rows is what makes them, so the reference is good only until the next reload
    // empties the list.
    ensureRows();
    return m_openRows;
}

const QList<TaskRowsModel::Row> &TasksIslandModel::doneRows()
{
    ensureRows();
    return m_doneRows;
}

// Makes the rows of both lists in one pass, at most once per reload. The cache of task id texts
// outlives the pass up to a limit: with 1,000 tasks in the store it is emptied once it holds more
// than 2,256.
void TasksIslandModel::ensureRows()
{
    if (!m_rowsStale)
        return;
    m_rowsStale = false;
    // Set once for the pass, so all its rows write their dates by the same calendar.
    m_dates.setCalendar(calendar());
    m_dates.beginPass();
    QHash<QUuid, QString> projectNames;
    for (const AgentProject &project : std::as_const(m_projects)) {
        // The first project with an id wins, as in projectName().
        if (!projectNames.contains(project.id))
            projectNames.insert(project.id, project.name);
    }
    m_projectIdTexts.clear();
    // The tasks' id texts stay from one pass to the next: a long list's rows would otherwise
    // make each anew at every reload (memory the first reloads after opening pay dearly for).
    // They go once they far outnumber the store's tasks.
    if (m_taskIdTexts.size() > 2 * m_allTasks.size() + 256)
        m_taskIdTexts.clear();
    m_openRows.clear();
    m_doneRows.clear();
    // Room for the case that all listed tasks show as open, so the list does not grow step by
    // step.
    m_openRows.reserve(m_listed.size());
    for (const qsizetype index : std::as_const(m_listed)) {
        const AgentTask &task = m_allTasks.at(index);
        (showsAsOpen(task) ? m_openRows : m_doneRows).append(rowFor(task, projectNames));
    }
}

// --- changes

void TasksIslandModel::focus(const QUuid &taskId)
{
    // Asked of the store, not of the list, since the task may belong to a project or status that
    // is filtered out right now.
    const std::optional<AgentTask> task = m_store->task(taskId);
    if (!task)
        return;
    setSelectedProjectId(task->projectId);
    // A finished task would otherwise have no row to focus.
    if (task->status == AgentTaskStatus::Done)
        setShowDone(true);
    m_focusedTaskId = taskId;
    Q_EMIT focusedTaskIdChanged();
    // Reloads now instead of waiting for the timer the setters started; while a change is being
    // saved it returns at once and the last answer reloads.
    reloadTasks();
}

void TasksIslandModel::addTask()
{
    const QString title = m_draftTitle.trimmed();
    // m_adding turns away a second call made before the first is answered, which would create the
    // same task twice.
    if (title.isEmpty() || m_adding)
        return;
    const std::optional<QUuid> project = targetProjectId();
    if (!project)
        return;
    createTask(*project, title, m_draftDue);
}

// Counts the change as being saved, then queues it. The queued function holds the store and its
// own copies of the values, not this model, so it does not depend on the model's life. The caller
// owes one endSaving() once the answer is in.
template<typename Change> auto TasksIslandModel::handToStore(Change change)
{
    beginSaving();
    TaskStore *store = m_store;
    return store->post([store, change = std::move(change)] { return change(*store); });
}

// Waits for a queued change and notes its error. An empty result means only that the model is gone
// and must not be touched; a change the store refused still comes back as a filled optional
// holding the error. Callers that test just the outer value therefore go on to endSaving after a
// failure too.
template<typename Result>
QCoro::Task<std::optional<Result>> TasksIslandModel::answerTo(QFuture<Result> change)
{
    QPointer<TasksIslandModel> self(this);
    Result result = co_await change;
    if (!self)
        co_return std::nullopt;
    noteStoreResult(result);
    co_return std::optional<Result>(std::move(result));
}

QCoro::Task<> TasksIslandModel::createTask(QUuid projectId, QString title,
                                           std::optional<QDateTime> due)
{
    m_adding = true;
    QFuture<Expected<AgentTask, TaskStoreError>> creating
        = handToStore([projectId, title, due](TaskStore &store) {
              return store.createTask(projectId, title, std::nullopt, due, false,
                                      AgentTaskSource::Manual, std::nullopt);
          });
    // Two layers: the outer one is empty when the model is gone, the inner one holds either the
    // task or the store's error.
    const std::optional<Expected<AgentTask, TaskStoreError>> created = co_await answerTo(creating);
    if (!created)
        co_return;
    m_adding = false;
    if (*created) {
        // what was handed in goes from the add row; anything typed meanwhile stays (a failure
        // keeps the draft for another try)
        if (m_draftTitle.trimmed() == title)
            setDraftTitle(QString());
        if (m_draftDue == due)
            setDraftDue(std::nullopt);
        // Kept until endSaving has reloaded the list, which may be later if other changes are
        // still pending.
        m_addedIds.append((*created)->id);
    }
    endSaving();
    // Only a task created with a date gets its reminder armed here, and with the date handed in,
    // not with what the add row holds by now.
    if (*created && due)
        armReminder(**created, *due);
}

// Starts the coroutine and returns at once. setDone takes its task by value, because the caller's
// reference may be gone when the answer comes.
void TasksIslandModel::toggleDone(const AgentTask &task)
{
    setDone(task);
}

QCoro::Task<> TasksIslandModel::setDone(AgentTask task)
{
    const bool wasDone = task.status == AgentTaskStatus::Done;
    StoreChange setting = handToStore([id = task.id, wasDone](TaskStore &store) {
        return store.setTaskStatus(id, wasDone ? AgentTaskStatus::Open : AgentTaskStatus::Done);
    });
    if (!co_await answerTo(setting))
        co_return;
    // Has to come before endSaving, whose reload sorts by this set. A task ticked off by mistake
    // can thus be unticked in the same place.
    if (wasDone)
        m_deferredDoneIds.remove(task.id);
    else
        m_deferredDoneIds.insert(task.id);
    endSaving();
    // Follows the saved change, so the reminders are brought in line with the new status, and the
    // list is read again after that.
    syncAfterMutation(task.id);
}

void TasksIslandModel::flushDeferredDone()
{
    if (m_deferredDoneIds.isEmpty())
        return;
    // Forgets which tasks were ticked off just now: at the reload they move to the done ones, or
    // leave the list when those are hidden.
    m_deferredDoneIds.clear();
    reloadTasks();
}

void TasksIslandModel::reorderOpenTasks(const QList<QUuid> &orderedIds)
{
    if (!m_selectedProjectId)
        return; // the list of all projects has no order of its own
    reorder(orderedIds, *m_selectedProjectId);
}

QCoro::Task<> TasksIslandModel::reorder(QList<QUuid> orderedIds, QUuid projectId)
{
    StoreChange reordering = handToStore([orderedIds, projectId](TaskStore &store) {
        return store.reorderTasks(orderedIds, projectId);
    });
    // Runs after a refusal as well; the reload then shows the order the store really has.
    if (co_await answerTo(reordering))
        endSaving();
}

void TasksIslandModel::moveTask(const AgentTask &task, const AgentProject &project)
{
    move(task, project);
}

QCoro::Task<> TasksIslandModel::move(AgentTask task, AgentProject project)
{
    StoreChange moving = handToStore(
        [id = task.id, to = project.id](TaskStore &store) { return store.moveTask(id, to); });
    if (co_await answerTo(moving))
        endSaving();
}

void TasksIslandModel::requestDelete(const AgentTask &task)
{
    deleteTask(task);
}

// Disarms the reminder, deletes the task and then lets the scheduler catch up. Saving ends last,
// so the list is not read again before all three steps are through.
QCoro::Task<> TasksIslandModel::deleteTask(AgentTask task)
{
    QPointer<TasksIslandModel> self(this);
    if (m_scheduler) {
        ReminderArming *scheduler = m_scheduler;
        // Done before the change is counted as being saved, so other reloads are not held up while
        // the scheduler works.
        co_await scheduler->disarm(task.id);
        if (!self)
            co_return;
    }
    StoreChange deleting
        = handToStore([id = task.id](TaskStore &store) { return store.deleteTask(id); });
    if (!co_await answerTo(deleting))
        co_return;
    if (m_scheduler) {
        co_await m_scheduler->syncAfterTaskMutation(task.id);
        if (!self)
            co_return;
    }
    endSaving();
}

QCoro::Task<> TasksIslandModel::syncAfterMutation(QUuid taskId)
{
    if (!m_scheduler)
        co_return;
    QPointer<TasksIslandModel> self(this);
    co_await m_scheduler->syncAfterTaskMutation(taskId);
    // A task ticked off has lost its reminder now: its row no longer says "Armed".
    if (self)
        reloadTasks();
}

void TasksIslandModel::armReminder(const AgentTask &task)
{
    // A dated task is reminded by its own date, an undated one a fixed delay from now; the task
    // itself is not given a date here.
    const QDateTime fireAt = task.dueAt ? *task.dueAt : now().addSecs(UndatedReminderDelaySeconds);
    armReminder(task, fireAt);
}

QCoro::Task<> TasksIslandModel::armReminder(AgentTask task, QDateTime fireAt)
{
    if (!m_scheduler)
        co_return;
    QPointer<TasksIslandModel> self(this);
    // The time given is passed on together with the scheduler's default advance.
    const auto armed
        = co_await m_scheduler->arm(task.id, fireAt, ReminderArming::defaultAdvanceMinutes());
    if (!self)
        co_return;
    if (armed) {
        setNotificationBanner(std::nullopt);
        // The armed mark comes from the reminders read at a reload, so without this the row would
        // not show it.
        reloadTasks();
        co_return;
    }
    // The error shows first. The check after it puts the permission text in its place if alerts
    // are denied or off; otherwise the error stays, since the check removes only its own text.
    setNotificationBanner(armed.error().description());
    co_await refreshNotificationBanner();
}

void TasksIslandModel::disarmReminder(const AgentTask &task)
{
    disarm(task);
}

QCoro::Task<> TasksIslandModel::disarm(AgentTask task)
{
    if (!m_scheduler)
        co_return;
    QPointer<TasksIslandModel> self(this);
    const auto disarmed = co_await m_scheduler->disarm(task.id);
    if (!self)
        co_return;
    // After a failure the rows keep their armed mark and the banner tells why.
    if (!disarmed) {
        setNotificationBanner(disarmed.error().description());
        co_return;
    }
    setNotificationBanner(std::nullopt);
    reloadTasks();
}

// Brings the banner in line with the desktop's permission. It sets or removes only the permission
// text, so another message, such as a failed arming, stays while notifications are allowed or not
// yet decided.
QCoro::Task<> TasksIslandModel::refreshNotificationBanner()
{
    if (!m_access) {
        if (m_notificationBanner == permissionBannerText())
            setNotificationBanner(std::nullopt);
        co_return;
    }
    QPointer<TasksIslandModel> self(this);
    const NotificationAccess::Status status = co_await m_access->accessStatus();
    if (!self)
        co_return;
    switch (status) {
    case NotificationAccess::Status::Denied:
    case NotificationAccess::Status::AlertsOff:
        setNotificationBanner(permissionBannerText());
        break;
    case NotificationAccess::Status::Allowed:
    case NotificationAccess::Status::NotDetermined:
        if (m_notificationBanner == permissionBannerText())
            setNotificationBanner(std::nullopt);
        break;
    }
}

void TasksIslandModel::enableNotifications()
{
    askForNotifications();
}

// Picks the step by the current status: ask when the user has not decided yet, open the system's
// settings when alerts are denied or off, nothing when they are allowed. The banner is then
// checked again in each case.
QCoro::Task<> TasksIslandModel::askForNotifications()
{
    if (m_access) {
        QPointer<TasksIslandModel> self(this);
        NotificationAccess *access = m_access;
        const NotificationAccess::Status status = co_await access->accessStatus();
        if (!self)
            co_return;
        switch (status) {
        case NotificationAccess::Status::Allowed:
            break;
        case NotificationAccess::Status::NotDetermined:
            co_await access->requestAuthorization();
            if (!self)
                co_return;
            break;
        case NotificationAccess::Status::Denied:
        case NotificationAccess::Status::AlertsOff:
            // Only opens the settings; a choice made there later shows at the next refresh of the
            // banner.
            access->openSystemNotificationSettings();
            break;
        }
    }
    co_await refreshNotificationBanner();
}

// --- the view's calls

std::optional<AgentTask> TasksIslandModel::listedTask(const QString &taskId) const
{
    // Searches only what is listed now, so a call from the view for a task that has left the list
    // finds nothing and does nothing.
    const std::optional<QUuid> id = uuidOf(taskId);
    if (!id)
        return std::nullopt;
    for (const qsizetype index : m_listed) {
        if (m_allTasks.at(index).id == *id)
            return m_allTasks.at(index);
    }
    return std::nullopt;
}

void TasksIslandModel::toggleDone(const QString &taskId)
{
    if (const std::optional<AgentTask> task = listedTask(taskId))
        toggleDone(*task);
}

void TasksIslandModel::reorderOpenTasks(const QStringList &orderedIds)
{
    QList<QUuid> ids;
    for (const QString &text : orderedIds) {
        // Texts that are not ids are dropped; the others keep their order.
        if (const std::optional<QUuid> id = uuidOf(text))
            ids.append(*id);
    }
    reorderOpenTasks(ids);
}

void TasksIslandModel::moveTask(const QString &taskId, const QString &projectId)
{
    const std::optional<AgentTask> task = listedTask(taskId);
    const std::optional<QUuid> target = uuidOf(projectId);
    if (!task || !target)
        return;
    // Only a loaded project can be a target, so an id left over from an older list moves nothing.
    for (const AgentProject &project : std::as_const(m_projects)) {
        if (project.id == *target) {
            moveTask(*task, project);
            return;
        }
    }
}

void TasksIslandModel::requestDelete(const QString &taskId)
{
    if (const std::optional<AgentTask> task = listedTask(taskId))
        requestDelete(*task);
}

void TasksIslandModel::toggleReminder(const QString &taskId)
{
    const std::optional<AgentTask> task = listedTask(taskId);
    if (!task)
        return;
    // Decided by the reminders of the last reload, which is also what the row shows.
    if (isArmed(*task))
        disarmReminder(*task);
    else
        armReminder(*task);
}

void TasksIslandModel::toggleDraftDue()
{
    // Switching the date on starts it at the current time, for the picker to change from there.
    setDraftDue(m_draftDue ? std::nullopt : std::optional<QDateTime>(now()));
}

QDateTime TasksIslandModel::pickerDate() const
{
    // Lets the picker open at the current time without giving the draft a date.
    return m_draftDue.value_or(now());
}

// --- for QML

QVariantList TasksIslandModel::projectsForQml() const
{
    QVariantList projects;
    for (const AgentProject &project : m_projects) {
        projects.append(QVariantMap {{QStringLiteral("id"), JsonCoding::uuidString(project.id)},
                                     {QStringLiteral("name"), project.name}});
    }
    return projects;
}

QString TasksIslandModel::selectedProjectIdText() const
{
    return textOf(m_selectedProjectId);
}

void TasksIslandModel::setSelectedProjectIdText(const QString &id)
{
    // Empty text selects all projects, and so does text that is not an id.
    setSelectedProjectId(uuidOf(id));
}

void TasksIslandModel::setDraftDueForQml(const QDateTime &due)
{
    // The view clears the date by passing an invalid one, which becomes no date here.
    setDraftDue(due.isValid() ? std::optional<QDateTime>(due) : std::nullopt);
}

QString TasksIslandModel::focusedTaskIdText() const
{
    return textOf(m_focusedTaskId);
}

QVariantMap TasksIslandModel::texts() const
{
    return {
        {QStringLiteral("title"), QStringLiteral("Tasks")},
        {QStringLiteral("hideDone"), QStringLiteral("Hide done")},
        {QStringLiteral("showDone"), QStringLiteral("Show done")},
        {QStringLiteral("enable"), QStringLiteral("Enable")},
        {QStringLiteral("all"), QStringLiteral("All")},
        {QStringLiteral("addPlaceholder"), QStringLiteral("Add a task…")},
        {QStringLiteral("dueTip"), QStringLiteral("Optional due date — arms a reminder when set")},
        {QStringLiteral("setDue"), QStringLiteral("Set due date")},
        {QStringLiteral("clearDue"), QStringLiteral("Clear due date")},
        {QStringLiteral("addTask"), QStringLiteral("Add task")},
        {QStringLiteral("emptyTitle"), QStringLiteral("No open tasks")},
        {QStringLiteral("emptyDetail"),
         QStringLiteral("Add one above — saved on this computer only.")},
        {QStringLiteral("dragToReorder"), QStringLiteral("Drag to reorder")},
        {QStringLiteral("markOpen"), QStringLiteral("Mark open")},
        {QStringLiteral("markDone"), QStringLiteral("Mark done")},
        {QStringLiteral("armed"), QStringLiteral("Armed")},
        {QStringLiteral("armReminder"), QStringLiteral("Arm reminder")},
        {QStringLiteral("disarmReminder"), QStringLiteral("Disarm reminder")},
        {QStringLiteral("delete"), QStringLiteral("Delete")},
    };
}
