#pragma once

#include "Platform/Time/Clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <optional>

// The image card's data: one picture found for the user's words, with its credit and the
// addresses of the picture and its page.
// Every field has an initializer, so a record can be built naming only some fields.
struct ImagePayload
{
    QString schema = u"image.v1"_qs;
    QString title {};
    std::optional<QString> caption {};
    std::optional<QString> credit {}; // "Pixabay", "Commons", …
    std::optional<QString> author {};
    QUrl imageURL {}; // the picture the card shows
    std::optional<QUrl> downloadURL {}; // the full picture, when the service gives one
    std::optional<QUrl> sourceURL {}; // the picture's page
    std::optional<QString> provider {}; // "pixabay", "commons" or "wikipedia"
    std::optional<qint64> pixabayId {};
    QDateTime fetchedAt = Clock::shared().now();

    // "Title · author", else the caption's first 120 characters, else the title.
    QString shortAnswer() const;
    // "Pixabay · lensfan": the credit (even empty), else the provider capitalised, else "Photo";
    // then the author when there is one.
    QString creditLine() const;
    // "pixabay-4711", else "author-Title", else the title; not yet safe as a file name.
    QString suggestedDownloadName() const;

    QJsonObject toJson() const;
    // Strict: schema, title, imageURL and fetchedAt are required.
    static std::optional<ImagePayload> fromJson(const QJsonObject &object,
                                                QString *error = nullptr);

    bool operator==(const ImagePayload &other) const = default;
};

size_t qHash(const ImagePayload &payload, size_t seed = 0);
