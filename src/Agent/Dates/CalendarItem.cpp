/*
 * Hashes the same nine fields that the defaulted equality compares, so equal items hash alike.
 */
#include "CalendarItem.h"

#include <QHashFunctions>

size_t qHash(const CalendarItem &item, size_t seed)
{
    return qHashMulti(seed, item.id, item.taskId, item.projectId, item.title, item.at,
                      int(item.kind), item.isOverdue, item.isArmed, item.isUntimed);
}
