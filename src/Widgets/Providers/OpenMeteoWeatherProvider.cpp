/*
 * Turns a city hint into a weather card in two requests: a geocoding search yields a place, and
 * its coordinates ask for the forecast. fetch() starts lookup(), which sends one candidate name
 * after another through fetchGeocoded() until one gives a card. The URL builders and parsers are
 * static and take what they need as arguments, the current time included, so the table of service
 * addresses is the provider's whole state. The WMOWeatherCode functions at the end turn a numeric
 * code into the words and the symbol name for it.
 */
#include "OpenMeteoWeatherProvider.h"

#include "QueryScript.h"
#include "ServiceJson.h"

#include "Platform/Text/NumberFormat.h"
#include "Platform/Time/Clock.h"
#include "Widgets/CityQueryNormalizer.h"
#include "Widgets/Payloads/WidgetPublicSource.h"
#include "Widgets/Payloads/WidgetURL.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <cmath>
#include <limits>

using Code = WidgetError::Code;

namespace {

// A strip point whose code the forecast does not reach: overcast.
constexpr int MissingHourCode = 3;
// The two hour digits at the start of "14:00".
constexpr int HourLabelLength = 2;

// "59.32938", and a whole number with one decimal zero ("18.0").
QString coordinate(double value)
{
    QString text = NumberFormat::shortest(value);
    // A text with an exponent is left as it is: ".0" after "1e-07" would no longer be a number.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += u".0"_qs;
    return text;
}

// Cuts each number toward zero (3.7 gives 3). A missing list, or one with an element that is not a
// number, comes out empty, and buildHourStrip() then gives each point the fallback code.
QList<int> wholeNumbers(const QJsonValue &value)
{
    QList<int> out;
    for (const double n : ServiceJson::numbers(value).value_or(QList<double>())) {
        const double cut = std::trunc(n);
        // Codes are small; a number past int's range is no code at all.
        if (cut < double(std::numeric_limits<int>::min())
            || cut > double(std::numeric_limits<int>::max()))
            return {};
        // The range check has to come first: converting a double outside int's range is undefined
        // behaviour.
        out.append(int(cut));
    }
    return out;
}

// An hourly time as a point in time: an internet date-time with its zone, else a local
// "yyyy-MM-ddTHH:mm" at the forecast's offset (this computer's zone when it gives none).
std::optional<QDateTime> readHour(const QString &text, std::optional<int> utcOffsetSeconds)
{
    // Seconds and a zone are both required, so "2024-05-01T14:00:00Z" matches while
    // "2024-05-01T14:00" goes on to the local reading. Being static, the pattern is built once.
    static const QRegularExpression internetDateTime(
        u"^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})$"_qs);
    if (internetDateTime.match(text).hasMatch()) {
        const QDateTime zoned = QDateTime::fromString(text, Qt::ISODateWithMs);
        // The pattern checks digits, not the calendar: a month 13 matches but is invalid here, and
        // the local format below refuses it as well.
        if (zoned.isValid())
            return zoned;
    }
    const QDateTime local = QDateTime::fromString(text, u"yyyy-MM-dd'T'HH:mm"_qs);
    if (!local.isValid())
        return std::nullopt;
    // The date and clock time stay as read and just gain the offset: "2024-05-01T14:00" at 7200
    // seconds means 12:00 UTC.
    if (utcOffsetSeconds)
        return QDateTime(local.date(), local.time(), Qt::OffsetFromUTC, *utcOffsetSeconds);
    return local;
}

// "2024-05-01T14:00" splits at the T, and the last piece "14:00" gives "14". A text with no piece,
// or with a last piece under two characters, is returned whole.
QString hourLabel(const QString &time)
{
    const QStringList pieces = time.split(u'T', Qt::SkipEmptyParts);
    if (pieces.isEmpty() || pieces.last().size() < HourLabelLength)
        return time;
    return pieces.last().left(HourLabelLength);
}

// One candidate from name to card. The first step that fails ends it with that step's error, and
// lookup() decides whether another candidate follows. The parameters are taken by value because
// the coroutine still needs them after it suspends.
QCoro::Task<WidgetResult<WeatherPayload>> fetchGeocoded(WidgetEndpoints endpoints, QString query,
                                                        CancelToken cancel)
{
    const WidgetResult<QByteArray> geocoding
        = co_await ServiceJson::fetch(OpenMeteoWeatherProvider::geocodingURL(endpoints, query),
                                      OpenMeteoWeatherProvider::LifetimeSeconds, cancel);
    if (!geocoding)
        co_return geocoding.error();
    const WidgetResult<OpenMeteoWeatherProvider::Place> place
        = OpenMeteoWeatherProvider::parsePlace(*geocoding);
    if (!place)
        co_return place.error();

    // The forecast can be asked for only now, since its address is built from the coordinates just
    // parsed.
    const WidgetResult<QByteArray> forecast = co_await ServiceJson::fetch(
        OpenMeteoWeatherProvider::forecastURL(endpoints, place->latitude, place->longitude),
        OpenMeteoWeatherProvider::LifetimeSeconds, cancel);
    if (!forecast)
        co_return forecast.error();
    // The clock is read after both answers are in, so the hour strip and fetchedAt follow the
    // moment of parsing, not the moment the lookup began.
    co_return OpenMeteoWeatherProvider::parseForecast(*forecast, *place, Clock::shared().now());
}

// An empty candidate list skips the loop and reports the initial CannotParseResponse.
QCoro::Task<WidgetResult<WeatherPayload>>
lookup(WidgetEndpoints endpoints, std::optional<QString> cityHint, CancelToken cancel)
{
    // The candidates one after the other; only the last one's failure is reported.
    WidgetError lastError(Code::CannotParseResponse);
    for (const QString &candidate : CityQueryNormalizer::queries(cityHint)) {
        // Asked before each candidate, so a cancelled lookup begins no further search.
        if (cancel.isCancelled())
            co_return WidgetError(Code::Cancelled);
        WidgetResult<WeatherPayload> payload = co_await fetchGeocoded(endpoints, candidate, cancel);
        if (payload)
            co_return payload;
        // Any failure moves on to the next candidate, a failed request as much as an unknown
        // place.
        lastError = payload.error();
    }
    co_return lastError;
}

} // namespace

