#pragma once

#include "Platform/Time/Clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <optional>

// The currency card's data: the rate between two currencies and, when the user named an amount,
// that amount converted.
// Every field has an initializer, so a record can be built naming only some fields
// (`FxPayload{.base = u"USD"_qs, .quote = u"SEK"_qs, .rate = 9.17}`).
struct FxPayload
{
    QString schema = u"fx.v1"_qs;
    QString base {}; // three-letter code converted from, upper case
    QString quote {}; // three-letter code converted to, upper case
    double rate = 0; // units of quote for one unit of base
    std::optional<double> amount {}; // the amount of base the user asked about
    std::optional<double> converted {}; // that amount in quote
    std::optional<QUrl> sourceURL {}; // the converter page a tap opens
    QDateTime fetchedAt = Clock::shared().now();

    // "20.00 USD = 183.40 SEK (1 USD = 9.1700 SEK)." with an amount and its conversion,
    // "1 USD = 9.1700 SEK." otherwise.
    QString shortAnswer() const;

    QJsonObject toJson() const;
    // Strict: schema, base, quote, rate and fetchedAt must be present with the right types.
    static std::optional<FxPayload> fromJson(const QJsonObject &object, QString *error = nullptr);

    bool operator==(const FxPayload &other) const = default;
};

size_t qHash(const FxPayload &payload, size_t seed = 0);
