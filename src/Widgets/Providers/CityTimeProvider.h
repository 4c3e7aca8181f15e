#pragma once

#include "Widgets/WidgetProvider.h"

#include <QDateTime>
#include <optional>

// The time card, computed here without a request: the place words name a city of a small table
// or a time-zone identifier of the system's database ("Asia/Kolkata"), and the card holds that
// zone's local time in the user's locale and its offset from UTC at this moment.
class CityTimeProvider : public TimeProvider
{
public:
    QCoro::Task<WidgetResult<TimePayload>> fetch(std::optional<QString> cityHint,
                                                 CancelToken cancel) override;

    // Each candidate of CityQueryNormalizer in turn, then the hint trimmed of blanks only;
    // UnknownCity when none names a city or a zone.
    static WidgetResult<TimePayload> lookup(const std::optional<QString> &cityHint,
                                            const QDateTime &now);
    // One candidate: a table city (its name as typed when capitalised, else the zone's) or a
    // zone identifier (as typed, then as the lookup key).
    static std::optional<TimePayload> resolve(const QString &candidate, const QDateTime &now);
    // "UTC+1", "UTC−5" (with U+2212), "UTC+0", "UTC+5.5" of an offset in seconds.
    static QString offsetLabel(int offsetSeconds);
};
