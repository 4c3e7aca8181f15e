/*
 * Writes one hour point as a JSON object of three members, reads it back and hashes it; the
 * weather payload calls these for its list of hours.
 */
#include "WeatherHourPoint.h"

#include "PayloadCoding.h"

QJsonObject WeatherHourPoint::toJson() const
{
    return {
        {u"hourLabel"_qs, hourLabel},
        {u"temperatureC"_qs, temperatureC},
        {u"weatherCode"_qs, weatherCode},
    };
}

std::optional<WeatherHourPoint> WeatherHourPoint::fromJson(const QJsonObject &object,
                                                           QString *error)
{
    PayloadCoding::Reader reader(object);
    WeatherHourPoint point {
        .hourLabel = reader.string(u"hourLabel"_qs),
        .temperatureC = reader.number(u"temperatureC"_qs),
        .weatherCode = reader.int32(u"weatherCode"_qs),
    };
    // The reads above run with no check between them; only here is it settled whether the point or
    // nothing comes back.
    return reader.result(std::move(point), error);
}

size_t qHash(const WeatherHourPoint &p, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, p.hourLabel);
    seed = combine(seed, PayloadCoding::hashNumber(p.temperatureC, 0));
    return combine(seed, p.weatherCode);
}
