#pragma once

#include <QDate>

// The keys of a month grid of days, as a desktop date picker takes them: the arrows move a day
// (left, right) or a week (up, down), Page Up and Page Down a month, Home and End to the month's
// first and last day; a move past the month's edge goes on into the next or previous month.
class MonthGridKeys
{
public:
    // The day `key` (a Qt::Key) moves `day` to; an invalid date for any other key.
    static QDate moved(QDate day, int key);
};
