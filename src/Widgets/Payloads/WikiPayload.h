#pragma once

#include "Platform/Time/Clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <optional>

// The encyclopedia card's data: one article's title and summary, its language edition, its page
// and an optional picture with its credit.
// Every field has an initializer, so a record can be built naming only some fields.
struct WikiPayload
{
    QString schema = u"wiki.v1"_qs;
    QString title {};
    QString extract {}; // plain-text summary, unshortened
    QString language {}; // edition code: "en", "ru", "sv"
    std::optional<QUrl> pageURL {}; // the card's link
    std::optional<QUrl> imageURL {};
    std::optional<QString> imageCredit {};
    QDateTime fetchedAt = Clock::shared().now();

    QJsonObject toJson() const;
    // Strict: schema, title, extract, language and fetchedAt are required.
    static std::optional<WikiPayload> fromJson(const QJsonObject &object, QString *error = nullptr);

    bool operator==(const WikiPayload &other) const = default;
};

size_t qHash(const WikiPayload &payload, size_t seed = 0);
