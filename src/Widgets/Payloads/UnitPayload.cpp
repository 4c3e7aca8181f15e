/*
 * Formats amounts for display and converts the unit record to JSON, back and to a hash. Amounts
 * are stored as full numbers, and format() rounds only the text it returns. Decoding requires
 * every key except sourceURL, and the reader withholds the record if any read failed.
 */
#include "UnitPayload.h"

#include "PayloadCoding.h"

#include "Platform/Text/NumberFormat.h"

#include <cmath>

namespace {

// From this magnitude up amounts are shown without decimals.
constexpr double WholeNumberThreshold = 1000;
// Below this magnitude amounts get four decimals instead of two.
constexpr double SmallAmountThreshold = 0.01;

} // namespace

QString UnitPayload::format(double x)
{
    // Whole amounts are caught before the small ones, so 0 shows as a plain 0 and not with four
    // decimals. 1234.5 is large enough to lose its decimals too; abs() treats negative amounts
    // alike.
    if (std::abs(x) >= WholeNumberThreshold || x == NumberFormat::roundHalfAwayFromZero(x))
        return NumberFormat::fixed(x, 0);
    // 0.004 would vanish with two decimals, so it gets four, while 2.345 falls through to two.
    if (std::abs(x) < SmallAmountThreshold)
        return NumberFormat::fixed(x, 4);
    return NumberFormat::fixed(x, 2);
}

QJsonObject UnitPayload::toJson() const
{
    QJsonObject object {
        {u"schema"_qs, schema},   {u"category"_qs, category},
        {u"value"_qs, value},     {u"fromUnit"_qs, fromUnit},
        {u"toUnit"_qs, toUnit},   {u"result"_qs, result},
        {u"formula"_qs, formula}, {u"fetchedAt"_qs, PayloadCoding::dateValue(fetchedAt)},
    };
    PayloadCoding::insertIfPresent(object, u"sourceURL"_qs, sourceURL);
    return object;
}

std::optional<UnitPayload> UnitPayload::fromJson(const QJsonObject &object, QString *error)
{
    PayloadCoding::Reader reader(object);
    // The members are read in the order written, so the first bad one names the error.
    UnitPayload payload {
        .schema = reader.string(u"schema"_qs),
        .category = reader.string(u"category"_qs),
        .value = reader.number(u"value"_qs),
        .fromUnit = reader.string(u"fromUnit"_qs),
        .toUnit = reader.string(u"toUnit"_qs),
        .result = reader.number(u"result"_qs),
        .formula = reader.string(u"formula"_qs),
        .sourceURL = reader.optionalUrl(u"sourceURL"_qs),
        .fetchedAt = reader.date(u"fetchedAt"_qs),
    };
    return reader.result(std::move(payload), error);
}

size_t qHash(const UnitPayload &p, size_t seed)
{
    using namespace PayloadCoding;
    QtPrivate::QHashCombine combine;
    seed = combine(seed, p.schema);
    seed = combine(seed, p.category);
    // Amounts go through hashNumber() so that 0 and −0, equal in a comparison, also give the same
    // hash.
    seed = combine(seed, hashNumber(p.value, 0));
    seed = combine(seed, p.fromUnit);
    seed = combine(seed, p.toUnit);
    seed = combine(seed, hashNumber(p.result, 0));
    seed = combine(seed, p.formula);
    seed = hashOptional(p.sourceURL, seed);
    return combine(seed, p.fetchedAt);
}
