/*
 * Turns a dictionary entry into a one-line answer, into JSON and back, and into a hash. The JSON
 * keys are spelled out separately in toJson and fromJson, so a key renamed in one must be renamed
 * in the other. The hash follows the same fields as the defaulted equality in the struct.
 */
#include "DefinePayload.h"

#include "PayloadCoding.h"

QString DefinePayload::shortAnswer() const
{
    // An empty part of speech counts as none, so the answer never shows "()": "run (verb): move
    // fast" against "run: move fast".
    if (partOfSpeech && !partOfSpeech->isEmpty())
        return word + u" ("_qs + *partOfSpeech + u"): "_qs + definition;
    return word + u": "_qs + definition;
}

QJsonObject DefinePayload::toJson() const
{
    using PayloadCoding::insertIfPresent;
    // These five keys are the ones fromJson requires; optional fields are added below, outside the
    // literal.
    QJsonObject object {
        {u"schema"_qs, schema},
        {u"word"_qs, word},
        {u"definition"_qs, definition},
        {u"language"_qs, language},
        {u"fetchedAt"_qs, PayloadCoding::dateValue(fetchedAt)},
    };
    insertIfPresent(object, u"phonetic"_qs, phonetic);
    insertIfPresent(object, u"partOfSpeech"_qs, partOfSpeech);
    insertIfPresent(object, u"example"_qs, example);
    insertIfPresent(object, u"sourceURL"_qs, sourceURL);
    return object;
}

std::optional<DefinePayload> DefinePayload::fromJson(const QJsonObject &object, QString *error)
{
    PayloadCoding::Reader reader(object);
    // Designated initializers must keep the order in which the struct declares its fields.
    DefinePayload payload {
        .schema = reader.string(u"schema"_qs),
        .word = reader.string(u"word"_qs),
        .phonetic = reader.optionalString(u"phonetic"_qs),
        .partOfSpeech = reader.optionalString(u"partOfSpeech"_qs),
        .definition = reader.string(u"definition"_qs),
        .example = reader.optionalString(u"example"_qs),
        .language = reader.string(u"language"_qs),
        .sourceURL = reader.optionalUrl(u"sourceURL"_qs),
        .fetchedAt = reader.date(u"fetchedAt"_qs),
    };
    return reader.result(std::move(payload), error);
}

// A hash may leave out a field that == compares, but must not take in one that it ignores, or
// equal records could hash apart.
size_t qHash(const DefinePayload &p, size_t seed)
{
    using PayloadCoding::hashOptional;
    QtPrivate::QHashCombine combine;
    seed = combine(seed, p.schema);
    seed = combine(seed, p.word);
    seed = hashOptional(p.phonetic, seed);
    seed = hashOptional(p.partOfSpeech, seed);
    seed = combine(seed, p.definition);
    seed = hashOptional(p.example, seed);
    seed = combine(seed, p.language);
    seed = hashOptional(p.sourceURL, seed);
    return combine(seed, p.fetchedAt);
}
