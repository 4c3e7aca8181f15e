/*
 * Turns a scheduler error into display text: store errors keep their own wording, and a failed
 * schedule still says the reminder itself was saved.
 */
#include "ReminderArming.h"

QString ReminderSchedulerError::description() const
{
    switch (kind) {
    case Kind::PermissionDenied:
        return QStringLiteral("Notifications are off. Enable Brimlet in system settings → "
                              "Notifications.");
    case Kind::Store:
        return storeError.description();
    case Kind::ScheduleFailed:
        return QStringLiteral("The reminder is saved, but its notification could not be "
                              "scheduled.");
    }
    return {};
}
