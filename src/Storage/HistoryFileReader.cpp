#include "HistoryFileReader.h"

#include "Platform/Files/JsonCoding.h"
#include "Platform/Files/JsonCursor.h"
#include "Platform/Files/JsonEscapes.h"
#include "Platform/Files/JsonNumberScan.h"
#include "Widgets/Payloads/WidgetCardForm.h"
#include "Widgets/Payloads/WidgetCardModel.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace HistoryFileReader {
namespace {

// Deeper than any card or field of an entry nests; the general parser decides beyond it.
constexpr int MaxDepth = 64;
// "8-4-4-4-12" hexadecimal digits
constexpr qsizetype UuidLength = 36;

using HistoryFileWriter::Span;
using JsonEscapes::hexUnit;

// Text as it stands between its quotes: checked (escapes well-formed, the rest UTF-8 without
// control characters) but not yet decoded.
struct RawText
{
    QByteArrayView raw;
    bool escaped = false;
};

char *putUtf8(char *out, char32_t c)
{
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

// The entries' fields, one bit each, to find a key given twice.
enum Field : unsigned {
    Other = 0,
    Id = 1 << 0,
    Date = 1 << 1,
    Question = 1 << 2,
    Answer = 1 << 3,
    Sources = 1 << 4,
    Widget = 1 << 5,
    SessionId = 1 << 6,
};

// Where a field stands in an entry as it is written: its members in sorted order.
int writtenRank(Field field)
{
    switch (field) {
    case Answer:
        return 0;
    case Date:
        return 1;
    case Id:
        return 2;
    case Question:
        return 3;
    case SessionId:
        return 4;
    case Sources:
        return 5;
    case Widget:
        return 6;
    case Other:
        break;
    }
    return -1;
}
// The members every entry is written with; a card's is written only with one.
constexpr unsigned WrittenAlways = Answer | Date | Id | Question | SessionId | Sources;

// Whether the escapes in a text's raw bytes are the ones the writer makes for what they stand
// for: the short forms, and \u00XX (lower case) for the other control characters only.
bool escapesAsWritten(QByteArrayView raw)
{
    const char *at = raw.data();
    const char *end = at + raw.size();
    while ((at = static_cast<const char *>(std::memchr(at, '\\', size_t(end - at))))) {
        switch (at[1]) {
        case '"':
        case '\\':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            at += 2;
            continue;
        case 'u': {
            // the reader checked the four digits are there
            const auto lowerHex
                = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
            if (at[2] != '0' || at[3] != '0' || at[4] > '1' || !lowerHex(at[4]) || !lowerHex(at[5]))
                return false;
            const char16_t unit = *hexUnit(at + 2);
            if (unit == '\b' || unit == '\f' || unit == '\n' || unit == '\r' || unit == '\t')
                return false;
            at += 6;
            continue;
        }
        default:
            return false;
        }
    }
    return true;
}

Field fieldOf(QByteArrayView key)
{
    using namespace std::string_view_literals;
    static constexpr std::array<std::pair<std::string_view, Field>, 7> Keys {{
        {"id"sv, Id},
        {"date"sv, Date},
        {"question"sv, Question},
        {"answer"sv, Answer},
        {"sources"sv, Sources},
        {"widget"sv, Widget},
        {"sessionId"sv, SessionId},
    }};
    const std::string_view text(key.data(), size_t(key.size()));
    for (const auto &[name, field] : Keys) {
        if (name == text)
            return field;
    }
    return Other;
}

// A recursive-descent reader over the bytes; every method returns false where the general
// parser has to take over.
class Reader : private JsonCursor
{
public:
    Reader(const QByteArray &bytes, const QDateTime &now)
        : JsonCursor(bytes.constData(), bytes.constData() + bytes.size())
        , m_begin(bytes.constData())
        , m_now(now)
    {
    }

    bool file(QList<HistoryEntry> &entries, QList<Span> *spans)
    {
        skipBlanks();
        return list([&] {
                   const char *start = at();
                   if (!entry(entries.emplace_back()))
                       return false;
                   if (spans)
                       spans->append({start - m_begin, m_asWritten ? at() - start : 0});
                   return true;
               })
            && atEnd();
    }

private:
    // Reads an entry, and tells in m_asWritten whether its bytes are the writer's for it.
    bool entry(HistoryEntry &entry)
    {
        const char *start = at();
        unsigned seen = 0;
        bool hasId = false;
        bool hasDate = false;
        bool hasSession = false;
        m_asWritten = true;
        int rank = -1;
        // what the entry takes written without blanks: its braces, the commas and each member
        qint64 writtenLength = 1;
        const bool read = object([&](QByteArrayView key) {
            const Field field = fieldOf(key);
            if (seen & field)
                return false;
            seen |= field;
            const int fieldRank = writtenRank(field);
            m_asWritten = m_asWritten && fieldRank > rank;
            rank = fieldRank;
            const char *value = at();
            bool valueRead = false;
            switch (field) {
            case Id:
                valueRead = uuid(entry.id, hasId);
                break;
            case Date:
                valueRead = date(entry.date, hasDate);
                break;
            case Question:
                valueRead = text(entry.question);
                break;
            case Answer:
                valueRead = text(entry.answer);
                break;
            case Sources:
                valueRead = sources(entry.sources);
                break;
            case Widget:
                valueRead = card(entry.widget);
                break;
            case SessionId:
                valueRead = uuid(entry.sessionId, hasSession);
                break;
            case Other:
                valueRead = skipValue(1);
                break;
            }
            // a comma or the opening brace, the key in quotes and a colon, the value
            writtenLength += 1 + key.size() + 3 + (at() - value);
            return valueRead;
        });
        if (!read || !(seen & Question) || !(seen & Answer))
            return false;
        // any blank between the tokens makes it longer
        m_asWritten = m_asWritten && (seen & WrittenAlways) == WrittenAlways
            && at() - start == writtenLength;
        // what older files lack, as HistoryEntry::fromJson fills it in
        if (!hasId)
            entry.id = QUuid::createUuid();
        if (!hasDate)
            entry.date = m_now;
        if (!hasSession)
            entry.sessionId = entry.id;
        return true;
    }

    // An identifier, or null for none.
    bool uuid(QUuid &out, bool &present)
    {
        if (peek('n')) {
            m_asWritten = false;
            return word("null");
        }
        RawText raw;
        if (!string(raw))
            return false;
        // the form this program writes reads without making the text first
        QUuid parsed;
        if (!raw.escaped && raw.raw.size() == UuidLength)
            parsed = QUuid::fromString(QLatin1StringView(raw.raw));
        // written in upper case
        m_asWritten = m_asWritten && !parsed.isNull()
            && std::none_of(raw.raw.begin(), raw.raw.end(),
                            [](char c) { return c >= 'a' && c <= 'f'; });
        if (parsed.isNull()) {
            const auto general = JsonCoding::parseUuid(decode(raw));
            if (!general)
                return false;
            parsed = *general;
        }
        out = parsed;
        present = true;
        return true;
    }

    // A date in seconds since 2001, or null for none.
    bool date(QDateTime &out, bool &present)
    {
        if (peek('n')) {
            m_asWritten = false;
            return word("null");
        }
        const char *start = at();
        double seconds = 0;
        if (!number(seconds))
            return false;
        const auto parsed = JsonCoding::referenceDate(QJsonValue(seconds));
        if (!parsed)
            return false;
        out = *parsed;
        m_asWritten = m_asWritten
            && HistoryFileWriter::isDateAsWritten(out, QByteArrayView(start, at() - start));
        present = true;
        return true;
    }

    bool text(QString &out)
    {
        RawText raw;
        if (!string(raw))
            return false;
        m_asWritten = m_asWritten && (!raw.escaped || escapesAsWritten(raw.raw));
        out = decode(raw);
        return true;
    }

    bool sources(QList<SourceLink> &out)
    {
        if (peek('n')) {
            m_asWritten = false;
            return word("null");
        }
        const char *start = at();
        // the brackets, and the commas between the sources
        qint64 writtenLength = 1;
        const bool read = list([&] {
            const char *source = at();
            ++writtenLength;
            // {"title":…,"url":…} and nothing else
            const bool sourceRead = this->source(out.emplace_back());
            writtenLength += at() - source;
            return sourceRead;
        });
        m_asWritten = m_asWritten && at() - start == std::max<qint64>(writtenLength, 2);
        return read;
    }

    // {"title", "url"}, both text; other members are passed over.
    bool source(SourceLink &out)
    {
        const char *start = at();
        bool title = false;
        bool url = false;
        int members = 0;
        qint64 writtenLength = 1; // as in an entry
        const bool read = object([&](QByteArrayView key) {
            const char *value = at();
            bool valueRead = false;
            ++members;
            if (key == "title") {
                m_asWritten = m_asWritten && members == 1;
                valueRead = !std::exchange(title, true) && text(out.title);
            } else if (key == "url") {
                m_asWritten = m_asWritten && members == 2;
                valueRead = !std::exchange(url, true) && text(out.url);
            } else {
                m_asWritten = false;
                valueRead = skipValue(2);
            }
            writtenLength += 1 + key.size() + 3 + (at() - value);
            return valueRead;
        });
        m_asWritten = m_asWritten && at() - start == writtenLength;
        return read && title && url;
    }

    // A card, read through the card model as HistoryEntry::fromJson does; a value that is not
    // one is passed over, the entry keeps no card. A card as the model writes it is kept as it
    // stands: the model would give it back unchanged.
    bool card(std::optional<QJsonObject> &out)
    {
        const char *start = at();
        if (!skipValue(1))
            return false;
        if (*start != '{') {
            m_asWritten = false;
            return true;
        }
        const QByteArrayView bytes(start, at() - start);
        QJsonParseError error;
        const QJsonDocument document
            = QJsonDocument::fromJson(QByteArray::fromRawData(bytes.data(), bytes.size()), &error);
        if (error.error != QJsonParseError::NoError)
            return false;
        if (WidgetCardForm::isAsWritten(bytes)) {
            out = document.object();
            return true;
        }
        m_asWritten = false;
        if (const auto card = WidgetCardModel::fromJson(document.object()))
            out = card->toJson();
        return true;
    }

    // Any value, checked and passed over.
    bool skipValue(int depth)
    {
        if (at() >= end())
            return false;
        switch (*at()) {
        case '{':
            // keys of a value passed over may be any text
            return depth < MaxDepth
                && object([&](QByteArrayView) { return skipValue(depth + 1); }, true);
        case '[':
            return depth < MaxDepth && list([&] { return skipValue(depth + 1); });
        case '"': {
            RawText text;
            return string(text);
        }
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return word("null");
        default: {
            double number = 0;
            return this->number(number);
        }
        }
    }

    // A number by JSON's grammar that a double holds: beyond its range, or so small that it
    // would read as zero, the general parser decides.
    bool number(double &out)
    {
        const JsonNumberScan::Span span = JsonNumberScan::scan(at(), end());
        if (!span.end)
            return false;
        const char *start = at();
        const char *p = span.end;
        const bool nonZero = span.nonZeroDigit;
        const auto parsed = std::from_chars(start, p, out);
        if (parsed.ec != std::errc() || parsed.ptr != p || !std::isfinite(out)
            || (out == 0 && nonZero))
            return false;
        advanceTo(p);
        return true;
    }

    bool string(RawText &out) { return JsonCursor::text(out.raw, out.escaped); }

    // The text of checked bytes: escapes resolved into UTF-8 (never longer than they are
    // written), then decoded once.
    QString decode(const RawText &text)
    {
        if (!text.escaped)
            return QString::fromUtf8(text.raw);
        if (m_scratch.size() < text.raw.size())
            m_scratch.resize(text.raw.size());
        char *out = m_scratch.data();
        const char *at = text.raw.data();
        const char *end = at + text.raw.size();
        while (at < end) {
            const char *backslash
                = static_cast<const char *>(std::memchr(at, '\\', size_t(end - at)));
            const char *plainEnd = backslash ? backslash : end;
            std::memcpy(out, at, size_t(plainEnd - at));
            out += plainEnd - at;
            if (!backslash)
                break;
            at = backslash + 1;
            switch (*at++) {
            case 'b':
                *out++ = '\b';
                break;
            case 'f':
                *out++ = '\f';
                break;
            case 'n':
                *out++ = '\n';
                break;
            case 'r':
                *out++ = '\r';
                break;
            case 't':
                *out++ = '\t';
                break;
            case 'u': {
                char32_t c = *hexUnit(at);
                at += 4;
                if (QChar::isHighSurrogate(c)) {
                    c = QChar::surrogateToUcs4(char16_t(c), *hexUnit(at + 2));
                    at += 6;
                }
                out = putUtf8(out, c);
                break;
            }
            default: // '"', '\\' and '/' stand for themselves
                *out++ = at[-1];
                break;
            }
        }
        return QString::fromUtf8(m_scratch.constData(), out - m_scratch.constData());
    }

    const char *const m_begin;
    const QDateTime m_now;
    QByteArray m_scratch; // room for the text being decoded
    bool m_asWritten = false; // the entry being read is so far as the writer writes it
};

} // namespace

std::optional<QList<HistoryEntry>> read(const QByteArray &bytes, const QDateTime &now,
                                        QList<Span> *spans)
{
    QList<HistoryEntry> entries;
    Reader reader(bytes, now);
    if (spans)
        spans->clear();
    if (!reader.file(entries, spans)) {
        if (spans)
            spans->clear();
        return std::nullopt;
    }
    return entries;
}

} // namespace HistoryFileReader
