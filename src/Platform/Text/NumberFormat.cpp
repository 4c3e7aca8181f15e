/*
 * Converts numbers to text and back with std::to_chars and std::from_chars, which ignore the
 * locale, so the decimal separator is a point everywhere. The formatting functions write into a
 * stack buffer and pass it through finish(), which drops the sign of a zero; values that are not
 * finite give an empty string. The parsers accept the whole text or nothing.
 */
#include "NumberFormat.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace NumberFormat {
namespace {

// Enough room for "%.*f" of the largest doubles with generous precision.
constexpr int BufferSize = 512;

QString finish(const char *begin, const char *end)
{
    QString text = QString::fromLatin1(begin, end - begin);
    // printf keeps the sign of negative zero and of values that round to zero ("-0.00");
    // those are shown as zero.
    if (text.startsWith(QLatin1Char('-'))) {
        // "-0.00" has no digit other than 0 and becomes "0.00", while "-0.05" keeps its sign. The
        // scan stops at an exponent, whose digits do not make the number differ from zero.
        bool allZero = true;
        for (qsizetype i = 1; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('e') || c == QLatin1Char('E'))
                break;
            if (c.isDigit() && c != QLatin1Char('0')) {
                allZero = false;
                break;
            }
        }
        if (allZero)
            text.remove(0, 1);
    }
    return text;
}

} // namespace

// Negative decimals count as 0. The largest double has 309 digits before the point, which leaves
// room for about 200 decimals; text that does not fit gives an empty string.
QString fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return {};
    char buffer[BufferSize];
    const auto result = std::to_chars(buffer, buffer + BufferSize, value, std::chars_format::fixed,
                                      std::max(0, decimals));
    if (result.ec != std::errc())
        return {};
    return finish(buffer, result.ptr);
}

// Switches to an exponent when the digits do not reach the point: 1234.5 with 3 significant digits
// gives "1.23e+03".
QString general(double value, int significant)
{
    if (!std::isfinite(value))
        return {};
    char buffer[BufferSize];
    const auto result = std::to_chars(buffer, buffer + BufferSize, value,
                                      std::chars_format::general, std::max(1, significant));
    if (result.ec != std::errc())
        return {};
    return finish(buffer, result.ptr);
}

// Gives the fewest digits that read back as the same double, so 0.1 stays "0.1".
QString shortest(double value)
{
    if (!std::isfinite(value))
        return {};
    char buffer[BufferSize];
    const auto result = std::to_chars(buffer, buffer + BufferSize, value);
    if (result.ec != std::errc())
        return {};
    return finish(buffer, result.ptr);
}

// Exact halves go to the even neighbour, so 2.5 gives "2"; roundHalfAwayFromZero() gives 3 for it.
QString integer(double value)
{
    return fixed(value, 0);
}

std::optional<double> parseDouble(QStringView text)
{
    if (text.isEmpty() || text.size() > 400)
        return std::nullopt;
    QByteArray latin;
    latin.reserve(text.size());
    // This filter also keeps out "inf", "nan" and spaces.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'+'
            || u == u'e' || u == u'E';
        if (!allowed)
            return std::nullopt;
        latin.append(char(u));
    }
    const char *begin = latin.constData();
    const char *end = begin + latin.size();
    bool negative = false;
    if (*begin == '+' || *begin == '-') {
        negative = *begin == '-';
        ++begin;
    }
    // from_chars would take "+5" nowhere and "-+5" never; a second sign is an error either way
    if (begin == end || *begin == '+' || *begin == '-')
        return std::nullopt;
    // a number must start with a digit or a point followed by a digit
    if (*begin == '.' && (begin + 1 == end || !(begin[1] >= '0' && begin[1] <= '9')))
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    // "1e" stops before the end and "1e999" is out of range, so both are refused. "-1.5e3" is read
    // as 1500 and negated below.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<long long> parseInteger(QStringView text)
{
    if (text.isEmpty() || text.size() > 40)
        return std::nullopt;
    QByteArray latin;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || u == u'-' || u == u'+'))
            return std::nullopt;
        latin.append(char(u));
    }
    const char *begin = latin.constData();
    const char *end = begin + latin.size();
    // from_chars reads a minus itself but refuses a plus, so only the plus is skipped.
    if (*begin == '+')
        ++begin;
    if (begin == end || *begin == '+')
        return std::nullopt;
    long long value = 0;
    const auto result = std::from_chars(begin, end, value);
    // "12-3" stops at the minus, and 9223372036854775808 is one past the largest long long; both
    // give nullopt.
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

double roundHalfAwayFromZero(double value)
{
    return std::round(value);
}

} // namespace NumberFormat
