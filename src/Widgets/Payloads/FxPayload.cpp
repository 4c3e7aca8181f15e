/*
 * Words a currency conversion as a sentence and carries the record to and from JSON. Nothing is
 * calculated here: the rate, the amount and the converted sum are printed and stored as given, so
 * whoever fills the record must keep them consistent.
 */
#include "FxPayload.h"

#include "PayloadCoding.h"

#include "Platform/Text/NumberFormat.h"

using NumberFormat::fixed;

QString FxPayload::shortAnswer() const
{
    // Both values are needed; an amount without its conversion falls back to the plain rate
    // sentence. Presence is what counts, so an amount of 0 still gives the long form.
    if (amount && converted) {
        // One arg call with all the texts fills the places in a single pass, so a "%1" inside an
        // inserted text is not replaced in turn. Money has two decimals and the rate four: 20 at
        // 9.17 reads "20.00 USD = 183.40 SEK (1 USD = 9.1700 SEK)."
        return u"%1 %2 = %3 %4 (1 %5 = %6 %7)."_qs.arg(
            fixed(*amount, 2), base, fixed(*converted, 2), quote, base, fixed(rate, 4), quote);
    }
    return u"1 %1 = %2 %3."_qs.arg(base, fixed(rate, 4), quote);
}

QJsonObject FxPayload::toJson() const
{
    QJsonObject object {
        {u"schema"_qs, schema},
        {u"base"_qs, base},
        {u"quote"_qs, quote},
        {u"rate"_qs, rate},
        {u"fetchedAt"_qs, PayloadCoding::dateValue(fetchedAt)},
    };
    PayloadCoding::insertIfPresent(object, u"amount"_qs, amount);
    PayloadCoding::insertIfPresent(object, u"converted"_qs, converted);
    PayloadCoding::insertIfPresent(object, u"sourceURL"_qs, sourceURL);
    return object;
}

std::optional<FxPayload> FxPayload::fromJson(const QJsonObject &object, QString *error)
{
    PayloadCoding::Reader reader(object);
    FxPayload payload {
        .schema = reader.string(u"schema"_qs),
        .base = reader.string(u"base"_qs),
        .quote = reader.string(u"quote"_qs),
        .rate = reader.number(u"rate"_qs),
        .amount = reader.optionalNumber(u"amount"_qs),
        .converted = reader.optionalNumber(u"converted"_qs),
        .sourceURL = reader.optionalUrl(u"sourceURL"_qs),
        .fetchedAt = reader.date(u"fetchedAt"_qs),
    };
    return reader.result(std::move(payload), error);
}

// fetchedAt is part of both the hash and ==, so the same rate fetched at two times makes two
// different records.
size_t qHash(const FxPayload &p, size_t seed)
{
    using namespace PayloadCoding;
    QtPrivate::QHashCombine combine;
    seed = combine(seed, p.schema);
    seed = combine(seed, p.base);
    seed = combine(seed, p.quote);
    seed = combine(seed, hashNumber(p.rate, 0));
    seed = hashOptional(p.amount, seed);
    seed = hashOptional(p.converted, seed);
    seed = hashOptional(p.sourceURL, seed);
    return combine(seed, p.fetchedAt);
}
