#pragma once

#include "Widgets/Payloads/UnitPayload.h"

#include <QString>
#include <optional>

// Converts an amount between temperature, length, mass and volume units named in English or
// Russian ("°F", "km", "миль", "Lbs."), locally and without state. Callable from any thread.
namespace UnitConverter {

enum class ConversionError {
    Unsupported, // a unit is unknown, or the two units measure different things
    NotFinite, // the amount or the converted amount is not a finite number
};
QString errorText(ConversionError error);

struct Result
{
    std::optional<UnitPayload> payload;
    ConversionError error = ConversionError::Unsupported; // meaningful without a payload
    explicit operator bool() const { return payload.has_value(); }
};

// The finished unit payload, fetchedAt now. Unit words are matched trimmed, in any letter case,
// with "ё" read as "е" and every "°" and "." dropped; nothing else (no plurals, no prefixes).
Result convert(double value, const QString &from, const QString &to);

// Whether convert() would succeed; the classifier asks this for every unit-like question.
bool canConvert(double value, const QString &from, const QString &to);

} // namespace UnitConverter
