#pragma once

#include "Platform/Time/Clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <optional>

// The definition card's data: one dictionary entry of an English word.
// Every field has an initializer, so a record can be built naming only some fields.
struct DefinePayload
{
    QString schema = u"define.v1"_qs;
    QString word {};
    std::optional<QString> phonetic {};
    std::optional<QString> partOfSpeech {};
    QString definition {};
    std::optional<QString> example {};
    QString language {}; // "en" from the dictionary service
    std::optional<QUrl> sourceURL {}; // a web search for the word's definition
    QDateTime fetchedAt = Clock::shared().now();

    // "word (noun): definition" or "word: definition"; nothing added, nothing shortened.
    QString shortAnswer() const;

    QJsonObject toJson() const;
    // Strict: schema, word, definition, language and fetchedAt are required.
    static std::optional<DefinePayload> fromJson(const QJsonObject &object,
                                                 QString *error = nullptr);

    bool operator==(const DefinePayload &other) const = default;
};

size_t qHash(const DefinePayload &payload, size_t seed = 0);
