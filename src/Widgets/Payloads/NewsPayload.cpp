/*
 * Words a news article as one sentence and converts its record to and from JSON. Reading is looser
 * than writing: toJson writes schema, query and fetchedAt for every record, while fromJson fills
 * in any of them that is absent. A record read from sparse JSON therefore gains those keys when it
 * is written again.
 */
#include "NewsPayload.h"

#include "PayloadCoding.h"

QString NewsPayload::shortAnswer() const
{
    // At most one addition follows the title. A summary identical to the title is passed over in
    // favour of the outlet: "Rates rise" with the same summary and the outlet "Daily Post" gives
    // "Rates rise — Daily Post."
    std::optional<QString> tail;
    if (summary && !summary->isEmpty() && *summary != title)
        tail = summary;
    else if (sourceName && !sourceName->isEmpty())
        tail = sourceName;
    QString text = tail ? title + u" — "_qs + *tail : title;
    // Tested on the finished text, so a summary that brings its own full stop doesn't get a
    // second.
    if (!text.endsWith(u'.'))
        text += u'.';
    return text;
}

QJsonObject NewsPayload::toJson() const
{
    using PayloadCoding::insertIfPresent;
    QJsonObject object {
        {u"schema"_qs, schema},
        {u"title"_qs, title},
        {u"query"_qs, query},
        {u"fetchedAt"_qs, PayloadCoding::dateValue(fetchedAt)},
    };
    insertIfPresent(object, u"sourceName"_qs, sourceName);
    insertIfPresent(object, u"publishedAt"_qs, publishedAt);
    insertIfPresent(object, u"summary"_qs, summary);
    insertIfPresent(object, u"articleURL"_qs, articleURL);
    insertIfPresent(object, u"language"_qs, language);
    return object;
}

std::optional<NewsPayload> NewsPayload::fromJson(const QJsonObject &object, QString *error)
{
    PayloadCoding::Reader reader(object);
    // fetchedAt is left out of this initializer on purpose of its default: the struct's own
    // initializer then sets it to the current time.
    NewsPayload payload {
        .schema = reader.optionalString(u"schema"_qs).value_or(u"news.v1"_qs),
        .title = reader.string(u"title"_qs),
        .sourceName = reader.optionalString(u"sourceName"_qs),
        .publishedAt = reader.optionalString(u"publishedAt"_qs),
        .summary = reader.optionalString(u"summary"_qs),
        .articleURL = reader.optionalUrl(u"articleURL"_qs),
        .query = reader.optionalString(u"query"_qs).value_or(QString()),
        .language = reader.optionalString(u"language"_qs),
    };
    // Replaces that default only when the JSON holds a date. It must come before result, which
    // takes the payload by move.
    if (const auto fetchedAt = reader.optionalDate(u"fetchedAt"_qs))
        payload.fetchedAt = *fetchedAt;
    return reader.result(std::move(payload), error);
}

// Two reads of the same JSON without fetchedAt can get different times, and so be unequal and hash
// differently.
size_t qHash(const NewsPayload &p, size_t seed)
{
    using PayloadCoding::hashOptional;
    QtPrivate::QHashCombine combine;
    seed = combine(seed, p.schema);
    seed = combine(seed, p.title);
    seed = hashOptional(p.sourceName, seed);
    seed = hashOptional(p.publishedAt, seed);
    seed = hashOptional(p.summary, seed);
    seed = hashOptional(p.articleURL, seed);
    seed = combine(seed, p.query);
    seed = hashOptional(p.language, seed);
    return combine(seed, p.fetchedAt);
}
