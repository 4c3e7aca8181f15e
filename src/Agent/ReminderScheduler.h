#pragma once

#include <QObject>
#include <QString>
#include <functional>

// Arms reminder notifications for the personal agent's tasks and tells the island when the user
// opened one. One shared instance lives for the rest of the program.
class ReminderScheduler : public QObject
{
    Q_OBJECT

public:
    static ReminderScheduler &shared();

    // Called on the main thread with a task identifier when the user opens a reminder
    // notification through its default action. Empty until start-up sets it.
    std::function<void(const QString &taskId)> onFocusTask;

    // Registers the reminder category, starts following time-zone changes and reconciles the
    // pending reminders once. A second call adds nothing.
    void start();
    bool isStarted() const { return m_started; }

private:
    ReminderScheduler() = default;
    bool m_started = false;
};
