/*
 * Turns a scheduler error into display text, passing store errors through and giving a kind
 * without a case an empty string.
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
    }
    return {};
}
