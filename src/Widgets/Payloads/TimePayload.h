#pragma once

#include "Platform/Time/Clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <optional>

// The time card's data: a place, its zone, and the local time and UTC offset as they were at the
// lookup. The texts are finished display text, so a card reopened from history shows the time
// of the first lookup.
// Every field has an initializer, so a record can be built naming only some fields.
struct TimePayload
{
    QString schema = u"time.v1"_qs;
    QString city {};
    QString timeZoneID {}; // "Europe/Stockholm"
    QString localTime {}; // short time in the user's locale
    QString offsetLabel {}; // "UTC+2", "UTC−3.5", "UTC"
    std::optional<QUrl> sourceURL {};
    QDateTime fetchedAt = Clock::shared().now();

    QJsonObject toJson() const;
    // Strict: every field but sourceURL is required.
    static std::optional<TimePayload> fromJson(const QJsonObject &object, QString *error = nullptr);

    bool operator==(const TimePayload &other) const = default;
};

size_t qHash(const TimePayload &payload, size_t seed = 0);
