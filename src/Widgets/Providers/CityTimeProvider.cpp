/*
 * Answers a time lookup from a fixed city table and the system's time-zone database, with no
 * request. lookup() tries the normalised candidates and then the hint itself, handing each to
 * resolve(), which finds a zone and builds the card for the given moment. The first candidate that
 * resolves wins. The moment is passed in, so the local time, the offset and the fetch time of a
 * card all belong to the same instant.
 */
#include "CityTimeProvider.h"

#include "Platform/Text/NumberFormat.h"
#include "Platform/Text/TimeFormat.h"
#include "Platform/Text/UnicodeText.h"
#include "Platform/Time/Clock.h"
#include "Widgets/CityQueryNormalizer.h"
#include "Widgets/WidgetText.h"

#include <QHash>
#include <QLocale>
#include <QTimeZone>
#include <cmath>

namespace {

constexpr double SecondsPerHour = 3600.0;
constexpr char16_t MinusSign = u'\u2212';

// Lookup keys (lower case, "е" for "ё") to zone identifiers.
const QHash<QString, QString> &cityZones()
{
    // Built once, on the first call. A key must already have the form lookupKey() produces, lower
    // case and with "е" for "ё", or it will never be found.
    static const QHash<QString, QString> zones = [] {
        const std::initializer_list<std::pair<const char16_t *, const char16_t *>> pairs = {
            {u"stockholm", u"Europe/Stockholm"},
            {u"стокгольм", u"Europe/Stockholm"},
            {u"moscow", u"Europe/Moscow"},
            {u"москва", u"Europe/Moscow"},
            {u"saint petersburg", u"Europe/Moscow"},
            {u"st petersburg", u"Europe/Moscow"},
            {u"петербург", u"Europe/Moscow"},
            {u"петрбург", u"Europe/Moscow"},
            {u"питер", u"Europe/Moscow"},
            {u"спб", u"Europe/Moscow"},
            {u"london", u"Europe/London"},
            {u"лондон", u"Europe/London"},
            {u"paris", u"Europe/Paris"},
            {u"париж", u"Europe/Paris"},
            {u"berlin", u"Europe/Berlin"},
            {u"берлин", u"Europe/Berlin"},
            {u"oslo", u"Europe/Oslo"},
            {u"осло", u"Europe/Oslo"},
            {u"helsinki", u"Europe/Helsinki"},
            {u"хельсинки", u"Europe/Helsinki"},
            {u"copenhagen", u"Europe/Copenhagen"},
            {u"копенгаген", u"Europe/Copenhagen"},
            {u"tokyo", u"Asia/Tokyo"},
            {u"токио", u"Asia/Tokyo"},
            {u"new york", u"America/New_York"},
            {u"нью-йорк", u"America/New_York"},
            {u"ньюйорк", u"America/New_York"},
            {u"nyc", u"America/New_York"},
            {u"los angeles", u"America/Los_Angeles"},
            {u"la", u"America/Los_Angeles"},
            {u"san francisco", u"America/Los_Angeles"},
            {u"chicago", u"America/Chicago"},
            {u"dubai", u"Asia/Dubai"},
            {u"дубай", u"Asia/Dubai"},
            {u"singapore", u"Asia/Singapore"},
            {u"сингапур", u"Asia/Singapore"},
            {u"hong kong", u"Asia/Hong_Kong"},
            {u"sydney", u"Australia/Sydney"},
            {u"сидней", u"Australia/Sydney"},
            {u"utc", u"UTC"},
            {u"gmt", u"GMT"},
        };
        QHash<QString, QString> table;
        for (const auto &[key, zone] : pairs)
            table.insert(QString::fromUtf16(key), QString::fromUtf16(zone));
        return table;
    }();
    return zones;
}

// Brings a typed name to the form of the table's keys: " Москва " becomes "москва", and "Королёв"
// becomes "королев".
QString lookupKey(const QString &candidate)
{
    QString key = UnicodeText::lower(candidate);
    key.replace(u'ё', u'е');
    return WidgetText::trimBlanks(key);
}

// "America/Los_Angeles" -> "Los Angeles".
QString zoneDisplayName(const QString &zoneID)
{
    // An identifier without a slash, such as "UTC", is its own last piece. One made only of
    // slashes leaves no pieces, so it is kept whole rather than reading from an empty list.
    const QStringList pieces = zoneID.split(u'/', Qt::SkipEmptyParts);
    QString name = pieces.isEmpty() ? zoneID : pieces.last();
    name.replace(u'_', u' ');
    return name;
}

std::optional<QTimeZone> zoneNamed(const QString &id)
{
    if (id.isEmpty())
        return std::nullopt;
    const QByteArray bytes = id.toUtf8();
    // The database is asked first, so ordinary words that name no zone end here and the caller can
    // try its next spelling.
    if (!QTimeZone::isTimeZoneIdAvailable(bytes))
        return std::nullopt;
    QTimeZone zone(bytes);
    if (!zone.isValid())
        return std::nullopt;
    return zone;
}

} // namespace