OpenMeteoWeatherProvider::OpenMeteoWeatherProvider(WidgetEndpoints endpoints)
    : m_endpoints(std::move(endpoints))
{
}

QCoro::Task<WidgetResult<WeatherPayload>>
OpenMeteoWeatherProvider::fetch(std::optional<QString> cityHint, CancelToken cancel)
{
    // The lookup keeps its own copy of the service table, so it never reaches back into the
    // provider after a suspension.
    return lookup(m_endpoints, std::move(cityHint), std::move(cancel));
}

std::optional<QUrl> OpenMeteoWeatherProvider::geocodingURL(const WidgetEndpoints &endpoints,
                                                           const QString &name)
{
    const QString language = QueryScript::hasCyrillicBlockLetter(name) ? u"ru"_qs : u"en"_qs;
    // One result is enough, because parsePlace() reads no further than the first.
    return WidgetURL::parse(WidgetURL::make(endpoints.baseURL(WidgetEndpoints::OpenMeteoGeocoding),
                                            u"/v1/search"_qs,
                                            {{u"name"_qs, name},
                                             {u"count"_qs, u"1"_qs},
                                             {u"language"_qs, language},
                                             {u"format"_qs, u"json"_qs}}));
}

std::optional<QUrl> OpenMeteoWeatherProvider::forecastURL(const WidgetEndpoints &endpoints,
                                                          double latitude, double longitude)
{
    // An infinite or NaN coordinate has no usable text. The missing URL becomes BadURL in
    // ServiceJson::fetch().
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return std::nullopt;
    // The fields named here are the ones parseForecast() reads, so a change on one side needs the
    // same on the other. Two days are requested because the strip can cross midnight: at 22:40 it
    // begins at 23:00 and its six points run to 04:00.
    return WidgetURL::parse(
        WidgetURL::make(endpoints.baseURL(WidgetEndpoints::OpenMeteoForecast), u"/v1/forecast"_qs,
                        {{u"latitude"_qs, coordinate(latitude)},
                         {u"longitude"_qs, coordinate(longitude)},
                         {u"current"_qs, u"temperature_2m,weather_code"_qs},
                         {u"hourly"_qs, u"temperature_2m,weather_code"_qs},
                         {u"daily"_qs, u"temperature_2m_max,temperature_2m_min"_qs},
                         {u"forecast_days"_qs, u"2"_qs},
                         {u"timezone"_qs, u"auto"_qs}}));
}

