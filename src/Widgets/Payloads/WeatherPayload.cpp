/*
 * Converts the weather card's data to and from JSON and hashes it. Reading goes through one
 * PayloadCoding::Reader: each member is fetched in turn without an early return, the hour objects
 * are read by WeatherHourPoint, and the reader's result() closes the call with either the payload
 * or nothing. Writing and reading use the same member names, so a key changed on one side must
 * change on the other.
 */
#include "WeatherPayload.h"

#include "PayloadCoding.h"

#include <QJsonArray>

QJsonObject WeatherPayload::toJson() const
{
    using PayloadCoding::insertIfPresent;
    QJsonArray hourObjects;
    for (const WeatherHourPoint &point : hours)
        hourObjects.append(point.toJson());
    QJsonObject object {
        {u"schema"_qs, schema},
        {u"city"_qs, city},
        {u"latitude"_qs, latitude},
        {u"longitude"_qs, longitude},
        {u"temperatureC"_qs, temperatureC},
        {u"weatherCode"_qs, weatherCode},
        {u"summary"_qs, summary},
        {u"hours"_qs, hourObjects},
        {u"hourlyTempsC"_qs, PayloadCoding::numberArray(hourlyTempsC)},
        {u"fetchedAt"_qs, PayloadCoding::dateValue(fetchedAt)},
    };
    // These four may be empty, and an empty one is left out of the object instead of being written
    // as null.
    insertIfPresent(object, u"countryCode"_qs, countryCode);
    insertIfPresent(object, u"highC"_qs, highC);
    insertIfPresent(object, u"lowC"_qs, lowC);
    insertIfPresent(object, u"sourceURL"_qs, sourceURL);
    return object;
}

std::optional<WeatherPayload> WeatherPayload::fromJson(const QJsonObject &object, QString *error)
{
    PayloadCoding::Reader reader(object);
    WeatherPayload payload {
        .schema = reader.optionalString(u"schema"_qs).value_or(u"weather.v1"_qs),
        .city = reader.string(u"city"_qs),
        .countryCode = reader.optionalString(u"countryCode"_qs),
        .latitude = reader.number(u"latitude"_qs),
        .longitude = reader.number(u"longitude"_qs),
        .temperatureC = reader.number(u"temperatureC"_qs),
        .weatherCode = reader.int32(u"weatherCode"_qs),
        .summary = reader.string(u"summary"_qs),
        .highC = reader.optionalNumber(u"highC"_qs),
        .lowC = reader.optionalNumber(u"lowC"_qs),
        .hours = {},
        .hourlyTempsC = reader.optionalNumberList(u"hourlyTempsC"_qs).value_or(QList<double>()),
        .sourceURL = reader.optionalUrl(u"sourceURL"_qs),
    };
    // A missing list becomes an empty array, so the loop then does nothing.
    for (const QJsonValue &element : reader.optionalArray(u"hours"_qs).value_or(QJsonArray())) {
        // An element that is no object is treated like one the point reader refuses; that reader's
        // own message is not collected.
        const auto point
            = element.isObject() ? WeatherHourPoint::fromJson(element.toObject()) : std::nullopt;
        if (!point) {
            // One bad hour fails the whole payload: with a good, a bad and a good element, one
            // point is appended and the third is not looked at.
            reader.fail(u"invalid hour point in \"hours\""_qs);
            break;
        }
        payload.hours.append(*point);
    }
    // Without the member, the time set by the field's initializer when the payload was built above
    // stays.
    if (const auto fetchedAt = reader.optionalDate(u"fetchedAt"_qs))
        payload.fetchedAt = *fetchedAt;
    return reader.result(std::move(payload), error);
}

// Covers the same fields as the defaulted ==. A field left out of that comparison must stay out of
// here too, or equal payloads could hash differently.
size_t qHash(const WeatherPayload &p, size_t seed)
{
    using namespace PayloadCoding;
    QtPrivate::QHashCombine combine;
    seed = combine(seed, p.schema);
    seed = combine(seed, p.city);
    seed = hashOptional(p.countryCode, seed);
    seed = combine(seed, hashNumber(p.latitude, 0));
    seed = combine(seed, hashNumber(p.longitude, 0));
    seed = combine(seed, hashNumber(p.temperatureC, 0));
    seed = combine(seed, p.weatherCode);
    seed = combine(seed, p.summary);
    seed = hashOptional(p.highC, seed);
    seed = hashOptional(p.lowC, seed);
    seed = combine(seed, p.hours.size());
    for (const WeatherHourPoint &point : p.hours)
        seed = combine(seed, qHash(point, 0));
    seed = hashNumbers(p.hourlyTempsC, seed);
    seed = hashOptional(p.sourceURL, seed);
    return combine(seed, p.fetchedAt);
}
