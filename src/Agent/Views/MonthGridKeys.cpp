/*
 * Turns one key press into a new date by date arithmetic alone and keeps no state; a caller tells
 * an unhandled key from a move by whether the result is valid.
 */
#include "MonthGridKeys.h"

#include <Qt>

namespace {

constexpr int DaysPerWeek = 7;

} // namespace

QDate MonthGridKeys::moved(QDate day, int key)
{
    if (!day.isValid())
        return {};
    switch (key) {
    case Qt::Key_Left:
        return day.addDays(-1);
    case Qt::Key_Right:
        return day.addDays(1);
    case Qt::Key_Up:
        // addDays crosses month edges itself: Up from 3 March 2025 gives 24 February.
        return day.addDays(-DaysPerWeek);
    case Qt::Key_Down:
        return day.addDays(DaysPerWeek);
    case Qt::Key_PageUp:
        return day.addMonths(-1); // 31 March goes to the last day of February
    case Qt::Key_PageDown:
        return day.addMonths(1);
    case Qt::Key_Home:
        return QDate(day.year(), day.month(), 1);
    case Qt::Key_End:
        return QDate(day.year(), day.month(), day.daysInMonth());
    default:
        return {};
    }
}
