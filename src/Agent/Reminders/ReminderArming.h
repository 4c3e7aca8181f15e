#pragma once

#include "Agent/Records/AgentReminder.h"
#include "Agent/Records/Expected.h"
#include "Agent/Records/TaskStore.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QUuid>

// Why a reminder was not armed or disarmed.
struct ReminderSchedulerError
{
    enum class Kind {
        PermissionDenied, // the user turned notifications off
        Store, // the task store refused or could not save the change: `storeError`
        ScheduleFailed, // stored armed, but the notification centre refused a request
    };
    Kind kind = Kind::PermissionDenied;
    TaskStoreError storeError;

    static ReminderSchedulerError permissionDenied() { return {Kind::PermissionDenied, {}}; }
    static ReminderSchedulerError store(const TaskStoreError &error)
    {
        return {Kind::Store, error};
    }
    static ReminderSchedulerError scheduleFailed() { return {Kind::ScheduleFailed, {}}; }

    // "Notifications are off. …" or the store's own description ("Task not found: …").
    QString description() const;
    friend bool operator==(const ReminderSchedulerError &, const ReminderSchedulerError &)
        = default;
};

// What the personal agent needs of the reminder scheduler: arm and disarm a task's reminder and
// bring it in line after the task changed. The program's scheduler implements it; tests use a
// fake. Main thread.
class ReminderArming
{
public:
    virtual ~ReminderArming() = default;

    // The advance offsets used when none are given: 15 minutes.
    static QList<qint64> defaultAdvanceMinutes() { return {15}; }

    // Stores the task's one reminder, armed at `fireAt` with the offsets in ascending order
    // (reusing the reminder the task has), and schedules its notifications.
    virtual QCoro::Task<Expected<AgentReminder, ReminderSchedulerError>>
    arm(QUuid taskId, QDateTime fireAt, QList<qint64> advanceMinutes) = 0;
    // Clears the armed flag of the task's reminder and removes its notifications. Fails only
    // when the store cannot save the change.
    virtual QCoro::Task<Expected<void, ReminderSchedulerError>> disarm(QUuid taskId) = 0;
    // After a task changed: a gone task loses its reminder, a closed one is disarmed, an open one
    // with an armed reminder follows its due date. Never fails.
    virtual QCoro::Task<> syncAfterTaskMutation(QUuid taskId) = 0;
};
