#pragma once

#include "Platform/Time/Clock.h"

#include <QCoroTask>
#include <QStringList>
#include <functional>
#include <memory>

class NotificationBackend;

// The personal agent's built-in self-check, run at start-up when BRIMLET_RUN_GATE is "1": capture
// parsing, project routing, Russian dates, the day agenda, confirm and refine, and the reminder
// scheduler against the desktop's notification service. It works on a task store of its own in a
// temporary folder and a notification centre of its own (no file), so the user's tasks, drafts
// and reminder notifications are never touched; the folder is gone when it ends.
class AgentGateSelfCheck
{
public:
    struct Report
    {
        bool passed = false;
        QStringList lines; // the verdict first, then one line per check in the order they ran
    };

    struct Options
    {
        // The notification service the reminder checks post to: the desktop's by default.
        std::function<std::unique_ptr<NotificationBackend>()> backend;
        Clock *clock = nullptr; // Clock::shared() when empty
    };

    static QCoro::Task<Report> run();
    static QCoro::Task<Report> run(Options options);
};
