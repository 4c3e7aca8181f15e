#pragma once

// Stand-ins for the services the agent's screens need from the program: the reminder scheduler
// and the desktop's answer on notifications.

#include "Agent/Records/TaskStore.h"
#include "Agent/Reminders/ReminderArming.h"
#include "Agent/Views/NotificationAccess.h"

#include <QCoroTimer>
#include <algorithm>

// Records every call; arm, disarm and the sync after a change change the store's reminder as the
// real scheduler does.
class FakeReminders : public ReminderArming
{
public:
    explicit FakeReminders(TaskStore *store)
        : m_store(store)
    {
    }

    struct Arming
    {
        QUuid taskId;
        QDateTime fireAt;
        QList<qint64> advanceMinutes;
    };
    QList<Arming> armed;
    QList<QUuid> disarmed;
    QList<QUuid> synced;
    bool permissionDenied = false;
    bool yieldBeforeArming = false; // lets other work run, as waiting for the system would

    QCoro::Task<Expected<AgentReminder, ReminderSchedulerError>>
    arm(QUuid taskId, QDateTime fireAt, QList<qint64> advanceMinutes) override
    {
        if (yieldBeforeArming)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (permissionDenied)
            co_return Unexpected(ReminderSchedulerError::permissionDenied());
        const QList<qint64> asked = advanceMinutes;
        AgentReminder reminder = m_store->reminderForTask(taskId).value_or(
            AgentReminder {QUuid::createUuid(), taskId, {}, {}, false, std::nullopt});
        reminder.fireAt = fireAt;
        std::sort(advanceMinutes.begin(), advanceMinutes.end());
        reminder.advanceMinutes = advanceMinutes;
        reminder.armed = true;
        const Expected<AgentReminder, TaskStoreError> stored = m_store->upsertReminder(reminder);
        if (!stored)
            co_return Unexpected(ReminderSchedulerError::store(stored.error()));
        armed.append({taskId, fireAt, asked});
        co_return *stored;
    }

    QCoro::Task<Expected<void, ReminderSchedulerError>> disarm(QUuid taskId) override
    {
        disarmed.append(taskId);
        if (std::optional<AgentReminder> reminder = m_store->reminderForTask(taskId)) {
            reminder->armed = false;
            m_store->upsertReminder(*reminder);
        }
        co_return Expected<void, ReminderSchedulerError>();
    }

    // A closed task's reminder is disarmed, as the real scheduler does.
    QCoro::Task<> syncAfterTaskMutation(QUuid taskId) override
    {
        synced.append(taskId);
        const std::optional<AgentTask> task = m_store->task(taskId);
        std::optional<AgentReminder> reminder = m_store->reminderForTask(taskId);
        if (task && task->status != AgentTaskStatus::Open && reminder && reminder->armed) {
            reminder->armed = false;
            m_store->upsertReminder(*reminder);
        }
        co_return;
    }

private:
    TaskStore *m_store;
};

// Notifications allowed unless a test says otherwise; counts the requests and settings opened.
class FakeNotificationAccess : public NotificationAccess
{
public:
    Status status = Status::Allowed;
    int requests = 0;
    int settingsOpened = 0;

    QCoro::Task<Status> accessStatus() override { co_return status; }
    QCoro::Task<> requestAuthorization() override
    {
        ++requests;
        status = Status::Allowed;
        co_return;
    }
    void openSystemNotificationSettings() override { ++settingsOpened; }
};
