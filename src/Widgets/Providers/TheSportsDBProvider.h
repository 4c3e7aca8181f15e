#pragma once

#include "Widgets/Payloads/WidgetEndpoints.h"
#include "Widgets/WidgetProvider.h"

#include <QDate>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>
#include <optional>

// The sports card: a club's most recent game, or its next one when the service lists none. The
// club is found by name (nicknames resolved first, then without diacritics, then as typed), and
// both club badges are warmed in the media cache.
//
// The service's key is a path segment of every request. It is a setting (KeyDefaultsKey, the
// service's public key by default), registered with the response cache so that it never reaches
// a cache file.
class TheSportsDBProvider : public SportsProvider
{
public:
    static constexpr double LifetimeSeconds = 300;
    static constexpr int MinimumQueryLength = 2;
    static inline const QString KeyDefaultsKey = u"widgets.theSportsDBKey"_qs;
    static inline const QString DefaultKey = u"123"_qs;

    // Without a key the one in the settings is read at every lookup.
    explicit TheSportsDBProvider(WidgetEndpoints endpoints,
                                 std::optional<QString> key = std::nullopt);

    QCoro::Task<WidgetResult<SportsPayload>> fetch(QString teamQuery, CancelToken cancel) override;

    // The key in the settings, trimmed; DefaultKey when none is set.
    static QString configuredKey();

    struct TeamHit
    {
        QString id; // digits only
        QString name;
        std::optional<QString> league;
        std::optional<QString> sport;
        std::optional<QUrl> pageURL;
    };

    struct EventHit
    {
        QString home;
        QString away;
        std::optional<QString> homeScore;
        std::optional<QString> awayScore;
        std::optional<QUrl> homeBadgeURL;
        std::optional<QUrl> awayBadgeURL;
        std::optional<QString> status;
        std::optional<QString> league;
        std::optional<QString> sport;
        std::optional<QString> date;
        std::optional<QString> time;
        std::optional<QString> venue;
        std::optional<QString> season;
        std::optional<QString> resultRaw;
        std::optional<QUrl> eventURL;
    };

    // An API request: "/api/v1/json/<key>/<file>" with one query item.
    static std::optional<QUrl> apiURL(const WidgetEndpoints &endpoints, const QString &key,
                                      const QString &file, const QString &name,
                                      const QString &value);
    // A team's or an event's page ("team", "event"); nothing unless the id is digits only.
    static std::optional<QUrl> pageURL(const WidgetEndpoints &endpoints, const QString &kind,
                                       const QString &id);

    // The first team of a search body; nothing for an answer of another shape.
    static WidgetResult<std::optional<TeamHit>> parseTeams(const QByteArray &body,
                                                           const WidgetEndpoints &endpoints);
    // The first event of a last-events ("results") or next-events ("events") body.
    static WidgetResult<std::optional<EventHit>>
    parseEvents(const QByteArray &body, const QString &arrayKey, const WidgetEndpoints &endpoints);
    static std::optional<EventHit> parseEvent(const QJsonObject &event,
                                              const WidgetEndpoints &endpoints);

    static SportsPayload makePayload(const TeamHit &team, const EventHit &event, bool upcoming,
                                     const QLocale &locale = QLocale());

    static QString normalizeStatus(const std::optional<QString> &raw, bool upcoming, bool hasScore);
    // "1 May 2024", with " · 19:45" for an upcoming game that has a time.
    static std::optional<QString> formatEventDate(const std::optional<QString> &date,
                                                  const std::optional<QString> &time, bool upcoming,
                                                  const QLocale &locale = QLocale());
    static std::optional<QDate> parseDay(const QString &text);
    static std::optional<QString> timeComponent(const QString &date);
    // "Q1 25–20", one line per period, from the service's result text.
    static QStringList periodLines(const std::optional<QString> &result,
                                   const std::optional<QString> &sport);
    // A value as text: strings trimmed ("" and "null" are none), numbers in decimal.
    static std::optional<QString> string(const QJsonValue &value);

private:
    WidgetEndpoints m_endpoints;
    std::optional<QString> m_key;
};