WidgetResult<OpenMeteoWeatherProvider::Place>
OpenMeteoWeatherProvider::parsePlace(const QByteArray &body)
{
    const WidgetResult<QJsonDocument> document = ServiceJson::parse(body);
    if (!document)
        return document.error();
    // An array body has an empty object(), so this lookup is harmless before the isObject() test
    // below. One element that is not an object makes the whole list count as missing.
    const auto results = ServiceJson::objects(document->object().value(u"results"_qs));
    if (!document->isObject() || !results || results->isEmpty())
        return WidgetError(Code::CannotParseResponse, u"no place found"_qs);
    // If this entry lacks a name or a coordinate the parse fails; later entries are not tried. A
    // missing country code is accepted.
    const QJsonObject &first = results->first();
    const std::optional<double> latitude = ServiceJson::number(first.value(u"latitude"_qs));
    const std::optional<double> longitude = ServiceJson::number(first.value(u"longitude"_qs));
    const std::optional<QString> name = ServiceJson::string(first.value(u"name"_qs));
    if (!latitude || !longitude || !name)
        return WidgetError(Code::CannotParseResponse, u"the place lacks a name or coordinates"_qs);
    return Place {
        .name = *name,
        .countryCode = ServiceJson::string(first.value(u"country_code"_qs)),
        .latitude = *latitude,
        .longitude = *longitude,
    };
}

WidgetResult<WeatherPayload> OpenMeteoWeatherProvider::parseForecast(const QByteArray &body,
                                                                     const Place &place,
                                                                     const QDateTime &now)
{
    const WidgetResult<QJsonDocument> document = ServiceJson::parse(body);
    if (!document)
        return document.error();
    const QJsonObject root = document->object(); // empty for an array

    // Without the current conditions there is nothing to show: a made-up 0° would read as data.
    const QJsonValue current = root.value(u"current"_qs);
    const std::optional<double> temperature
        = ServiceJson::number(ServiceJson::at(current, {u"temperature_2m"_qs}));
    const std::optional<double> code
        = ServiceJson::number(ServiceJson::at(current, {u"weather_code"_qs}));
    // number() has already refused infinities and NaN. The bound on the absolute value keeps the
    // conversion to int below within range.
    if (!temperature || !code || std::abs(*code) > std::numeric_limits<int>::max())
        return WidgetError(Code::CannotParseResponse, u"the forecast has no current conditions"_qs);
    const int weatherCode = int(std::trunc(*code));

    const QJsonValue daily = root.value(u"daily"_qs);
    // The daily lists start with today, so their first value is the one wanted. A list that is
    // missing, empty or holds something other than numbers gives nothing, and the card goes
    // without that value.
    const auto firstOf = [&daily](const QString &member) -> std::optional<double> {
        const QList<double> values
            = ServiceJson::numbers(ServiceJson::at(daily, {member})).value_or(QList<double>());
        return values.isEmpty() ? std::nullopt : std::optional(values.first());
    };

    const QJsonValue hourly = root.value(u"hourly"_qs);
    // Three parallel lists: the same index means the same hour in each. Without times or
    // temperatures the strip is empty; without codes the points remain and take the fallback code.
    const QStringList times
        = ServiceJson::strings(ServiceJson::at(hourly, {u"time"_qs})).value_or(QStringList());
    const QList<double> temps
        = ServiceJson::numbers(ServiceJson::at(hourly, {u"temperature_2m"_qs}))
              .value_or(QList<double>());
    const QList<int> codes = wholeNumbers(ServiceJson::at(hourly, {u"weather_code"_qs}));
    std::optional<int> offset;
    // An offset beyond 18 hours either way (64800 seconds) is treated as not given, and times
    // without a zone are then read in this computer's zone.
    if (const std::optional<qint64> seconds
        = ServiceJson::integer(root.value(u"utc_offset_seconds"_qs));
        seconds && std::abs(*seconds) <= 18 * 3600)
        offset = int(*seconds);

    WeatherPayload payload {
        .city = place.name,
        .countryCode = place.countryCode,
        .latitude = place.latitude,
        .longitude = place.longitude,
        .temperatureC = *temperature,
        .weatherCode = weatherCode,
        .summary = WMOWeatherCode::summary(weatherCode),
        .highC = firstOf(u"temperature_2m_max"_qs),
        .lowC = firstOf(u"temperature_2m_min"_qs),
        .hours = buildHourStrip(times, temps, codes, HourStripLimit, now, offset),
        .sourceURL = WidgetPublicSource::weatherSearch(place.name),
        .fetchedAt = now,
    };
    // Repeats the strip's temperatures in the same order and number. std::as_const keeps the loop
    // from detaching the shared list.
    for (const WeatherHourPoint &point : std::as_const(payload.hours))
        payload.hourlyTempsC.append(point.temperatureC);
    return payload;
}

