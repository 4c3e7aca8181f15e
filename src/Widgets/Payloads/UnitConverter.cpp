/*
 * Converts an amount between two units given as words and packs the outcome into a UnitPayload.
 * Both words are first reduced to table keys; the keys are then tried as temperatures and after
 * that against the length, mass and volume tables, where both have to be in the same table.
 * convert() and canConvert() share this path, which is what keeps their answers in step. The only
 * state is the table list, built once and constant from then on.
 */
#include "UnitConverter.h"

#include "Platform/Text/NumberFormat.h"
#include "Platform/Text/UnicodeText.h"

#include <QHash>
#include <cmath>

namespace UnitConverter {
namespace {

// A factor this close to a whole number is shown as that number (feet to inches: "× 12").
constexpr double WholeFactorTolerance = 0.0001;
// Factors smaller than this keep significant digits; rounding them would show "× 0".
constexpr double SmallestWholeFactor = 0.5;
constexpr int FactorSignificantDigits = 4;

constexpr double KelvinOffset = 273.15;

enum class Scale { Celsius, Fahrenheit, Kelvin };

// The raw outcome of a conversion, before convert() turns −0 into 0 and adds the display units.
struct Computed
{
    double result = 0;
    QString formula;
    QString category;
};

// A unit word as the tables know it: trimmed, in NFC, lower-cased without the locale, "ё" read as
// "е", and without degree signs and full stops.
QString unitKey(const QString &unit)
{
    // The order matters: NFC joins "е" and a combining diaeresis into the single "ё", and
    // lower-casing turns "Ё" into "ё", so the replacement below catches each spelling. "Lbs."
    // becomes "lbs" and "°F" becomes "f".
    QString key = UnicodeText::lower(UnicodeText::nfc(UnicodeText::trimmed(unit)));
    key.replace(u'ё', u'е');
    key.remove(u'°');
    key.remove(u'.');
    return key;
}

std::optional<Scale> scale(const QString &key)
{
    if (key == u"c" || key == u"celsius")
        return Scale::Celsius;
    if (key == u"f" || key == u"fahrenheit")
        return Scale::Fahrenheit;
    if (key == u"k" || key == u"kelvin")
        return Scale::Kelvin;
    return std::nullopt;
}

// Temperature units show as their symbol, every other unit as its key ("km", "фут").
QString display(const QString &key)
{
    // Several keys share a symbol: both "k" and "kelvin" show as "K". "Miles" arrives here already
    // lower-cased and shows as "miles".
    const auto temperatureScale = scale(key);
    if (!temperatureScale)
        return key;
    switch (*temperatureScale) {
    case Scale::Celsius:
        return u"°C"_qs;
    case Scale::Fahrenheit:
        return u"°F"_qs;
    case Scale::Kelvin:
        return u"K"_qs;
    }
    return key;
}

std::optional<Computed> temperature(double x, const QString &fromKey, const QString &toKey)
{
    const auto from = scale(fromKey);
    const auto to = scale(toKey);
    // Nothing here means "not a pair of temperatures", and compute() goes on to the linear tables.
    if (!from || !to)
        return std::nullopt;
    // Each conversion goes through Celsius, so three scales need no formula for every pair: 50 °F
    // becomes (50 − 32) × 5 / 9 = 10, and from there 283.15 K.
    double c = x;
    if (*from == Scale::Fahrenheit)
        c = (x - 32) * 5 / 9;
    else if (*from == Scale::Kelvin)
        c = x - KelvinOffset;

    const QString category = u"temperature"_qs;
    switch (*to) {
    case Scale::Fahrenheit:
        return Computed {c * 9 / 5 + 32, u"°C × 9/5 + 32"_qs, category};
    case Scale::Kelvin:
        return Computed {c + KelvinOffset, u"°C + 273.15"_qs, category};
    case Scale::Celsius:
        if (*from == Scale::Fahrenheit)
            return Computed {c, u"(°F − 32) × 5/9"_qs, category};
        if (*from == Scale::Kelvin)
            return Computed {c, u"K − 273.15"_qs, category};
        return Computed {c, u"identity"_qs, category};
    }
    return std::nullopt;
}

struct LinearTable
{
    QString category;
    QHash<QString, double> factors; // size of one unit in the table's base unit
};

QHash<QString, double>
factorTable(std::initializer_list<std::pair<double, std::initializer_list<const char16_t *>>> rows)
{
    QHash<QString, double> table;
    for (const auto &[factor, keys] : rows) {
        // Keys must be spelled as unitKey() leaves them: lower case, "е" for "ё", no full stop or
        // degree sign. Any other spelling would never be found. A key repeated within a table
        // takes the later factor.
        for (const char16_t *key : keys)
            table.insert(QString::fromUtf16(key), factor);
    }
    return table;
}

const QList<LinearTable> &linearTables()
{
    // C++ initializes a local static once even when threads race to the first call, and the list
    // is only read afterwards.
    static const QList<LinearTable> tables = {
        {u"length"_qs,
         factorTable({
             {1, {u"m", u"meter", u"meters", u"метр", u"метра", u"метров"}},
             {1000, {u"km", u"kilometer", u"kilometers", u"км"}},
             {0.01, {u"cm", u"см"}},
             {0.001, {u"mm", u"мм"}},
             {1609.344, {u"mi", u"mile", u"miles", u"миль", u"мили"}},
             {0.9144, {u"yd", u"yard", u"yards"}},
             {0.3048, {u"ft", u"foot", u"feet", u"фут", u"фута", u"футов"}},
             {0.0254, {u"in", u"inch", u"inches", u"дюйм", u"дюйма"}},
         })},
        {u"mass"_qs,
         factorTable({
             {1, {u"kg", u"kilogram", u"kilograms", u"кг"}},
             {0.001, {u"g", u"gram", u"grams", u"г", u"грамм"}},
             {0.45359237, {u"lb", u"lbs", u"pound", u"pounds", u"фунт", u"фунта", u"фунтов"}},
             {0.028349523125, {u"oz", u"ounce", u"ounces"}},
             {1000, {u"t", u"tonne", u"тонна", u"тонн"}},
         })},
        {u"volume"_qs,
         factorTable({
             {1, {u"l", u"liter", u"liters", u"litre", u"литр", u"литра", u"литров"}},
             {0.001, {u"ml", u"мл"}},
             {3.785411784, {u"gal", u"gallon", u"gallons"}},
             {0.2365882365, {u"cup", u"cups"}},
         })},
    };
    return tables;
}

std::optional<std::pair<double, QString>> linearFactor(const QString &fromKey, const QString &toKey)
{
    for (const LinearTable &table : linearTables()) {
        const auto from = table.factors.constFind(fromKey);
        const auto to = table.factors.constFind(toKey);
        // Both units have to be in this table; kilograms to metres runs past all the tables and
        // gives nothing. The zero test guards the division below.
        if (from == table.factors.constEnd() || to == table.factors.constEnd() || to.value() == 0)
            continue;
        // Dividing the two sizes gives the multiplier: feet to inches is 0.3048 / 0.0254 = 12.
        return std::pair {from.value() / to.value(), table.category};
    }
    return std::nullopt;
}

QString formatFactor(double factor)
{
    const double whole = NumberFormat::roundHalfAwayFromZero(factor);
    // Miles to kilometres is 1.609344, too far from 2, so it keeps four significant digits.
    // Millimetres to kilometres is 0.000001, within the tolerance of 0, and only the lower bound
    // stops it from being shown as a whole number.
    if (std::abs(factor) >= SmallestWholeFactor && std::abs(factor - whole) < WholeFactorTolerance)
        return NumberFormat::integer(factor);
    return NumberFormat::general(factor, FactorSignificantDigits);
}

std::optional<Computed> compute(double value, const QString &fromKey, const QString &toKey)
{
    // Temperatures have shifted zero points, so a single factor from the tables cannot express
    // them.
    if (auto converted = temperature(value, fromKey, toKey))
        return converted;
    const auto linear = linearFactor(fromKey, toKey);
    if (!linear)
        return std::nullopt;
    // Only the formula text carries the rounded factor; the result is computed with the full one.
    return Computed {value * linear->first, u"× "_qs + formatFactor(linear->first), linear->second};
}

// Gives −0 as 0, so it is neither shown nor stored with a sign.
double withoutNegativeZero(double value)
{
    // −0 compares equal to 0, so this test catches both.
    return value == 0 ? 0.0 : value;
}

} // namespace

QString errorText(ConversionError error)
{
    switch (error) {
    case ConversionError::Unsupported:
        return u"These units cannot be converted into each other."_qs;
    case ConversionError::NotFinite:
        return u"The amount is too large or not a number."_qs;
    }
    return {};
}

Result convert(double value, const QString &from, const QString &to)
{
    const QString fromKey = unitKey(from);
    const QString toKey = unitKey(to);
    const auto computed = compute(value, fromKey, toKey);
    // The units are judged before the amount, so an infinite amount with an unknown unit reports
    // Unsupported.
    if (!computed)
        return {std::nullopt, ConversionError::Unsupported};
    // A finite amount can still overflow: 1e308 km in mm would be multiplied by 1e6 and become
    // infinite.
    if (!std::isfinite(value) || !std::isfinite(computed->result))
        return {std::nullopt, ConversionError::NotFinite};
    UnitPayload payload {
        .category = computed->category,
        .value = withoutNegativeZero(value),
        .fromUnit = display(fromKey),
        .toUnit = display(toKey),
        .result = withoutNegativeZero(computed->result),
        .formula = computed->formula,
        .sourceURL = std::nullopt,
        .fetchedAt = Clock::shared().now(),
    };
    // The error is a filler here, since it has a meaning only without a payload.
    return {std::move(payload), ConversionError::Unsupported};
}

bool canConvert(double value, const QString &from, const QString &to)
{
    if (!std::isfinite(value))
        return false;
    // Uses the same keys and computation as convert(), but builds no payload and does not read the
    // clock. A change to the conditions in one function has to be made in the other.
    const auto computed = compute(value, unitKey(from), unitKey(to));
    return computed && std::isfinite(computed->result);
}

} // namespace UnitConverter
