/*
 * Reads the amounts typed into card fields and formats amounts as field text. Both parsers go
 * through parseCardNumber(), which normalises the text, tries the decimal form and then the
 * hexadecimal one; the FX parser puts its sign rule on top. No state is kept between calls.
 */
#include "CardAmounts.h"

#include "Platform/Text/NumberFormat.h"

#include <charconv>
#include <cmath>

namespace {

constexpr double SmallFxAmount = 0.01;

// "0x1.8p1", "-0X10": the hexadecimal form strtod reads too.
std::optional<double> parseHex(QStringView text)
{
    bool negative = false;
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        negative = text.startsWith(u'-');
        text = text.mid(1);
    }
    if (!(text.startsWith(u"0x") || text.startsWith(u"0X")) || text.size() < 3)
        return std::nullopt;
    const QByteArray digits = text.mid(2).toLatin1();
    // from_chars reads a minus sign itself, so without this test "0x-1" would pass as a number.
    if (digits.startsWith('+') || digits.startsWith('-'))
        return std::nullopt;
    double value = 0;
    const char *end = digits.constData() + digits.size();
    const auto result = std::from_chars(digits.constData(), end, value, std::chars_format::hex);
    // from_chars stops at the first character it can't use and still reports success, so the end
    // pointer is what turns away "0x1g".
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<double> parseCardNumber(QStringView typed)
{
    QString text = typed.trimmed().toString();
    // "1 250,5" becomes "1250.5". A comma is not a grouping mark: "1,234" reads as 1.234.
    text.replace(u',', u'.');
    text.remove(u' ');
    if (text.isEmpty())
        return std::nullopt;
    if (const std::optional<double> value = NumberFormat::parseDouble(text))
        return value;
    // inf and nan words parse in C but are never a card amount, so only hex is left to try
    return parseHex(text);
}

} // namespace

namespace CardAmounts {

std::optional<double> parseUnitAmount(QStringView text)
{
    return parseCardNumber(text);
}

std::optional<double> parseFxAmount(QStringView text)
{
    const std::optional<double> value = parseCardNumber(text);
    if (!value || *value < 0)
        return std::nullopt;
    return *value == 0 ? 0.0 : value; // "-0" is zero
}

QString formatFxAmount(double value)
{
    if (value == NumberFormat::roundHalfAwayFromZero(value))
        return NumberFormat::fixed(value, 0);
    // With two decimals 0.004 would show as zero; here it gives "0.0040".
    if (value > 0 && value < SmallFxAmount)
        return NumberFormat::fixed(value, 4);
    return NumberFormat::fixed(value, 2);
}

} // namespace CardAmounts
