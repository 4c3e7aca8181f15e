#pragma once

#include "Platform/Time/Clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <optional>

// The media card's data: one book, show or film found for the user's words.
// Every field has an initializer, so a record can be built naming only some fields.
struct MediaPayload
{
    QString schema = u"media.v1"_qs;
    QString title {};
    std::optional<QString> subtitle {}; // a book's author, a show's channel or genres
    std::optional<QString> year {}; // as shown
    std::optional<QString> scoreText {}; // a rating already formatted for display
    QString mediaType {}; // "book", "show" or "film"; other texts are kept as they are
    std::optional<QUrl> posterURL {};
    std::optional<QUrl> sourceURL {};
    QDateTime fetchedAt = Clock::shared().now();

    // "Dune (1965) · 4.3/5", parts left out when empty; no closing period.
    QString shortAnswer() const;

    QJsonObject toJson() const;
    // Strict: schema, title, mediaType and fetchedAt are required.
    static std::optional<MediaPayload> fromJson(const QJsonObject &object,
                                                QString *error = nullptr);

    bool operator==(const MediaPayload &other) const = default;
};

size_t qHash(const MediaPayload &payload, size_t seed = 0);
