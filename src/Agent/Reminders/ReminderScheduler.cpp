/*
 * Keeps notification requests in step with the task store's reminders: a reminder has up to one
 * request per offset, and the request identifier, built from reminder id and offset, links the
 * two. Arming, task changes and snoozes store a new fire time first, then cancel the old requests
 * and schedule new ones. A reconcile pass at start and after a time-zone change repairs
 * differences between pending requests and stored reminders. Shown notices and the user's answers
 * flow back into the store. The scheduler or the centre can vanish during a co_await, so code that
 * uses them afterwards checks a QPointer first.
 */
#include "ReminderScheduler.h"

#include "Agent/Dates/AgentLocalTime.h"
#include "Platform/Files/JsonCoding.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/Process/Logging.h"
#include "Platform/Time/TimeZoneWatcher.h"

#include <QSet>
#include <algorithm>

namespace {

constexpr qint64 MinuteSeconds = 60;
// An offset is scheduled only when it fires later than this after now.
constexpr qint64 FutureMarginMs = 1000;
// An offset that fires at most this long after the last firing is not scheduled again.
constexpr qint64 RefireGuardSeconds = 30;

// Not owned. The pointer clears itself when the installed scheduler is destroyed, and shared()
// then falls back to the default one.
QPointer<ReminderScheduler> g_override;

QString taskIdKey()
{
    return QStringLiteral("taskId");
}

QString reminderIdKey()
{
    return QStringLiteral("reminderId");
}

QString offsetKey()
{
    return QStringLiteral("offsetMinutes");
}

// Pads the hour to two digits, so an hour of 8 would give "2024-05-03T08:00:00". The text carries
// no zone; the caller supplies it when parsing.
QString morningText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral("T%1:00:00")
              .arg(ReminderScheduler::TomorrowMorningHour, 2, 10, QLatin1Char('0'));
}

QString launchReason()
{
    return QStringLiteral("launch");
}

QString timezoneReason()
{
    return QStringLiteral("timezone");
}

// A task that is gone counts as not open, so callers treat deleted and closed tasks alike.
bool isOpen(const std::optional<AgentTask> &task)
{
    return task && task->status == AgentTaskStatus::Open;
}

// Only a string that parses as a UUID counts; a missing key or another type gives nullopt, and the
// callers then fall back to the request identifier.
std::optional<QUuid> userInfoTaskId(const NotificationRequest &request)
{
    const QVariant task = request.content.userInfo.value(taskIdKey());
    if (task.typeId() != QMetaType::QString)
        return std::nullopt;
    return JsonCoding::parseUuid(task.toString());
}

// The task of a reminder notification that carries the marker.
std::optional<QUuid> markedTaskId(const NotificationRequest &request)
{
    // The marker key is also the marker's value, as addRequest writes it, and both must match.
    const QVariant marker = request.content.userInfo.value(ReminderScheduler::MarkerKey);
    if (marker.typeId() != QMetaType::QString || marker.toString() != ReminderScheduler::MarkerKey)
        return std::nullopt;
    return userInfoTaskId(request);
}

} // namespace

