#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// Locale-free number text. Every number the program shows or sends as text goes through here:
// the process locale may write "," for the decimal point, and Qt's own formatting rounds exact
// ties away from zero where C's printf gives the correctly rounded result ("%.2f" of 0.125 is
// "0.12"). Non-finite values give an empty string; callers refuse them where they enter.
namespace NumberFormat {

// printf("%.*f", decimals, value); "-0.00" becomes "0.00".
QString fixed(double value, int decimals);

// printf("%.*g", significant, value), e.g. general(6.2137e-07, 4) == "6.214e-07".
QString general(double value, int significant);

// The shortest text that reads back as the same double: 0.1 -> "0.1", 2.0 -> "2", 1e21 -> "1e+21".
QString shortest(double value);

// Whole number text of a rounded value ("%.0f" semantics, ties to even).
QString integer(double value);

// C-locale parse of a whole string: optional sign, digits, optional "." fraction and exponent.
// Leading/trailing spaces are not allowed; inf/nan and out-of-range values are refused.
std::optional<double> parseDouble(QStringView text);
std::optional<long long> parseInteger(QStringView text);

// Rounds half away from zero to a whole number ("rounded" in the sizing rules).
double roundHalfAwayFromZero(double value);

} // namespace NumberFormat
