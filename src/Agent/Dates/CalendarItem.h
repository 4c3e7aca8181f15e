#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

// One entry of a calendar list: a task's due date or the moment of its reminder. Identity is
// `id` ("due-", "rem-", "overdue-" or "home-" and the task's or reminder's identifier); equality
// covers every field.
struct CalendarItem
{
    enum class Kind { TaskDue, ReminderFire };

    QString id;
    QUuid taskId;
    QUuid projectId;
    QString title;
    QDateTime at;
    Kind kind = Kind::TaskDue;
    bool isOverdue = false; // the task is open and `at` lies before the reference day
    bool isArmed = false; // the task has an armed reminder
    bool isUntimed = false; // the task has no due date; `at` is the start of today

    friend bool operator==(const CalendarItem &, const CalendarItem &) = default;
};

size_t qHash(const CalendarItem &item, size_t seed = 0);
