/*
 * Builds the one-line answer for a game and converts the record to JSON, back from JSON and to a
 * hash. Decoding is lenient about missing keys: defaults fill the gaps, and one of them depends on
 * a field read earlier, so the reads come in two steps. The defaulted operator== picks up a new
 * field by itself, but toJson(), fromJson() and qHash() list the fields by hand and need it added.
 */
#include "SportsPayload.h"

#include "PayloadCoding.h"

#include <QJsonArray>

QString SportsPayload::shortAnswer() const
{
    // Both scores are needed for a result: "2" and "1" give "2–1", while a single known score
    // still gives "vs".
    const QString middle = homeScore && awayScore ? *homeScore + u'–' + *awayScore : u"vs"_qs;
    QString text = homeTeam + u' ' + middle + u' ' + awayTeam;
    if (!status.isEmpty())
        text += u" ("_qs + status + u')';
    if (venue && !venue->isEmpty())
        text += u" · "_qs + *venue;
    // Text that already ends in a full stop, such as a venue "Park St.", does not get a second
    // one.
    if (!text.endsWith(u'.'))
        text += u'.';
    return text;
}

QJsonObject SportsPayload::toJson() const
{
    using PayloadCoding::insertIfPresent;
    // periodLines is written even when empty, as []; fromJson() reads that and a missing key alike
    // as an empty list.
    QJsonObject object {
        {u"schema"_qs, schema},
        {u"homeTeam"_qs, homeTeam},
        {u"awayTeam"_qs, awayTeam},
        {u"status"_qs, status},
        {u"periodLines"_qs, QJsonArray::fromStringList(periodLines)},
        {u"queryTeam"_qs, queryTeam},
        {u"fetchedAt"_qs, PayloadCoding::dateValue(fetchedAt)},
    };
    insertIfPresent(object, u"homeScore"_qs, homeScore);
    insertIfPresent(object, u"awayScore"_qs, awayScore);
    insertIfPresent(object, u"homeBadgeURL"_qs, homeBadgeURL);
    insertIfPresent(object, u"awayBadgeURL"_qs, awayBadgeURL);
    insertIfPresent(object, u"league"_qs, league);
    insertIfPresent(object, u"sport"_qs, sport);
    insertIfPresent(object, u"eventDate"_qs, eventDate);
    insertIfPresent(object, u"venue"_qs, venue);
    insertIfPresent(object, u"season"_qs, season);
    insertIfPresent(object, u"sourceURL"_qs, sourceURL);
    return object;
}

std::optional<SportsPayload> SportsPayload::fromJson(const QJsonObject &object, QString *error)
{
    PayloadCoding::Reader reader(object);
    // value_or() also fills in after a wrong type, say a number under "status", but the reader has
    // recorded that failure by then and result() discards the record.
    SportsPayload payload {
        .schema = reader.optionalString(u"schema"_qs).value_or(u"sports.v1"_qs),
        .homeTeam = reader.string(u"homeTeam"_qs),
        .awayTeam = reader.string(u"awayTeam"_qs),
        .homeScore = reader.optionalString(u"homeScore"_qs),
        .awayScore = reader.optionalString(u"awayScore"_qs),
        .homeBadgeURL = reader.optionalUrl(u"homeBadgeURL"_qs),
        .awayBadgeURL = reader.optionalUrl(u"awayBadgeURL"_qs),
        .status = reader.optionalString(u"status"_qs).value_or(u"FT"_qs),
        .league = reader.optionalString(u"league"_qs),
        .sport = reader.optionalString(u"sport"_qs),
        .eventDate = reader.optionalString(u"eventDate"_qs),
        .venue = reader.optionalString(u"venue"_qs),
        .season = reader.optionalString(u"season"_qs),
        .periodLines = reader.optionalStringList(u"periodLines"_qs).value_or(QStringList()),
        .queryTeam = {},
        .sourceURL = reader.optionalUrl(u"sourceURL"_qs),
    };
    // The fallback is the home team read above, so this read has to wait until the payload exists:
    // without the key, a game with homeTeam "Arsenal" gets queryTeam "Arsenal".
    payload.queryTeam = reader.optionalString(u"queryTeam"_qs).value_or(payload.homeTeam);
    // Without the key the initializer's time of decoding stays, so decoding the same object twice
    // can give two unequal records.
    if (const auto fetchedAt = reader.optionalDate(u"fetchedAt"_qs))
        payload.fetchedAt = *fetchedAt;
    return reader.result(std::move(payload), error);
}

size_t qHash(const SportsPayload &p, size_t seed)
{
    using PayloadCoding::hashOptional;
    QtPrivate::QHashCombine combine;
    seed = combine(seed, p.schema);
    seed = combine(seed, p.homeTeam);
    seed = combine(seed, p.awayTeam);
    seed = hashOptional(p.homeScore, seed);
    seed = hashOptional(p.awayScore, seed);
    seed = hashOptional(p.homeBadgeURL, seed);
    seed = hashOptional(p.awayBadgeURL, seed);
    seed = combine(seed, p.status);
    seed = hashOptional(p.league, seed);
    seed = hashOptional(p.sport, seed);
    seed = hashOptional(p.eventDate, seed);
    seed = hashOptional(p.venue, seed);
    seed = hashOptional(p.season, seed);
    // Covers the number of lines as well as their texts, in order, as list equality does.
    seed = PayloadCoding::hashStrings(p.periodLines, seed);
    seed = combine(seed, p.queryTeam);
    seed = hashOptional(p.sourceURL, seed);
    return combine(seed, p.fetchedAt);
}
