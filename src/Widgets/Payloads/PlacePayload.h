#pragma once

#include "Platform/Time/Clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <optional>

// The place card's data: one search hit with its address, coordinates and map links.
// Every field has an initializer, so a record can be built naming only some fields.
struct PlacePayload
{
    QString schema = u"place.v1"_qs;
    QString name {};
    std::optional<QString> address {}; // one line
    double latitude = 0; // degrees, north positive
    double longitude = 0; // degrees, east positive
    std::optional<QUrl> mapsURL {}; // "geo:<lat>,<lon>": the place in a maps application
    std::optional<QUrl> osmURL {}; // the place on the OpenStreetMap website
    std::optional<QUrl> sourceURL {};
    QDateTime fetchedAt = Clock::shared().now();

    // "Name — Address." or, without an address, "Name (59.3326, 18.0649)."
    QString shortAnswer() const;

    QJsonObject toJson() const;
    // Strict: schema, name, latitude, longitude and fetchedAt are required.
    static std::optional<PlacePayload> fromJson(const QJsonObject &object,
                                                QString *error = nullptr);

    bool operator==(const PlacePayload &other) const = default;
};

size_t qHash(const PlacePayload &payload, size_t seed = 0);