// Whether a centre was given is remembered apart from the pointer, because the pointer turns null
// when that centre is destroyed. The zone source asks for the system zone on each call, so it
// follows changes.
ReminderScheduler::ReminderScheduler(TaskStore *store, NotificationCenter *center, Clock *clock,
                                     QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_center(center)
    , m_ownCenterGiven(center != nullptr)
    , m_clock(clock)
    , m_zoneSource([] { return QTimeZone::systemTimeZone(); })
{
}

ReminderScheduler::~ReminderScheduler() = default;

ReminderScheduler &ReminderScheduler::shared()
{
    if (g_override)
        return *g_override;
    // Never deleted, so it has no destruction order at exit to respect. It stays bound to the
    // store that TaskStore::shared() returns on the first call, even if another is installed
    // later.
    static ReminderScheduler *scheduler = new ReminderScheduler(&TaskStore::shared());
    return *scheduler;
}

void ReminderScheduler::setShared(ReminderScheduler *scheduler)
{
    g_override = scheduler;
}

void ReminderScheduler::setTimeZoneSource(std::function<QTimeZone()> source)
{
    m_zoneSource = std::move(source);
}

NotificationCenter *ReminderScheduler::center() const
{
    // A given centre that has been destroyed yields null here and is not replaced by the current
    // one.
    return m_ownCenterGiven ? m_center.data() : NotificationCenter::current();
}

// Offset 0, the due time itself, is present in every result. Zero, negative and repeated advances
// are dropped: {60, 15, 15, -5} gives {0, 15, 60}.
QList<qint64> ReminderScheduler::scheduleOffsets(const AgentReminder &reminder)
{
    QList<qint64> offsets {0};
    for (const qint64 minutes : reminder.advanceMinutes)
        if (minutes > 0 && !offsets.contains(minutes))
            offsets.append(minutes);
    std::sort(offsets.begin(), offsets.end());
    return offsets;
}

// The same reminder and offset give the same identifier each time, which lets reconcile find a
// request by name. parseRequestIdentifier must be kept in step with this format.
QString ReminderScheduler::requestIdentifier(const QUuid &reminderId, qint64 offsetMinutes)
{
    return IdentifierPrefix + JsonCoding::uuidString(reminderId) + QLatin1Char('.')
        + QString::number(offsetMinutes);
}

std::optional<ReminderScheduler::ParsedIdentifier>
ReminderScheduler::parseRequestIdentifier(const QString &identifier)
{
    if (!identifier.startsWith(IdentifierPrefix))
        return std::nullopt;
    // After the prefix the first piece is the reminder's UUID and the second the offset; further
    // pieces are ignored.
    const QStringList pieces
        = identifier.mid(IdentifierPrefix.size()).split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    const auto uuid = JsonCoding::parseUuid(pieces[0]);
    // Decimal digits with an optional minus, nothing else (no blanks, no "+").
    const QStringView digits
        = QStringView(pieces[1]).mid(pieces[1].startsWith(QLatin1Char('-')) ? 1 : 0);
    const bool decimal = !digits.isEmpty()
        && std::all_of(digits.begin(), digits.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    // The digit check alone would let through a number too long for 64 bits; toLongLong reports
    // that through ok.
    bool ok = false;
    const qint64 offset = pieces[1].toLongLong(&ok);
    if (!uuid || !decimal || !ok)
        return std::nullopt;
    return ParsedIdentifier {*uuid, offset};
}

NotificationCategory ReminderScheduler::category()
{
    using Action = NotificationAction;
    return {CategoryIdentifier,
            {{DoneAction, QStringLiteral("Done"), Action::AuthenticationRequired},
             {Snooze10Action, QStringLiteral("Snooze 10m"), Action::None},
             {Snooze60Action, QStringLiteral("Snooze 1h"), Action::None},
             {SnoozeTomorrowAction, QStringLiteral("Tomorrow morning"), Action::None},
             {DisarmAction, QStringLiteral("Disarm"), Action::Destructive}}};
}

QString ReminderScheduler::body(qint64 offsetMinutes)
{
    if (offsetMinutes == 0)
        return QStringLiteral("Due now");
    return QStringLiteral("In ") + QString::number(offsetMinutes) + QStringLiteral(" min");
}

void ReminderScheduler::registerCategoriesIfNeeded()
{
    NotificationCenter *c = center();
    if (!c)
        return; // no centre yet: registered on the first use that has one
    // A different centre needs its own registration, so the flag alone is not enough. The unique
    // connection below keeps noteShown from being connected twice when an earlier centre comes
    // back.
    if (m_didRegisterCategory && m_registeredOn == c)
        return;
    m_didRegisterCategory = true;
    m_registeredOn = c;
    c->setCategories({category()});
    connect(c, &NotificationCenter::delivered, this, &ReminderScheduler::noteShown,
            Qt::UniqueConnection);
}

// True for every fire time up to 30 seconds after the last firing. With a last firing at 09:00:00,
// a notice due at 09:00:30 counts as shown and one due at 09:00:31 does not.
bool ReminderScheduler::wasShown(const AgentReminder &reminder, const QDateTime &fire)
{
    return reminder.lastFiredAt && *reminder.lastFiredAt >= fire.addSecs(-RefireGuardSeconds);
}

void ReminderScheduler::noteShown(const NotificationRequest &request)
{
    // Kept as the fire time of the latest notice shown, not the clock's time: a notice shown
    // early because the clock jumped ahead is not shown again once the clock is set back.
    const auto parsed = parseRequestIdentifier(request.identifier);
    if (!parsed)
        return;
    auto reminder = m_store->reminder(parsed->reminderId);
    const QDateTime fire = request.trigger.fireDate;
    // lastFiredAt only moves forward here: after the 09:00 notice, a late report of the 08:45 one
    // changes nothing.
    if (!reminder || !fire.isValid() || (reminder->lastFiredAt && *reminder->lastFiredAt >= fire))
        return;
    reminder->lastFiredAt = fire;
    (void)m_store->upsertReminder(*reminder);
}

void ReminderScheduler::start()
{
    registerCategoriesIfNeeded();
    // The watcher is made once, while the reconcile below runs on each call. Its task is not
    // awaited: a QCoro task starts at once and continues by itself after its first suspension.
    if (!m_watcher) {
        m_watcher = new TimeZoneWatcher(m_clock, m_zoneSource, this);
        connect(m_watcher, &TimeZoneWatcher::timeZoneChanged, this,
                &ReminderScheduler::timeZoneDidChange);
    }
    reconcile(launchReason());
}

void ReminderScheduler::timeZoneDidChange()
{
    reconcile(timezoneReason());
}

// Asks the user only while the status is undetermined, then reads the status again instead of
// relying on the request's outcome. No centre, or one destroyed while waiting, counts as Denied.
QCoro::Task<NotificationAccessStatus> ReminderScheduler::accessStatus()
{
    NotificationCenter *c = center();
    if (!c)
        co_return NotificationAccessStatus::Denied;
    QPointer<NotificationCenter> guard(c);
    const NotificationAccessStatus status = co_await c->accessStatus();
    if (!guard)
        co_return NotificationAccessStatus::Denied;
    if (status != NotificationAccessStatus::NotDetermined)
        co_return status;
    co_await guard->requestAuthorization();
    if (!guard)
        co_return NotificationAccessStatus::Denied;
    co_return co_await guard->accessStatus();
}

QCoro::Task<Expected<AgentReminder, ReminderSchedulerError>>
ReminderScheduler::arm(QUuid taskId, QDateTime fireAt, QList<qint64> advanceMinutes)
{
    QPointer<ReminderScheduler> self(this);
    registerCategoriesIfNeeded();
    // Permission comes before any store access, so a refusal leaves the task's existing reminder
    // as it was.
    const NotificationAccessStatus status = co_await accessStatus();
    if (!self)
        co_return Unexpected(ReminderSchedulerError::permissionDenied());
    if (status != NotificationAccessStatus::Allowed)
        co_return Unexpected(ReminderSchedulerError::permissionDenied());

    AgentReminder reminder;
    // Reusing the record keeps its id and its lastFiredAt, so the requests of the earlier arming
    // can be found by id, and offsets already shown stay suppressed.
    if (const auto existing = m_store->reminderForTask(taskId)) {
        reminder = *existing;
    } else {
        reminder.id = QUuid::createUuid();
        reminder.taskId = taskId;
    }
    reminder.fireAt = fireAt;
    std::sort(advanceMinutes.begin(), advanceMinutes.end());
    reminder.advanceMinutes = advanceMinutes;
    reminder.armed = true;
    const auto stored = m_store->upsertReminder(reminder);
    if (!stored)
        co_return Unexpected(ReminderSchedulerError::store(stored.error()));

    // Must come before scheduling: old and new requests can share identifiers, so cancelling
    // afterwards would remove the new ones too.
    cancelRequests(reminder.id);
    const bool scheduled = co_await scheduleRequests(reminder);
    // The reminder is already stored at this point, so a scheduler destroyed during the wait still
    // reports it as armed.
    if (!self)
        co_return reminder;
    if (!scheduled)
        co_return Unexpected(ReminderSchedulerError::scheduleFailed());
    co_return reminder;
}

QCoro::Task<Expected<void, ReminderSchedulerError>> ReminderScheduler::disarm(QUuid taskId)
{
    const auto reminder = m_store->reminderForTask(taskId);
    // Without a stored reminder, requests can still be left over, and those can only be found by
    // task.
    if (!reminder) {
        cancelRequestsForTask(taskId);
        co_return Expected<void, ReminderSchedulerError>();
    }
    AgentReminder disarmed = *reminder;
    disarmed.armed = false;
    // A reminder whose task is gone is deleted; otherwise the record stays, unarmed, for a later
    // arm to reuse.
    if (!m_store->task(taskId))
        (void)m_store->deleteReminder(disarmed.id);
    else
        (void)m_store->upsertReminder(disarmed);
    cancelRequests(disarmed.id);
    cancelRequestsForTask(taskId);
    co_return Expected<void, ReminderSchedulerError>();
}

QCoro::Task<> ReminderScheduler::syncAfterTaskMutation(QUuid taskId)
{
    QPointer<ReminderScheduler> self(this);
    const auto task = m_store->task(taskId);
    if (!task) {
        // Once the record is deleted, matchesTask can no longer get from a reminder id to the
        // task, so requests without a task id in userInfo must be cancelled by reminder id as
        // well.
        if (const auto reminder = m_store->reminderForTask(taskId)) {
            (void)m_store->deleteReminder(reminder->id);
            cancelRequests(reminder->id);
        }
        cancelRequestsForTask(taskId);
        co_return;
    }
    if (task->status != AgentTaskStatus::Open) {
        co_await disarm(taskId);
        co_return;
    }
    auto reminder = m_store->reminderForTask(taskId);
    if (!reminder || !reminder->armed)
        co_return;
    // Without a due date the stored fire time stands. The requests are rebuilt in either case,
    // because each carries a copy of the task's title, which may have changed.
    if (task->dueAt) {
        reminder->fireAt = *task->dueAt;
        (void)m_store->upsertReminder(*reminder);
    }
    cancelRequests(reminder->id);
    co_await scheduleRequests(*reminder);
    Q_UNUSED(self)
}

// Returns true when there is nothing to schedule, including for an unarmed reminder or a missing
// task. The first refused request ends the loop with false; requests added before it stay. The
// reminder is passed by value so that it outlives the suspensions.
QCoro::Task<bool> ReminderScheduler::scheduleRequests(AgentReminder reminder)
{
    if (!reminder.armed)
        co_return true;
    const auto task = m_store->task(reminder.taskId);
    if (!task)
        co_return true;
    QPointer<ReminderScheduler> self(this);
    const QString title = task->title;
    const QDateTime now = clock().now();
    for (const qint64 offset : scheduleOffsets(reminder)) {
        // For 09:00 with offsets 0 and 15 the fire times are 09:00 and 08:45; at 08:50 only the
        // first is still ahead and gets a request.
        const QDateTime fire = reminder.fireAt.addSecs(-offset * MinuteSeconds);
        if (fire <= now.addMSecs(FutureMarginMs))
            continue;
        if (wasShown(reminder, fire))
            continue;
        const bool added = co_await addRequest(reminder, title, offset, fire);
        if (!self || !added)
            co_return false;
    }
    co_return true;
}

// Adds one request without checking the time or the last firing; reconcile has done both before
// calling it.
QCoro::Task<bool> ReminderScheduler::scheduleSingle(AgentReminder reminder, qint64 offset,
                                                    QDateTime fireDate)
{
    const auto task = m_store->task(reminder.taskId);
    if (!task)
        co_return true;
    co_return co_await addRequest(reminder, task->title, offset, fireDate);
}

QCoro::Task<bool> ReminderScheduler::addRequest(AgentReminder reminder, QString title,
                                                qint64 offset, QDateTime fireDate)
{
    NotificationCenter *c = center();
    if (!c)
        co_return false;
    NotificationRequest request;
    request.identifier = requestIdentifier(reminder.id, offset);
    request.content.title = title;
    request.content.body = body(offset);
    request.content.sound = true;
    request.content.categoryIdentifier = CategoryIdentifier;
    request.content.threadIdentifier = JsonCoding::uuidString(reminder.id);
    request.content.userInfo.insert(MarkerKey, MarkerKey);
    // The task id must be stored as a string, since userInfoTaskId and matchesTask ignore other
    // types.
    request.content.userInfo.insert(taskIdKey(), JsonCoding::uuidString(reminder.taskId));
    request.content.userInfo.insert(reminderIdKey(), JsonCoding::uuidString(reminder.id));
    request.content.userInfo.insert(offsetKey(), offset);
    request.trigger = NotificationTrigger::calendar(fireDate);
    co_return co_await c->add(std::move(request));
}

void ReminderScheduler::removeEverywhere(const QStringList &identifiers)
{
    NotificationCenter *c = center();
    if (!c || identifiers.isEmpty())
        return;
    c->removePendingRequests(identifiers);
    c->removeDeliveredNotifications(identifiers);
}

// Scans the centre instead of computing identifiers from the current offsets, so a request for an
// offset since dropped, say 60 after a change to {15}, is found too.
void ReminderScheduler::cancelRequests(const QUuid &reminderId)
{
    NotificationCenter *c = center();
    if (!c)
        return;
    QStringList ids;
    const auto collect = [&](const NotificationRequest &request) {
        const auto parsed = parseRequestIdentifier(request.identifier);
        if (parsed && parsed->reminderId == reminderId && !ids.contains(request.identifier))
            ids.append(request.identifier);
    };
    for (const NotificationRequest &request : c->pendingRequests())
        collect(request);
    for (const DeliveredNotification &delivered : c->deliveredNotifications())
        collect(delivered.request);
    removeEverywhere(ids);
}

bool ReminderScheduler::matchesTask(const NotificationRequest &request, const QUuid &taskId) const
{
    // A task id held as a string settles the match, even when it differs; the identifier and the
    // store are consulted only without one.
    if (request.content.userInfo.contains(taskIdKey())) {
        const QVariant value = request.content.userInfo.value(taskIdKey());
        if (value.typeId() == QMetaType::QString)
            return value.toString() == JsonCoding::uuidString(taskId);
    }
    const auto parsed = parseRequestIdentifier(request.identifier);
    if (!parsed)
        return false;
    const auto reminder = m_store->reminder(parsed->reminderId);
    return reminder && reminder->taskId == taskId;
}

void ReminderScheduler::cancelRequestsForTask(const QUuid &taskId)
{
    NotificationCenter *c = center();
    if (!c)
        return;
    QStringList ids;
    for (const NotificationRequest &request : c->pendingRequests())
        if (matchesTask(request, taskId) && !ids.contains(request.identifier))
            ids.append(request.identifier);
    for (const DeliveredNotification &delivered : c->deliveredNotifications())
        if (matchesTask(delivered.request, taskId) && !ids.contains(delivered.request.identifier))
            ids.append(delivered.request.identifier);
    removeEverywhere(ids);
}

QCoro::Task<ReminderScheduler::ReconcileReport> ReminderScheduler::reconcile(QString reason)
{
    registerCategoriesIfNeeded();
    ReconcileReport report;
    NotificationCenter *c = center();
    if (!c)
        co_return report;
    QPointer<ReminderScheduler> self(this);
    QPointer<NotificationCenter> guard(c);

    // Limited to this scheduler's prefix, so the orphan sweep below leaves other notifications
    // alone.
    QSet<QString> pending;
    for (const NotificationRequest &request : c->pendingRequests())
        if (request.identifier.startsWith(IdentifierPrefix))
            pending.insert(request.identifier);
    QSet<QString> expected;

    const QDateTime now = clock().now();
    const QList<AgentReminder> armed = m_store->listReminders(true);
    for (const AgentReminder &reminder : armed) {
        if (!isOpen(m_store->task(reminder.taskId))) {
            cancelRequests(reminder.id);
            cancelRequestsForTask(reminder.taskId);
            (void)m_store->deleteReminder(reminder.id);
            ++report.cancelledOrphans;
            continue;
        }
        for (const qint64 offset : scheduleOffsets(reminder)) {
            const QDateTime fire = reminder.fireAt.addSecs(-offset * MinuteSeconds);
            const QString id = requestIdentifier(reminder.id, offset);
            // A past offset is not added to the expected set, so a request still pending for it is
            // removed as an orphan below.
            if (fire <= now) {
                ++report.skippedPast;
                continue;
            }
            // Entered before the pending check, so that a request found in place is kept. Only
            // identifiers are compared, not fire times, which is why code that moves fireAt
            // cancels the old requests itself.
            expected.insert(id);
            if (pending.contains(id))
                continue;
            if (wasShown(reminder, fire)) {
                // shown already, early: the clock was set back since
                ++report.skippedPast;
                continue;
            }
            co_await scheduleSingle(reminder, offset, fire);
            // Either object may have been destroyed during the wait; the counts reached so far are
            // returned.
            if (!self || !guard)
                co_return report;
            ++report.recreated;
        }
    }

    QStringList orphans;
    for (const QString &id : std::as_const(pending))
        if (!expected.contains(id))
            orphans.append(id);
    if (!orphans.isEmpty()) {
        removeEverywhere(orphans);
        report.cancelledOrphans += orphans.size();
    }

    QStringList stale;
    // Delivered notices are judged apart from pending ones: a notice whose fire time has passed
    // stays visible while its task is open.
    for (const DeliveredNotification &delivered : guard->deliveredNotifications()) {
        const NotificationRequest &request = delivered.request;
        if (!request.identifier.startsWith(IdentifierPrefix))
            continue;
        bool isStale = false;
        if (const auto taskId = userInfoTaskId(request)) {
            isStale = !isOpen(m_store->task(*taskId));
        } else if (const auto parsed = parseRequestIdentifier(request.identifier)) {
            // Without a task id the reminder record has to lead to the task, so a missing or
            // unarmed reminder also makes the notice stale. An identifier that does not parse
            // leaves the notice in place.
            const auto reminder = m_store->reminder(parsed->reminderId);
            isStale = !reminder || !reminder->armed || !isOpen(m_store->task(reminder->taskId));
        }
        if (isStale && !stale.contains(request.identifier))
            stale.append(request.identifier);
    }
    if (!stale.isEmpty()) {
        guard->removeDeliveredNotifications(stale);
        report.cancelledOrphans += stale.size();
    }

    if (report.recreated > 0 || report.cancelledOrphans > 0 || report.skippedPast > 0)
        qCInfo(lcReminderScheduler, "reconcile(%s): recreated=%lld orphans=%lld past=%lld",
               qPrintable(reason), report.recreated, report.cancelledOrphans, report.skippedPast);
    co_return report;
}

// A request without the marker or a readable task id can only focus its task, whatever action was
// chosen. On the marked path respond emits responseHandled itself, once its work is done.
void ReminderScheduler::handleNotificationResponse(const NotificationResponse &response)
{
    if (const auto taskId = markedTaskId(response.request)) {
        respond(*taskId, response.actionIdentifier, response.request);
        return;
    }
    const auto parsed = parseRequestIdentifier(response.request.identifier);
    const auto reminder = parsed ? m_store->reminder(parsed->reminderId) : std::nullopt;
    if (reminder && onFocusTask)
        onFocusTask(JsonCoding::uuidString(reminder->taskId));
    Q_EMIT responseHandled();
}

// The arguments are taken by value because the caller returns at the first suspension while this
// coroutine still needs them.
QCoro::Task<> ReminderScheduler::respond(QUuid taskId, QString action, NotificationRequest request)
{
    QPointer<ReminderScheduler> self(this);
    bool changed = true;
    if (action == DoneAction) {
        (void)m_store->setTaskStatus(taskId, AgentTaskStatus::Done);
        co_await disarm(taskId);
    } else if (action == DisarmAction) {
        co_await disarm(taskId);
    } else if (action == Snooze10Action) {
        co_await snooze(taskId, 10);
    } else if (action == Snooze60Action) {
        co_await snooze(taskId, 60);
    } else if (action == SnoozeTomorrowAction) {
        co_await snoozeUntilTomorrowMorning(taskId);
    } else {
        // Any action not handled above only brings up the task; the default one also records the
        // firing. The store-changed signal is kept for the action buttons.
        changed = false;
        if (action == NotificationResponse::DefaultActionIdentifier)
            markFiredIfNeeded(request);
        if (onFocusTask)
            onFocusTask(JsonCoding::uuidString(taskId));
    }
    if (!self)
        co_return;
    if (changed)
        Q_EMIT storeChangedByResponse();
    Q_EMIT responseHandled();
}

QCoro::Task<> ReminderScheduler::snooze(QUuid taskId, qint64 minutes)
{
    const auto reminder = m_store->reminderForTask(taskId);
    if (!reminder)
        co_return;
    // The advance offsets apply to the new time as well: with a 15-minute advance, snoozing 60
    // minutes notifies after 45 and 60, while snoozing 10 notifies only after 10.
    co_await rearm(*reminder, clock().now().addSecs(minutes * MinuteSeconds));
}

QCoro::Task<> ReminderScheduler::snoozeUntilTomorrowMorning(QUuid taskId)
{
    const auto reminder = m_store->reminderForTask(taskId);
    if (!reminder)
        co_return;
    const QTimeZone zone = m_zoneSource();
    // The date is taken in the user's zone: 23:30 UTC on 1 May is already 2 May at UTC+2, so
    // tomorrow is 3 May there.
    const QDate tomorrow = clock().now().toTimeZone(zone).date().addDays(1);
    // A morning skipped by a daylight-saving change moves to the next existing time.
    const auto morning = AgentLocalTime::parse(morningText(tomorrow), zone);
    if (!morning)
        co_return;
    co_await rearm(*reminder, *morning);
}

QCoro::Task<> ReminderScheduler::rearm(AgentReminder reminder, QDateTime fireAt)
{
    reminder.fireAt = fireAt;
    reminder.armed = true;
    // Marks everything up to now as shown. The snoozed time lies beyond the 30-second guard, 10
    // minutes ahead at the shortest snooze button, so it is still scheduled.
    reminder.lastFiredAt = clock().now();
    (void)m_store->upsertReminder(reminder);
    cancelRequests(reminder.id);
    co_await scheduleRequests(reminder);
}

void ReminderScheduler::markFiredIfNeeded(const NotificationRequest &request)
{
    const auto parsed = parseRequestIdentifier(request.identifier);
    if (!parsed)
        return;
    auto reminder = m_store->reminder(parsed->reminderId);
    if (!reminder)
        return;
    // Takes the time of opening, not the fire time: opening the 08:45 notice at 08:50 records
    // 08:50, which leaves the 09:00 notice due.
    reminder->lastFiredAt = clock().now();
    (void)m_store->upsertReminder(*reminder);
}
