#include "ReminderScheduler.h"

#include "Platform/Logging.h"

ReminderScheduler &ReminderScheduler::shared()
{
    static ReminderScheduler scheduler;
    return scheduler;
}

void ReminderScheduler::start()
{
    if (m_started)
        return;
    m_started = true;
    // Category registration, the time-zone observer and the reconcile pass hook in here.
    qCDebug(lcReminderScheduler, "reminder scheduler started");
}
