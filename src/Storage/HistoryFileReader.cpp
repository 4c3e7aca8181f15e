#include "HistoryFileReader.h"

#include "Platform/Files/JsonCoding.h"
#include "Platform/Files/JsonCursor.h"
#include "Platform/Files/JsonEscapes.h"
#include "Platform/Files/JsonNumberScan.h"
#include "Widgets/Payloads/WidgetCardForm.h"
#include "Widgets/Payloads/WidgetCardModel.h"

#include <QJsonDocument>
#include <QJsonValue>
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
        , m_now(now)
    {
    }

    bool file(QList<HistoryEntry> &entries)
    {
        skipBlanks();
        return list([&] { return entry(entries.emplace_back()); }) && atEnd();
    }

private:
    bool entry(HistoryEntry &entry)
    {
        unsigned seen = 0;
        bool hasId = false;
        bool hasDate = false;
        bool hasSession = false;
        const bool read = object([&](QByteArrayView key) {
            const Field field = fieldOf(key);
            if (seen & field)
                return false;
            seen |= field;
            switch (field) {
            case Id:
                return uuid(entry.id, hasId);
            case Date:
                return date(entry.date, hasDate);
            case Question:
                return text(entry.question);
            case Answer:
                return text(entry.answer);
            case Sources:
                return sources(entry.sources);
            case Widget:
                return card(entry.widget);
            case SessionId:
                return uuid(entry.sessionId, hasSession);
            case Other:
                break;
            }
            return skipValue(1);
        });
        if (!read || !(seen & Question) || !(seen & Answer))
            return false;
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
        if (peek('n'))
            return word("null");
        RawText raw;
        if (!string(raw))
            return false;
        // the form this program writes reads without making the text first
        QUuid parsed;
        if (!raw.escaped && raw.raw.size() == UuidLength)
            parsed = QUuid::fromString(QLatin1StringView(raw.raw));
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
        if (peek('n'))
            return word("null");
        double seconds = 0;
        if (!number(seconds))
            return false;
        const auto parsed = JsonCoding::referenceDate(QJsonValue(seconds));
        if (!parsed)
            return false;
        out = *parsed;
        present = true;
        return true;
    }

    bool text(QString &out)
    {
        RawText raw;
        if (!string(raw))
            return false;
        out = decode(raw);
        return true;
    }

    bool sources(QList<SourceLink> &out)
    {
        if (peek('n'))
            return word("null");
        return list([&] { return source(out.emplace_back()); });
    }

    // {"title", "url"}, both text; other members are passed over.
    bool source(SourceLink &out)
    {
        bool title = false;
        bool url = false;
        const bool read = object([&](QByteArrayView key) {
            if (key == "title")
                return !std::exchange(title, true) && text(out.title);
            if (key == "url")
                return !std::exchange(url, true) && text(out.url);
            return skipValue(2);
        });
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
        if (*start != '{')
            return true;
        const QByteArrayView bytes(start, at() - start);
        QJsonParseError error;
        const QJsonDocument document
            = QJsonDocument::fromJson(QByteArray::fromRawData(bytes.data(), bytes.size()), &error);
        if (error.error != QJsonParseError::NoError)
            return false;
        if (WidgetCardForm::isAsWritten(bytes))
            out = document.object();
        else if (const auto card = WidgetCardModel::fromJson(document.object()))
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

    const QDateTime m_now;
    QByteArray m_scratch; // room for the text being decoded
};

} // namespace

std::optional<QList<HistoryEntry>> read(const QByteArray &bytes, const QDateTime &now)
{
    QList<HistoryEntry> entries;
    Reader reader(bytes, now);
    if (!reader.file(entries))
        return std::nullopt;
    return entries;
}

} // namespace HistoryFileReader
