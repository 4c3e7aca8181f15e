#pragma once

#include <QtGlobal>

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar (H. Hinnant's civil
// calendar algorithm): no table, no time zone, any year.
constexpr qint64 daysSince1970(qint64 year, unsigned month, unsigned day)
{
    year -= month <= 2;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = unsigned(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + qint64(dayOfEra) - 719468;
}

static_assert(daysSince1970(1970, 1, 1) == 0 && daysSince1970(2000, 3, 1) == 11017
              && daysSince1970(1, 1, 1) == -719162);
