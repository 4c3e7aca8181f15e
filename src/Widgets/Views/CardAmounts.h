#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The amounts typed into the FX and unit cards and the numbers written back into their fields.
// Typing accepts "," for the decimal point and ignores spaces; everything else must be one
// C-syntax number (decimal or hexadecimal), with nothing before or after it.
namespace CardAmounts {

// The number of a unit card's field: any finite number, negative ones included.
std::optional<double> parseUnitAmount(QStringView text);

// The number of an FX card's field: a finite number that is not negative (zero is accepted).
std::optional<double> parseFxAmount(QStringView text);

// An FX field's text: whole numbers (halves rounded away from zero) without decimals, amounts
// between 0 and 0.01 with four, everything else with two; "." and no grouping.
QString formatFxAmount(double value);

} // namespace CardAmounts
