#pragma once

#include "Platform/Time/Clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <optional>

// The unit card's data: one conversion with both amounts, both unit names, the category and a
// short formula.
// Every field has an initializer, so a record can be built naming only some fields.
struct UnitPayload
{
    QString schema = u"unit.v1"_qs;
    QString category {}; // "temperature", "length", "mass" or "volume"
    double value = 0; // the amount converted from
    QString fromUnit {}; // display name: "°C", "°F", "K" or the unit word itself ("km")
    QString toUnit {};
    double result = 0; // the converted amount
    QString formula {}; // "°C × 9/5 + 32", "identity", "× 1.609", …
    std::optional<QUrl> sourceURL {};
    QDateTime fetchedAt = Clock::shared().now();

    // The unit card's one number format: no decimals from 1000 up and for whole numbers, four
    // below 0.01, two otherwise ("5000", "2", "37.78", "0.0006").
    static QString format(double value);

    QJsonObject toJson() const;
    // Strict: every field but sourceURL must be present with the right type.
    static std::optional<UnitPayload> fromJson(const QJsonObject &object, QString *error = nullptr);

    bool operator==(const UnitPayload &other) const = default;
};

size_t qHash(const UnitPayload &payload, size_t seed = 0);