QList<WeatherHourPoint>
OpenMeteoWeatherProvider::buildHourStrip(const QStringList &times, const QList<double> &temps,
                                         const QList<int> &codes, int limit, const QDateTime &now,
                                         std::optional<int> utcOffsetSeconds)
{
    // An hour needs both a time and a temperature, so the shorter list sets the length: 48 times
    // with 40 temperatures give 40 usable hours.
    const qsizetype n = std::min(times.size(), temps.size());
    if (n < 1 || limit < 1)
        return {};
    // At 14:20 the limit is 13:50 and the strip begins with 14:00; at 14:40 it is 14:10 and the
    // strip begins with 15:00. At exactly 14:30 the hour 14:00 still counts.
    const QDateTime earliest = now.addSecs(-HourStripGraceSeconds);
    // Stays 0 when no hour reaches the limit, and the strip then begins with the first hour of the
    // list.
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const std::optional<QDateTime> hour = readHour(times.at(i), utcOffsetSeconds);
        // An unreadable time cannot start the strip. The comparison is between points in time, so
        // `now` and the hour may carry different offsets.
        if (hour && *hour >= earliest) {
            start = i;
            break;
        }
    }
    // Near the end of the list the strip gets shorter: with 24 hours, start 20 and limit 6 it
    // holds four points.
    const qsizetype end = std::min(start + limit, n);
    QList<WeatherHourPoint> points;
    for (qsizetype i = start; i < end; ++i) {
        // The codes may be fewer than the hours, so the index is checked before the list is read.
        points.append(WeatherHourPoint {
            .hourLabel = hourLabel(times.at(i)),
            .temperatureC = temps.at(i),
            .weatherCode = i < codes.size() ? codes.at(i) : MissingHourCode,
        });
    }
    return points;
}

namespace WMOWeatherCode {

// The case groups match those of symbolName(), apart from the rain codes. A code added to one
// switch belongs in the other too, or the words and the symbol disagree.
QString summary(int code)
{
    switch (code) {
    case 0:
        return u"Clear"_qs;
    case 1:
    case 2:
        return u"Partly cloudy"_qs;
    case 45:
    case 48:
        return u"Fog"_qs;
    case 51:
    case 53:
    case 55:
        return u"Drizzle"_qs;
    case 61:
    case 63:
    case 65:
        return u"Rain"_qs;
    case 71:
    case 73:
    case 75:
        return u"Snow"_qs;
    case 80:
    case 81:
    case 82:
        return u"Showers"_qs;
    case 95:
    case 96:
    case 99:
        return u"Thunderstorm"_qs;
    // Overcast (3) has no case of its own and lands here with every unlisted code, so
    // MissingHourCode reads as "Cloudy".
    default:
        return u"Cloudy"_qs;
    }
}

QString symbolName(int code)
{
    switch (code) {
    case 0:
        return u"sun.max.fill"_qs;
    case 1:
    case 2:
        return u"cloud.sun.fill"_qs;
    case 45:
    case 48:
        return u"cloud.fog.fill"_qs;
    // Drizzle, rain and showers share one symbol here, while summary() has a word for each.
    case 51:
    case 53:
    case 55:
    case 61:
    case 63:
    case 65:
    case 80:
    case 81:
    case 82:
        return u"cloud.rain.fill"_qs;
    case 71:
    case 73:
    case 75:
        return u"cloud.snow.fill"_qs;
    case 95:
    case 96:
    case 99:
        return u"cloud.bolt.rain.fill"_qs;
    default:
        return u"cloud.fill"_qs;
    }
}

} // namespace WMOWeatherCode
