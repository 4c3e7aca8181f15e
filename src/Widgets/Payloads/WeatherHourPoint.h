#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// One column of the weather card's hour strip.
struct WeatherHourPoint
{
    QString hourLabel {}; // the local hour as two digits ("14")
    double temperatureC = 0;
    int weatherCode = 0; // WMO weather interpretation code

    QJsonObject toJson() const;
    // All three members are required with their types.
    static std::optional<WeatherHourPoint> fromJson(const QJsonObject &object,
                                                    QString *error = nullptr);

    bool operator==(const WeatherHourPoint &other) const = default;
};

size_t qHash(const WeatherHourPoint &point, size_t seed = 0);
