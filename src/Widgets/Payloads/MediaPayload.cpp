/*
 * Sums up a book, show or film in one line and moves its record to and from JSON. The summary is
 * collected as a list of pieces and joined at the end, so a missing piece leaves no stray space or
 * separator. The media type is passed through as text in both directions and has no influence on
 * the summary.
 */
#include "MediaPayload.h"

#include "PayloadCoding.h"

#include <QStringList>

QString MediaPayload::shortAnswer() const
{
    // The title is the first piece even when it is empty.
    QStringList parts {title};
    if (year && !year->isEmpty())
        parts.append(u'(' + *year + u')');
    // The dot belongs to the score's own piece, so it disappears along with the score: "Dune",
    // "(1965)" and "· 4.3/5" join to "Dune (1965) · 4.3/5", and without a score to "Dune (1965)".
    if (scoreText && !scoreText->isEmpty())
        parts.append(u"· "_qs + *scoreText);
    return parts.join(u' ');
}

QJsonObject MediaPayload::toJson() const
{
    using PayloadCoding::insertIfPresent;
    // The literal holds the four keys that fromJson insists on; subtitle, year, score and
    // addresses follow one by one.
    QJsonObject object {
        {u"schema"_qs, schema},
        {u"title"_qs, title},
        {u"mediaType"_qs, mediaType},
        {u"fetchedAt"_qs, PayloadCoding::dateValue(fetchedAt)},
    };
    insertIfPresent(object, u"subtitle"_qs, subtitle);
    insertIfPresent(object, u"year"_qs, year);
    insertIfPresent(object, u"scoreText"_qs, scoreText);
    insertIfPresent(object, u"posterURL"_qs, posterURL);
    insertIfPresent(object, u"sourceURL"_qs, sourceURL);
    return object;
}

std::optional<MediaPayload> MediaPayload::fromJson(const QJsonObject &object, QString *error)
{
    PayloadCoding::Reader reader(object);
    MediaPayload payload {
        .schema = reader.string(u"schema"_qs),
        .title = reader.string(u"title"_qs),
        .subtitle = reader.optionalString(u"subtitle"_qs),
        .year = reader.optionalString(u"year"_qs),
        .scoreText = reader.optionalString(u"scoreText"_qs),
        .mediaType = reader.string(u"mediaType"_qs),
        .posterURL = reader.optionalUrl(u"posterURL"_qs),
        .sourceURL = reader.optionalUrl(u"sourceURL"_qs),
        .fetchedAt = reader.date(u"fetchedAt"_qs),
    };
    // The fields are read without a check after each; whether a record or nothing comes back is
    // settled here, after the last read.
    return reader.result(std::move(payload), error);
}

// Every field that == compares is mixed in; a new field should be added here too, or records that
// differ only in it will collide.
size_t qHash(const MediaPayload &p, size_t seed)
{
    using PayloadCoding::hashOptional;
    QtPrivate::QHashCombine combine;
    seed = combine(seed, p.schema);
    seed = combine(seed, p.title);
    seed = hashOptional(p.subtitle, seed);
    seed = hashOptional(p.year, seed);
    seed = hashOptional(p.scoreText, seed);
    seed = combine(seed, p.mediaType);
    seed = hashOptional(p.posterURL, seed);
    seed = hashOptional(p.sourceURL, seed);
    return combine(seed, p.fetchedAt);
}
