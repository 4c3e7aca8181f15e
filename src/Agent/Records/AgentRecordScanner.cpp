#include "AgentRecordScanner.h"

#include "Agent/Records/AgentJsonReader.h"
#include "Platform/Files/JsonCoding.h"
#include "Platform/Files/JsonNumberScan.h"
#include "Platform/Time/CivilDays.h"

#include <charconv>

namespace {
constexpr qsizetype UuidTextLength = 36;
constexpr qsizetype OwnDateLength = 20; // "2026-12-14T08:00:00Z"
constexpr qint64 MSecsPerDay = 86400000;

// The value of two ASCII digits, or more than 99.
unsigned twoDigits(const char *at)
{
    const auto tens = unsigned(static_cast<unsigned char>(at[0]) - '0');
    const auto ones = unsigned(static_cast<unsigned char>(at[1]) - '0');
    return tens > 9 || ones > 9 ? 100 : tens * 10 + ones;
}

// "2026-12-14T08:00:00Z" (quotes included) in milliseconds since 1970, for a date that names a
// day of the calendar (years 1 to 9999) and a time of it; nothing for anything else, which the
// general reading takes.
std::optional<qint64> ownDateMSecs(const char *at)
{
    if (at[0] != '"' || at[5] != '-' || at[8] != '-' || at[11] != 'T' || at[14] != ':'
        || at[17] != ':' || at[20] != 'Z' || at[21] != '"')
        return std::nullopt;
    const unsigned century = twoDigits(at + 1);
    const unsigned yearOfCentury = twoDigits(at + 3);
    const unsigned month = twoDigits(at + 6);
    const unsigned day = twoDigits(at + 9);
    const unsigned hour = twoDigits(at + 12);
    const unsigned minute = twoDigits(at + 15);
    const unsigned second = twoDigits(at + 18);
    if (century > 99 || yearOfCentury > 99 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const unsigned year = century * 100 + yearOfCentury;
    static constexpr unsigned char DaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (year == 0 || month < 1 || month > 12 || day < 1
        || day > DaysInMonth[month - 1] + unsigned(month == 2 && leap))
        return std::nullopt;
    return daysSince1970(year, month, day) * MSecsPerDay
        + qint64(hour * 3600 + minute * 60 + second) * 1000;
}

// The UTF-16 of `bytes`, or nothing when they are not UTF-8 as the record reader takes it:
// shortest forms only, no surrogates, nothing beyond U+10FFFF. Checks and decodes in one pass.
std::optional<QString> fromStrictUtf8(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<char16_t *>(text.data());
    const auto *at = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = at + bytes.size();
    const auto continuation = [](unsigned char byte) { return (byte & 0xC0) == 0x80; };
    while (at < end) {
        const unsigned char lead = *at;
        if (lead < 0x80) {
            *out++ = lead;
            ++at;
        } else if (lead < 0xC2) {
            return std::nullopt; // a continuation byte, or the start of an overlong form
        } else if (lead < 0xE0) {
            if (end - at < 2 || !continuation(at[1]))
                return std::nullopt;
            *out++ = char16_t((lead & 0x1F) << 6 | (at[1] & 0x3F));
            at += 2;
        } else if (lead < 0xF0) {
            if (end - at < 3 || !continuation(at[1]) || !continuation(at[2]))
                return std::nullopt;
            const char32_t code = (lead & 0x0F) << 12 | (at[1] & 0x3F) << 6 | (at[2] & 0x3F);
            if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))
                return std::nullopt;
            *out++ = char16_t(code);
            at += 3;
        } else if (lead < 0xF5) {
            if (end - at < 4 || !continuation(at[1]) || !continuation(at[2])
                || !continuation(at[3]))
                return std::nullopt;
            const char32_t code
                = (lead & 0x07) << 18 | (at[1] & 0x3F) << 12 | (at[2] & 0x3F) << 6 | (at[3] & 0x3F);
            if (code < 0x10000 || code > 0x10FFFF)
                return std::nullopt;
            *out++ = QChar::highSurrogate(code);
            *out++ = QChar::lowSurrogate(code);
            at += 4;
        } else {
            return std::nullopt;
        }
    }
    text.truncate(out - reinterpret_cast<const char16_t *>(text.constData()));
    return text;
}
} // namespace

bool AgentRecordScanner::text(QString &out)
{
    const char *start = m_scanner.at();
    QByteArrayView raw;
    bool ascii = true;
    if (m_scanner.plainText(raw, ascii)) {
        if (ascii) {
            out = QString::fromLatin1(raw.data(), raw.size());
            return true;
        }
        std::optional<QString> text = fromStrictUtf8(raw);
        if (!text)
            return false;
        out = std::move(*text);
        return true;
    }
    // with escapes, or not text at all
    m_scanner.advanceTo(start);
    bool escaped = false;
    if (!m_scanner.peek('"') || !m_scanner.text(raw, escaped))
        return false;
    out = JsonRecords::text(raw, escaped);
    return true;
}

bool AgentRecordScanner::uuid(QUuid &out)
{
    // hexadecimal digits and hyphens only, so the text ends at the quote after them
    if (m_scanner.left() < UuidTextLength + 2)
        return false;
    const char *at = m_scanner.at();
    if (at[0] != '"' || at[UuidTextLength + 1] != '"')
        return false;
    const std::optional<QUuid> uuid
        = AgentJsonReader::parseUuid(QByteArrayView(at + 1, UuidTextLength));
    if (!uuid)
        return false;
    out = *uuid;
    m_scanner.skip(UuidTextLength + 2);
    return true;
}

bool AgentRecordScanner::date(QDateTime &out)
{
    if (m_scanner.left() >= OwnDateLength + 2) {
        // digits, separators and "Z" only, so the text ends at the quote after them
        if (const std::optional<qint64> msecs = ownDateMSecs(m_scanner.at())) {
            static const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
            out = epoch;
            out.setMSecsSinceEpoch(*msecs);
            m_scanner.skip(OwnDateLength + 2);
            return true;
        }
    }
    // other forms (fractions, offsets) as the general reader takes them
    QByteArrayView raw;
    bool escaped = false;
    if (!m_scanner.peek('"') || !m_scanner.text(raw, escaped) || escaped)
        return false;
    const std::optional<QDateTime> date = JsonCoding::parseIso8601(raw);
    if (!date)
        return false;
    out = *date;
    return true;
}

bool AgentRecordScanner::integer(qint64 &out)
{
    const JsonNumberScan::Span span = JsonNumberScan::scan(m_scanner.at(), m_scanner.end());
    if (!span.end || !span.whole)
        return false;
    const auto parsed = std::from_chars(m_scanner.at(), span.end, out);
    if (parsed.ec != std::errc() || parsed.ptr != span.end)
        return false;
    m_scanner.skip(span.end - m_scanner.at());
    return true;
}
