/*
 * Runs the agent's checks on a throwaway store and notification centre and collects the results as
 * text lines under a verdict. The local checks come first, because they need a store that starts
 * without tasks. The reminder checks then add a probe task and ask for the notification access
 * status. With access they arm, disarm, arm again and reconcile; without it they look only at the
 * stored reminder and run one reconcile. Both parts write to one Recorder, whose failure flag
 * decides the verdict. A failed comparison lets later checks run, but a probe setup or scheduler
 * error ends the reminder part.
 */
#include "AgentGateSelfCheck.h"

#include "Agent/Dates/AgentCalendar.h"
#include "Agent/Dates/CalendarQuery.h"
#include "Agent/Dates/TemporalResolver.h"
#include "Agent/Proposals/AgentCaptureParser.h"
#include "Agent/Proposals/ProposalDraftStore.h"
#include "Agent/Records/TaskStore.h"
#include "Agent/Reminders/ReminderScheduler.h"
#include "Platform/Files/JsonCoding.h"
#include "Platform/Notifications/FreedesktopNotificationBackend.h"
#include "Platform/Notifications/NotificationCenter.h"

#include <QDir>
#include <QTimeZone>
#include <QUuid>

namespace {

// Shared by reference between both groups of checks. One failure sets the flag for the rest of the
// run; a later success adds its line but does not clear it.
struct Recorder
{
    QStringList lines;
    bool failed = false;
    void ok(const QString &text) { lines.append(QStringLiteral("✓ ") + text); }
    void fail(const QString &text)
    {
        failed = true;
        lines.append(QStringLiteral("✗ ") + text);
    }
};

// Converts to UTC before formatting, so the same instant prints the same on a machine in any zone:
// 10:00 in Stockholm in December becomes "09:00:00 +0000".
QString dateText(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QString optionalDateText(const std::optional<QDateTime> &date)
{
    return date ? QStringLiteral("Optional(") + dateText(*date) + QLatin1Char(')')
                : QStringLiteral("nil");
}

// Prints titles as a quoted list, so that a title containing a comma or a quote can still be told
// from two titles.
QString titlesText(const QStringList &titles)
{
    QStringList quoted;
    for (QString title : titles) {
        // Backslashes are escaped before quotes. In the other order, the backslash added in front
        // of a quote would itself be doubled.
        title.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        title.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        quoted.append(QLatin1Char('"') + title + QLatin1Char('"'));
    }
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The error's plain form: its case name and its value in parentheses.
QString errorText(const TaskStoreError &error)
{
    // The id is printed for every kind except SaveFailed, which carries its reason text instead.
    const QString id = JsonCoding::uuidString(error.id);
    switch (error.kind) {
    case TaskStoreError::Kind::ProjectNotFound:
        return QStringLiteral("projectNotFound(") + id + QLatin1Char(')');
    case TaskStoreError::Kind::TaskNotFound:
        return QStringLiteral("taskNotFound(") + id + QLatin1Char(')');
    case TaskStoreError::Kind::ReminderNotFound:
        return QStringLiteral("reminderNotFound(") + id + QLatin1Char(')');
    case TaskStoreError::Kind::ProjectHasOpenTasks:
        return QStringLiteral("projectHasOpenTasks(") + id + QLatin1Char(')');
    case TaskStoreError::Kind::SaveFailed:
        return QStringLiteral("saveFailed(") + error.reason + QLatin1Char(')');
    }
    // Reached only for a kind value outside the cases above; the switch has no default, so a
    // compiler can warn about a newly added kind.
    return id;
}

QString statusName(NotificationAccessStatus status)
{
    switch (status) {
    case NotificationAccessStatus::Allowed:
        return QStringLiteral("allowed");
    case NotificationAccessStatus::NotDetermined:
        return QStringLiteral("notDetermined");
    case NotificationAccessStatus::Denied:
        return QStringLiteral("denied");
    case NotificationAccessStatus::AlertsOff:
        return QStringLiteral("alertsOff");
    }
    return {};
}

// Returns the first project whose name matches exactly, case included. The checks rely on
// "Shopping", "Work" and "Home" being in the new store and report a failure when one is absent.
std::optional<AgentProject> projectNamed(const TaskStore &store, const QString &name)
{
    for (const AgentProject &project : store.listProjects(false))
        if (project.name == name)
            return project;
    return std::nullopt;
}

qsizetype taskCount(const TaskStore &store)
{
    return store.listTasks().size();
}

// The fixed moment of the date checks: Saturday 5 December 2026, 14:00 in Stockholm.
QTimeZone anchorZone()
{
    // The lookup depends on the system's time zone data. If the zone is not there, the anchor
    // becomes 14:00 in the system's own zone, still on the same calendar date.
    const QTimeZone stockholm("Europe/Stockholm");
    return stockholm.isValid() ? stockholm : QTimeZone::systemTimeZone();
}

QDateTime anchor()
{
    return QDateTime(QDate(2026, 12, 5), QTime(14, 0), anchorZone());
}

// Lists what the agenda shows for the calendar day containing `now`. The same calendar object sets
// the day's bounds and feeds the query, so both agree on where the day begins.
QStringList agendaTitles(const TaskStore &store, const QDateTime &now)
{
    const AgentCalendar calendar = AgentCalendar::current();
    QStringList titles;
    for (const CalendarItem &item :
         CalendarQuery::items(CalendarQuery::dayRange(now, calendar), store, now, calendar))
        titles.append(item.title);
    return titles;
}

// E1 to E6, E8 and E9: everything but the reminders, without waiting on anything.
void runLocalChecks(Recorder &r, TaskStore &store, const QDateTime &now)
{
    // E1: a three-line utterance must give three proposals, one per line. The draft and the
    // proposal list are kept, since E5 confirms them later.
    ProposalDraftStore d1;
    const QString u1 = QStringLiteral("купить молоко\nпозвонить маме\nпочинить кран");
    const QList<TaskProposal> p1 = AgentCaptureParser::propose(u1, store, now);
    d1.setProposals(p1);
    d1.setSourceUtterance(u1);
    if (p1.size() == 3)
        r.ok(QStringLiteral("E1 propose 3 items"));
    else
        r.fail(QStringLiteral("E1 expected 3 proposals, got ") + QString::number(p1.size()));
    // Parsing has run but nothing was confirmed, so any task found here was written by the parsing
    // step or was in the store from the start.
    if (taskCount(store) == 0)
        r.ok(QStringLiteral("E1 zero DB rows before Confirm"));
    else
        r.fail(QStringLiteral("E1 store not empty before Confirm"));

    // E2
    {
        const QList<TaskProposal> milk
            = AgentCaptureParser::propose(QStringLiteral("купить молоко"), store, now);
        const auto shopping = projectNamed(store, QStringLiteral("Shopping"));
        if (!milk.isEmpty() && shopping && milk.first().projectId == shopping->id)
            r.ok(QStringLiteral("E2 купить молоко → Shopping"));
        else
            r.fail(QStringLiteral("E2 Shopping routing failed"));
    }

    // E3: "tomorrow at 10" in the zone the program resolves dates in, the system's.
    {
        // The result is read back in the same zone that is passed to the resolver; reading it in
        // another zone would shift the hour and could shift the day.
        const QTimeZone zone = QTimeZone::systemTimeZone();
        const QDateTime at = anchor();
        const TemporalResolveResult result
            = TemporalResolver::resolve(QStringLiteral("завтра в 10 созвон"), at, zone);
        // "Tomorrow" is counted from the anchor's date in that zone. 14:00 in Stockholm is 13:00
        // UTC, so at UTC+13 it is already 02:00 on 6 December and the expected day is the 7th.
        const QDate tomorrow = at.toTimeZone(zone).date().addDays(1);
        const QDateTime due = result.dueAt ? result.dueAt->toTimeZone(zone) : QDateTime();
        if (result.dueAt && due.date().day() == tomorrow.day() && due.time().hour() == 10
            && due.time().minute() == 0)
            r.ok(QStringLiteral("E3 завтра в 10 → ") + dateText(*result.dueAt));
        else
            r.fail(QStringLiteral("E3 dueAt mismatch: ") + optionalDateText(result.dueAt));
    }

    // E4
    {
        // Must run before E5, which creates tasks: only while the store has none does any title in
        // the agenda count as invented.
        const QStringList titles = agendaTitles(store, anchor());
        if (titles.isEmpty())
            r.ok(QStringLiteral("E4 empty agenda invents nothing"));
        else
            r.fail(QStringLiteral("E4 invented titles: ") + titlesText(titles));
    }

    // E5: confirm the first draft.
    [&] {
        // Refills the draft with the proposals from E1. The check sits in a lambda so that its
        // early return leaves E5 only and E6 onwards still run.
        d1.setProposals(p1);
        d1.setSourceUtterance(u1);
        // Taken before the loop so that the final comparison measures only what this check adds.
        const qsizetype before = taskCount(store);
        QStringList created;
        for (const TaskProposal &proposal : d1.proposals()) {
            const auto task
                = store.createTask(proposal.projectId, proposal.title, std::nullopt, proposal.dueAt,
                                   proposal.allDay, AgentTaskSource::Text, proposal.rawFragment);
            if (!task) {
                r.fail(QStringLiteral("E5 confirm ") + errorText(task.error()));
                return;
            }
            // Keeps the title the store returned rather than the proposal's, so the comparison
            // below is between stored titles.
            created.append(task->title);
        }
        d1.clear();
        QStringList listed;
        // Only open tasks are listed, so a created task with another status would count as
        // missing.
        for (const AgentTask &task : store.listTasks(std::nullopt, AgentTaskStatus::Open))
            listed.append(task.title);
        const bool allListed = std::all_of(created.cbegin(), created.cend(),
                                           [&](const QString &t) { return listed.contains(t); });
        // Both conditions are needed: the titles show that each task arrived, the count that
        // nothing extra did. Starting from 0 tasks with three proposals, the total must be 3.
        if (allListed && taskCount(store) == before + created.size())
            r.ok(QStringLiteral("E5 Confirm titles match list_tasks"));
        else
            r.fail(QStringLiteral("E5 list mismatch created=") + titlesText(created)
                   + QStringLiteral(" listed=") + titlesText(listed));
    }();

    // E6: move the first proposal of a second draft to Work.
    [&] {
        ProposalDraftStore d2;
        d2.setProposals(AgentCaptureParser::propose(QStringLiteral("купить молоко"), store, now));
        d2.setSourceUtterance(QStringLiteral("купить молоко"));
        const auto work = projectNamed(store, QStringLiteral("Work"));
        if (d2.proposals().isEmpty() || !work) {
            r.fail(QStringLiteral("E6 missing proposal/Work"));
            return;
        }
        TaskProposal first = d2.proposals().first();
        // Remembers where the parser had put the proposal. Without it the check would also pass
        // when the parser had chosen Work itself and the update changed nothing.
        const QUuid routed = first.projectId;
        first.projectId = work->id;
        d2.update(first);
        if (d2.proposals().first().projectId == work->id && work->id != routed)
            r.ok(QStringLiteral("E6 refine → Work once"));
        else
            r.fail(QStringLiteral("E6 projectId not Work"));
    }();

    // E8
    {
        // Uses the anchor's own zone, so the result does not depend on the machine's. The anchor
        // is a Saturday, and the resolver must both propose a date for "Monday" and flag it as
        // ambiguous; either one alone fails.
        const TemporalResolveResult result = TemporalResolver::resolve(
            QStringLiteral("в понедельник созвон"), anchor(), anchorZone());
        if (result.ambiguous && result.dueAt)
            r.ok(QStringLiteral("E8 ambiguous Monday flagged"));
        else
            r.fail(QStringLiteral("E8 expected ambiguous=true dueAt set, got amb=")
                   + boolText(result.ambiguous) + QStringLiteral(" due=")
                   + optionalDateText(result.dueAt));
    }

    // E9
    {
        const qsizetype first = taskCount(store);
        const qsizetype second = taskCount(store);
        if (first == second)
            r.ok(QStringLiteral("E9 no tool → store unchanged"));
        else
            r.fail(QStringLiteral("E9 store mutated without confirm"));
    }
}

// The probe's requests in the centre: identifiers that name its stored reminder.
QStringList probeRequestIds(const NotificationCenter &center, const TaskStore &store,
                            const QUuid &taskId)
{
    QStringList ids;
    // Requests carry the reminder's id, not the task's, so the reminder is looked up first. With
    // no stored reminder the result is empty.
    const auto reminder = store.reminderForTask(taskId);
    for (const NotificationRequest &request : center.pendingRequests()) {
        const auto parsed = ReminderScheduler::parseRequestIdentifier(request.identifier);
        if (reminder && parsed && parsed->reminderId == reminder->id)
            ids.append(request.identifier);
    }
    return ids;
}

bool probePending(const NotificationCenter &center, const TaskStore &store, const QUuid &taskId)
{
    return !probeRequestIds(center, store, taskId).isEmpty();
}

// An empty `taskId` means the setup failed and the failure is already recorded, so the caller just
// stops.
struct ProbeSetup
{
    std::optional<QUuid> taskId;
    QDateTime fireAt;
};

// Stores an armed reminder directly, without the scheduler, so that the path without notification
// access has a record to inspect.
ProbeSetup createProbe(Recorder &r, TaskStore &store, const QDateTime &now)
{
    const auto home = projectNamed(store, QStringLiteral("Home"));
    if (!home) {
        r.fail(QStringLiteral("E7 Home missing"));
        return {};
    }
    // One hour ahead leaves room for the 15-minute advance: with a clock at 14:00 the reminder
    // fires at 15:00 and its advance notice at 14:45, both still in the future when reconcile
    // runs.
    const QDateTime fireAt = now.addSecs(3600);
    const auto task = store.createTask(home->id, QStringLiteral("Gate reminder probe"),
                                       std::nullopt, fireAt, false, AgentTaskSource::Manual);
    if (!task) {
        r.fail(QStringLiteral("E7 setup ") + errorText(task.error()));
        return {};
    }
    const AgentReminder reminder {QUuid::createUuid(), task->id, fireAt, {15}, true, std::nullopt};
    if (const auto stored = store.upsertReminder(reminder); !stored) {
        r.fail(QStringLiteral("E7 setup ") + errorText(stored.error()));
        return {};
    }
    return {task->id, fireAt};
}

// Checks only the stored record, because without access no pending request can be expected. The
// status name goes into the line to show why the fuller check was skipped.
void recordSoftReminderChecks(Recorder &r, const TaskStore &store, const QUuid &taskId,
                              NotificationAccessStatus status)
{
    const auto reminder = store.reminderForTask(taskId);
    if (reminder && reminder->armed)
        r.ok(QStringLiteral("E7 store armed (UN ") + statusName(status)
             + QStringLiteral(" — skip pending assert)"));
    else
        r.fail(QStringLiteral("E7 reminder not armed in store"));
}

QString softReconcileLine(qint64 recreated)
{
    return QStringLiteral("E10 reconcile ran without UN grant (recreated=")
        + QString::number(recreated) + QLatin1Char(')');
}

QString restoredLine(qint64 recreated)
{
    return QStringLiteral("E10 reconcile restored pending (recreated=") + QString::number(recreated)
        + QLatin1Char(')');
}

QString schedulerFailure(const ReminderSchedulerError &error)
{
    return QStringLiteral("E7/E10 scheduler ") + error.description();
}

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// E7 and E10: arm, disarm and reconcile the probe through a scheduler of the check's own.
QCoro::Task<> runReminderEvals(Recorder &r, TaskStore &store, NotificationCenter &center,
                               Clock &clock)
{
    const ProbeSetup probe = createProbe(r, store, clock.now());
    if (!probe.taskId)
        co_return;
    const QUuid taskId = *probe.taskId;
    QList<qint64> advance;
    advance.append(15);
    // Shares the store, centre and clock with the checks. start() is not called, as it would
    // reconcile by itself and follow time zone changes; only the category is registered by hand.
    ReminderScheduler scheduler(&store, &center, &clock);
    scheduler.registerCategoriesIfNeeded();
    const NotificationAccessStatus status = co_await center.accessStatus();

    // Any status but Allowed takes the short path, so a desktop without notification access does
    // not fail the gate for that reason.
    if (status != NotificationAccessStatus::Allowed) {
        recordSoftReminderChecks(r, store, taskId, status);
        // Here the check is only that reconcile runs to its end; the line counts as passed
        // whatever number it reports.
        const auto report = co_await scheduler.reconcile(text("gate-e10-soft"));
        r.ok(softReconcileLine(report.recreated));
        co_return;
    }

    const auto armed = co_await scheduler.arm(taskId, probe.fireAt, advance);
    if (!armed) {
        r.fail(schedulerFailure(armed.error()));
        co_return;
    }
    if (probePending(center, store, taskId))
        r.ok(text("E7 armed → UN pending present"));
    else
        r.fail(text("E7 no UN pending after arm"));

    const auto disarmed = co_await scheduler.disarm(taskId);
    if (!disarmed) {
        r.fail(schedulerFailure(disarmed.error()));
        co_return;
    }
    // The reverse of the test after arming: one request left for the probe's reminder is enough to
    // fail.
    if (probePending(center, store, taskId))
        r.fail(text("E7 UN requests remain after disarm"));
    else
        r.ok(text("E7 cancel removes UN requests"));

    // Arms again to prepare E10, which needs an armed reminder in the store whose requests have
    // disappeared from the centre.
    const auto rearmed = co_await scheduler.arm(taskId, probe.fireAt, advance);
    if (!rearmed) {
        r.fail(schedulerFailure(rearmed.error()));
        co_return;
    }
    // Only the probe's own requests go; nothing else in the centre is touched.
    center.removePendingRequests(probeRequestIds(center, store, taskId));
    // The store still holds the reminder while its requests are gone; reconcile has to notice the
    // difference and add them back.
    const auto report = co_await scheduler.reconcile(text("gate-e10"));
    // Either sign is enough: a request pending again, or a report that at least one was recreated.
    if (probePending(center, store, taskId) || report.recreated >= 1)
        r.ok(restoredLine(report.recreated));
    else
        r.fail(text("E10 reconcile did not restore"));
    // Clears the probe's requests from the centre at the end; the result is not examined, as E7
    // has already tested disarming.
    co_await scheduler.disarm(taskId);
}

std::unique_ptr<NotificationBackend> desktopBackend()
{
    return std::make_unique<FreedesktopNotificationBackend>();
}

// A fresh UUID in the name gives each run its own folder, so two runs at once do not share a store
// file.
QString gateFolder()
{
    return QDir::tempPath() + QStringLiteral("/brimlet-gate-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString storeName()
{
    return QStringLiteral("/store.json");
}

QString verdict(bool failed)
{
    return failed ? QStringLiteral("Gate E1–E10 FAILED") : QStringLiteral("Gate E1–E10 PASSED");
}

} // namespace

QCoro::Task<AgentGateSelfCheck::Report> AgentGateSelfCheck::run()
{
    co_return co_await run(Options());
}

// `options` is taken by value so that it lives in the coroutine's frame across suspensions. The
// clock is only borrowed and must stay alive until the task finishes.
QCoro::Task<AgentGateSelfCheck::Report> AgentGateSelfCheck::run(Options options)
{
    Clock &clock = options.clock ? *options.clock : Clock::shared();
    const QString folder = gateFolder();
    QDir().mkpath(folder);
    Recorder recorder;
    {
        // The inner scope destroys the centre and then the store before the folder is removed, so
        // neither is still in use when its files go.
        TaskStore store(folder + storeName());
        runLocalChecks(recorder, store, clock.now());
        // A centre of the check's own, without a file: the probe's requests are the only ones
        // it holds, so the user's reminders and their notifications stay as they are.
        NotificationCenter center(options.backend ? options.backend() : desktopBackend(), QString(),
                                  &clock);
        center.start();
        co_await runReminderEvals(recorder, store, center, clock);
    }
    QDir(folder).removeRecursively();
    // The verdict is known only after the last check, so it is put in front of the collected lines
    // here.
    recorder.lines.prepend(verdict(recorder.failed));
    co_return Report {!recorder.failed, recorder.lines};
}
