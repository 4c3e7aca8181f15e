#pragma once

#include "Platform/Time/Clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// The sports card's data: one event of a team, a recent or an upcoming game.
// Every field has an initializer, so a record can be built naming only some fields.
struct SportsPayload
{
    QString schema = u"sports.v1"_qs;
    QString homeTeam {};
    QString awayTeam {};
    std::optional<QString> homeScore {}; // as the service gives it
    std::optional<QString> awayScore {};
    std::optional<QUrl> homeBadgeURL {};
    std::optional<QUrl> awayBadgeURL {};
    QString status {}; // "FT", "Live", "Scheduled" or the service's own text
    std::optional<QString> league {};
    std::optional<QString> sport {};
    std::optional<QString> eventDate {}; // display text
    std::optional<QString> venue {};
    std::optional<QString> season {};
    QStringList periodLines {}; // the result by period, one display line each
    QString queryTeam {}; // the team the lookup found
    std::optional<QUrl> sourceURL {};
    QDateTime fetchedAt = Clock::shared().now();

    // "Arsenal 2–1 Chelsea (FT) · Emirates Stadium." or "Arsenal vs Chelsea (Scheduled)."
    QString shortAnswer() const;

    QJsonObject toJson() const;
    // Tolerant: only homeTeam and awayTeam are required; missing fields take their defaults
    // (status "FT", queryTeam the home team, fetchedAt now). A value of the wrong type fails.
    static std::optional<SportsPayload> fromJson(const QJsonObject &object,
                                                 QString *error = nullptr);

    bool operator==(const SportsPayload &other) const = default;
};

size_t qHash(const SportsPayload &payload, size_t seed = 0);
