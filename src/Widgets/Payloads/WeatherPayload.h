#pragma once

#include "WeatherHourPoint.h"

#include "Platform/Time/Clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// The weather card's data: the place, its current conditions, today's high and low and a short
// strip of coming hours. Temperatures are kept unrounded, in degrees Celsius.
// Every field has an initializer, so a record can be built naming only some fields.
struct WeatherPayload
{
    QString schema = u"weather.v1"_qs;
    QString city {}; // as the geocoding service names it
    std::optional<QString> countryCode {};
    double latitude = 0;
    double longitude = 0;
    double temperatureC = 0; // now, at 2 m
    int weatherCode = 0; // WMO weather interpretation code of the current conditions
    QString summary {}; // English words for weatherCode
    std::optional<double> highC {}; // today's high and low at the place
    std::optional<double> lowC {};
    QList<WeatherHourPoint> hours {}; // earliest first
    QList<double> hourlyTempsC {}; // the temperatures of `hours`, in the same order
    std::optional<QUrl> sourceURL {}; // a web search for the city's weather
    QDateTime fetchedAt = Clock::shared().now();

    QJsonObject toJson() const;
    // Tolerant of missing members, not of wrong ones: city, latitude, longitude, temperatureC,
    // weatherCode and summary are required; a missing schema is "weather.v1", missing lists are
    // empty and a missing fetchedAt is the time of reading.
    static std::optional<WeatherPayload> fromJson(const QJsonObject &object,
                                                  QString *error = nullptr);

    bool operator==(const WeatherPayload &other) const = default;
};

size_t qHash(const WeatherPayload &payload, size_t seed = 0);
