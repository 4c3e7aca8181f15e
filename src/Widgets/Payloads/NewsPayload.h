#pragma once

#include "Platform/Time/Clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <optional>

// The news card's data: one article found for the user's search words.
// Every field has an initializer, so a record can be built naming only some fields.
struct NewsPayload
{
    QString schema = u"news.v1"_qs;
    QString title {}; // the headline
    std::optional<QString> sourceName {}; // the outlet
    std::optional<QString> publishedAt {}; // display text, not a date
    std::optional<QString> summary {};
    std::optional<QUrl> articleURL {}; // the card's link
    QString query {}; // the words searched for
    std::optional<QString> language {}; // "ru" or "en"
    QDateTime fetchedAt = Clock::shared().now();

    // "Title — summary." (or the outlet when the summary is missing or repeats the title), with
    // a closing "." unless the text already ends with one.
    QString shortAnswer() const;

    QJsonObject toJson() const;
    // Tolerant: only the title is required; a missing schema is "news.v1", a missing query empty
    // and a missing fetchedAt the time of reading. A value of the wrong type fails.
    static std::optional<NewsPayload> fromJson(const QJsonObject &object, QString *error = nullptr);

    bool operator==(const NewsPayload &other) const = default;
};

size_t qHash(const NewsPayload &payload, size_t seed = 0);
