#pragma once

#include "Agent/Records/TaskStore.h"
#include "Agent/Reminders/ReminderArming.h"
#include "Platform/Notifications/NotificationRequest.h"
#include "Platform/Time/Clock.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <optional>

class NotificationCenter;
class TimeZoneWatcher;

// Turns the armed reminders of a task store into notification requests and keeps the
// notification centre in line with the store: one request per advance offset and one at the fire
// time, identified "agent.reminder.<REMINDER-UUID>.<offset>". It carries out the user's answers
// to those notifications (done, snoozes, disarm, open) and re-checks everything at launch and
// when the time zone changes. Main thread.
class ReminderScheduler : public QObject, public ReminderArming
{
    Q_OBJECT

public:
    static inline const QString CategoryIdentifier = QStringLiteral("brimlet.agent.reminder");
    static inline const QString IdentifierPrefix = QStringLiteral("agent.reminder.");
    static inline const QString MarkerKey = QStringLiteral("agent.reminder");
    static inline const QString DoneAction = QStringLiteral("DONE");
    static inline const QString Snooze10Action = QStringLiteral("SNOOZE_10");
    static inline const QString Snooze60Action = QStringLiteral("SNOOZE_60");
    static inline const QString SnoozeTomorrowAction = QStringLiteral("SNOOZE_TOMORROW");
    static inline const QString DisarmAction = QStringLiteral("DISARM");
    // "Tomorrow morning" means this time of the next calendar day.
    static constexpr int TomorrowMorningHour = 9;

    struct ReconcileReport
    {
        qint64 recreated = 0;
        qint64 cancelledOrphans = 0;
        qint64 skippedPast = 0;
        friend bool operator==(const ReconcileReport &, const ReconcileReport &) = default;
    };

    struct ParsedIdentifier
    {
        QUuid reminderId;
        qint64 offsetMinutes = 0;
        friend bool operator==(const ParsedIdentifier &, const ParsedIdentifier &) = default;
    };

    // `center` empty: the program's centre (NotificationCenter::current()) at each use; `clock`
    // empty: Clock::shared() at each use.
    explicit ReminderScheduler(TaskStore *store, NotificationCenter *center = nullptr,
                               Clock *clock = nullptr, QObject *parent = nullptr);
    ~ReminderScheduler() override;

    // The program's scheduler on TaskStore::shared(), made on first use; tests install their own.
    static ReminderScheduler &shared();
    static void setShared(ReminderScheduler *scheduler); // nullptr restores the program's

    TaskStore *store() const { return m_store; }

    // Called with a task identifier when the user opens a reminder notification. Empty until
    // start-up sets it.
    std::function<void(const QString &taskId)> onFocusTask;

    // Tests fix the zone that "tomorrow morning" and the zone watcher read; the system's by
    // default. Set before start().
    void setTimeZoneSource(std::function<QTimeZone()> source);

    // Registers the category, starts following time-zone changes and reconciles once ("launch").
    // A second call adds no second watcher but reconciles again.
    void start();
    bool isStarted() const { return m_watcher != nullptr; }

    QCoro::Task<Expected<AgentReminder, ReminderSchedulerError>>
    arm(QUuid taskId, QDateTime fireAt, QList<qint64> advanceMinutes) override;
    QCoro::Task<Expected<void, ReminderSchedulerError>> disarm(QUuid taskId) override;
    QCoro::Task<> syncAfterTaskMutation(QUuid taskId) override;
    QCoro::Task<ReconcileReport> reconcile(QString reason);

    // The offsets that get a notification: the positive advance minutes without duplicates, and
    // 0 (the fire time itself), ascending.
    static QList<qint64> scheduleOffsets(const AgentReminder &reminder);
    static QString requestIdentifier(const QUuid &reminderId, qint64 offsetMinutes);
    static std::optional<ParsedIdentifier> parseRequestIdentifier(const QString &identifier);
    static NotificationCategory category();
    // "In 15 min", or "Due now" for the fire time itself.
    static QString body(qint64 offsetMinutes);

    void registerCategoriesIfNeeded();
    // The user answered one of the reminder notifications. Returns at once; the work runs on.
    void handleNotificationResponse(const NotificationResponse &response);

Q_SIGNALS:
    // An answer to a notification changed the store (done, snooze, disarm); screens that show
    // tasks reload.
    void storeChangedByResponse();
    // The answer's work is finished (tests wait for it).
    void responseHandled();

private:
    NotificationCenter *center() const;
    Clock &clock() const { return m_clock ? *m_clock : Clock::shared(); }
    QCoro::Task<NotificationAccessStatus> accessStatus();
    QCoro::Task<bool> scheduleRequests(AgentReminder reminder);
    QCoro::Task<bool> scheduleSingle(AgentReminder reminder, qint64 offset, QDateTime fireDate);
    QCoro::Task<bool> addRequest(AgentReminder reminder, QString title, qint64 offset,
                                 QDateTime fireDate);
    void cancelRequests(const QUuid &reminderId);
    void cancelRequestsForTask(const QUuid &taskId);
    bool matchesTask(const NotificationRequest &request, const QUuid &taskId) const;
    void removeEverywhere(const QStringList &identifiers);
    QCoro::Task<> respond(QUuid taskId, QString action, NotificationRequest request);
    QCoro::Task<> snooze(QUuid taskId, qint64 minutes);
    QCoro::Task<> snoozeUntilTomorrowMorning(QUuid taskId);
    QCoro::Task<> rearm(AgentReminder reminder, QDateTime fireAt);
    void markFiredIfNeeded(const NotificationRequest &request);
    // The centre showed one of the reminder's notifications.
    void noteShown(const NotificationRequest &request);
    // Whether the offset firing at `fire` was shown already (or lies within 30 s after the last
    // firing).
    static bool wasShown(const AgentReminder &reminder, const QDateTime &fire);
    void timeZoneDidChange();

    TaskStore *m_store;
    QPointer<NotificationCenter> m_center;
    bool m_ownCenterGiven = false;
    Clock *m_clock;
    std::function<QTimeZone()> m_zoneSource;
    bool m_didRegisterCategory = false;
    QPointer<NotificationCenter> m_registeredOn;
    TimeZoneWatcher *m_watcher = nullptr;
};
