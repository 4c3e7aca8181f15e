#pragma once

#include <QDateTime>

// A half-open range of moments: `start` belongs to it, `end` does not, so consecutive day ranges
// share no moment.
struct DateRange
{
    QDateTime start;
    QDateTime end;

    bool contains(const QDateTime &moment) const { return start <= moment && moment < end; }

    friend bool operator==(const DateRange &, const DateRange &) = default;
};