QCoro::Task<WidgetResult<TimePayload>> CityTimeProvider::fetch(std::optional<QString> cityHint,
                                                               CancelToken cancel)
{
    // The answer is computed without suspending, so there is no wait that a cancellation could cut
    // short.
    Q_UNUSED(cancel)
    co_return lookup(cityHint, Clock::shared().now());
}

WidgetResult<TimePayload> CityTimeProvider::lookup(const std::optional<QString> &cityHint,
                                                   const QDateTime &now)
{
    for (const QString &candidate : CityQueryNormalizer::queries(cityHint)) {
        if (std::optional<TimePayload> payload = resolve(candidate, now))
            return *payload;
    }
    // The hint as typed, punctuation kept, may still be a zone identifier.
    if (cityHint) {
        const QString trimmed = WidgetText::trimBlanks(*cityHint);
        if (!trimmed.isEmpty()) {
            if (std::optional<TimePayload> payload = resolve(trimmed, now))
                return *payload;
        }
    }
    return WidgetError(WidgetError::Code::UnknownCity);
}

std::optional<TimePayload> CityTimeProvider::resolve(const QString &candidate, const QDateTime &now)
{
    const QString key = lookupKey(candidate);
    QString zoneID;
    QString city;
    if (const auto found = cityZones().constFind(key); found != cityZones().cend()) {
        zoneID = *found;
        // "Питер" stays as typed, while "питер" is shown as "Moscow", the last part of its zone
        // identifier. In the same way "la" becomes "Los Angeles".
        city = WidgetText::beginsWithCapital(candidate) ? candidate : zoneDisplayName(zoneID);
    } else {
        // The typed spelling goes first because identifiers such as "Asia/Kolkata" contain
        // capitals, which the key has lost.
        std::optional<QTimeZone> typed = zoneNamed(candidate);
        if (!typed)
            typed = zoneNamed(key);
        if (!typed)
            return std::nullopt;
        // The identifier is taken from the zone found, since either spelling may have matched; the
        // city shown remains the candidate as typed.
        zoneID = QString::fromUtf8(typed->id());
        city = candidate;
    }
    // Zones from the table are checked here for the first time: the system's database may lack
    // one, and then the candidate counts as unresolved.
    const std::optional<QTimeZone> zone = zoneNamed(zoneID);
    if (!zone)
        return std::nullopt;

    // Both the local time and the offset are taken for `now`, so daylight saving is included:
    // Stockholm shows "UTC+1" in winter and "UTC+2" in summer.
    const QDateTime there = now.toTimeZone(*zone);
    return TimePayload {
        .city = city,
        .timeZoneID = zoneID,
        .localTime = TimeFormat::shortTime(there.time()),
        .offsetLabel = offsetLabel(zone->offsetFromUtc(now)),
        .fetchedAt = now,
    };
}

QString CityTimeProvider::offsetLabel(int offsetSeconds)
{
    // The divisor is a double, so part hours survive: 19800 seconds give 5.5, where integer
    // division would give 5.
    const double hours = offsetSeconds / SecondsPerHour;
    const QString sign = hours >= 0 ? u"+"_qs : QString(QChar(MinusSign));
    const double magnitude = std::abs(hours);
    // Whole hours are written without a decimal: -18000 seconds give a magnitude of 5 and the
    // label "UTC−5", while 19800 give "UTC+5.5".
    if (magnitude == NumberFormat::roundHalfAwayFromZero(magnitude))
        return u"UTC"_qs + sign + NumberFormat::integer(magnitude);
    return u"UTC"_qs + sign + NumberFormat::fixed(magnitude, 1);
}
