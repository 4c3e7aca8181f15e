/*
 * Converts the time record to JSON and back and hashes it. The local time and offset travel as
 * plain strings and are never recomputed from fetchedAt or the zone, so a decoded record shows
 * just what was stored.
 */
#include "TimePayload.h"

#include "PayloadCoding.h"

QJsonObject TimePayload::toJson() const
{
    QJsonObject object {
        {u"schema"_qs, schema},           {u"city"_qs, city},
        {u"timeZoneID"_qs, timeZoneID},   {u"localTime"_qs, localTime},
        {u"offsetLabel"_qs, offsetLabel}, {u"fetchedAt"_qs, PayloadCoding::dateValue(fetchedAt)},
    };
    // Left out when absent, which fromJson() accepts for this field alone.
    PayloadCoding::insertIfPresent(object, u"sourceURL"_qs, sourceURL);
    return object;
}

std::optional<TimePayload> TimePayload::fromJson(const QJsonObject &object, QString *error)
{
    PayloadCoding::Reader reader(object);
    // The reads run in declaration order, and the first one that fails supplies the error text.
    TimePayload payload {
        .schema = reader.string(u"schema"_qs),
        .city = reader.string(u"city"_qs),
        .timeZoneID = reader.string(u"timeZoneID"_qs),
        .localTime = reader.string(u"localTime"_qs),
        .offsetLabel = reader.string(u"offsetLabel"_qs),
        .sourceURL = reader.optionalUrl(u"sourceURL"_qs),
        .fetchedAt = reader.date(u"fetchedAt"_qs),
    };
    return reader.result(std::move(payload), error);
}

// Takes in each field that operator== compares, so equal records hash alike.
size_t qHash(const TimePayload &p, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, p.schema);
    seed = combine(seed, p.city);
    seed = combine(seed, p.timeZoneID);
    seed = combine(seed, p.localTime);
    seed = combine(seed, p.offsetLabel);
    seed = PayloadCoding::hashOptional(p.sourceURL, seed);
    return combine(seed, p.fetchedAt);
}
