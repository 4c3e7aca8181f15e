/*
 * Converts the encyclopedia card's record to and from JSON and hashes it. Both directions use the
 * same member names, so a rename must be made in both or stored cards stop reading back.
 */
#include "WikiPayload.h"

#include "PayloadCoding.h"

QJsonObject WikiPayload::toJson() const
{
    using PayloadCoding::insertIfPresent;
    QJsonObject object {
        {u"schema"_qs, schema},
        {u"title"_qs, title},
        {u"extract"_qs, extract},
        {u"language"_qs, language},
        {u"fetchedAt"_qs, PayloadCoding::dateValue(fetchedAt)},
    };
    // The three optional fields are handled apart from the required ones, matching the optional
    // reads in fromJson().
    insertIfPresent(object, u"pageURL"_qs, pageURL);
    insertIfPresent(object, u"imageURL"_qs, imageURL);
    insertIfPresent(object, u"imageCredit"_qs, imageCredit);
    return object;
}

std::optional<WikiPayload> WikiPayload::fromJson(const QJsonObject &object, QString *error)
{
    // The fields are read first, and result() then decides whether the record or an error comes
    // back.
    PayloadCoding::Reader reader(object);
    WikiPayload payload {
        .schema = reader.string(u"schema"_qs),
        .title = reader.string(u"title"_qs),
        .extract = reader.string(u"extract"_qs),
        .language = reader.string(u"language"_qs),
        .pageURL = reader.optionalUrl(u"pageURL"_qs),
        .imageURL = reader.optionalUrl(u"imageURL"_qs),
        .imageCredit = reader.optionalString(u"imageCredit"_qs),
        .fetchedAt = reader.date(u"fetchedAt"_qs),
    };
    return reader.result(std::move(payload), error);
}

size_t qHash(const WikiPayload &p, size_t seed)
{
    using PayloadCoding::hashOptional;
    // The hash covers the same eight fields that the defaulted comparison does; a new field should
    // join the chain too.
    QtPrivate::QHashCombine combine;
    seed = combine(seed, p.schema);
    seed = combine(seed, p.title);
    seed = combine(seed, p.extract);
    seed = combine(seed, p.language);
    seed = hashOptional(p.pageURL, seed);
    seed = hashOptional(p.imageURL, seed);
    seed = hashOptional(p.imageCredit, seed);
    return combine(seed, p.fetchedAt);
}
