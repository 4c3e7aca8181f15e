#include "WidgetCardForm.h"

#include "WidgetKind.h"

#include "Platform/Files/JsonCoding.h"
#include "Platform/Files/JsonNumberScan.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

namespace WidgetCardForm {
namespace {

using namespace std::string_view_literals;

// Whole numbers up to here are written as integers; beyond, and with a fraction, in the
// shortest form that reads back as the same double.
constexpr double LargestExactInteger = 9007199254740992.0; // 2^53
// Integers of up to 15 characters (15 digits, or a minus and 14) are below 2^53.
constexpr qsizetype ShortInteger = 15;
// What a stored date may be (JsonCoding::referenceDate).
constexpr double LargestReferenceSeconds = 1.0e14;

enum class Type : quint8 {
    Text,
    Number,
    Int32, // a whole number within int
    Integer, // a whole number of at most 2^53
    Url, // text in the encoded form of a valid URL
    Date, // seconds since 2001 in whole milliseconds
    Numbers,
    Texts,
    HourPoints, // a list of objects with HourPointFields
};

struct Field
{
    std::string_view key;
    Type type;
    bool optional = false; // left out when absent, never written as null
};

constexpr bool Optional = true;

// What each payload's toJson() writes (the tests read every kind of card both ways).
constexpr Field WeatherFields[] = {
    {"schema"sv, Type::Text},
    {"city"sv, Type::Text},
    {"countryCode"sv, Type::Text, Optional},
    {"latitude"sv, Type::Number},
    {"longitude"sv, Type::Number},
    {"temperatureC"sv, Type::Number},
    {"weatherCode"sv, Type::Int32},
    {"summary"sv, Type::Text},
    {"highC"sv, Type::Number, Optional},
    {"lowC"sv, Type::Number, Optional},
    {"hours"sv, Type::HourPoints},
    {"hourlyTempsC"sv, Type::Numbers},
    {"sourceURL"sv, Type::Url, Optional},
    {"fetchedAt"sv, Type::Date},
};
constexpr Field HourPointFields[] = {
    {"hourLabel"sv, Type::Text},
    {"temperatureC"sv, Type::Number},
    {"weatherCode"sv, Type::Int32},
};
constexpr Field EquityFields[] = {
    {"schema"sv, Type::Text},
    {"symbol"sv, Type::Text},
    {"name"sv, Type::Text, Optional},
    {"price"sv, Type::Number},
    {"currency"sv, Type::Text, Optional},
    {"changePercent"sv, Type::Number, Optional},
    {"sparkline"sv, Type::Numbers},
    {"period"sv, Type::Text},
    {"sourceURL"sv, Type::Url, Optional},
    {"fetchedAt"sv, Type::Date},
};
constexpr Field FxFields[] = {
    {"schema"sv, Type::Text},
    {"base"sv, Type::Text},
    {"quote"sv, Type::Text},
    {"rate"sv, Type::Number},
    {"amount"sv, Type::Number, Optional},
    {"converted"sv, Type::Number, Optional},
    {"sourceURL"sv, Type::Url, Optional},
    {"fetchedAt"sv, Type::Date},
};
constexpr Field WikiFields[] = {
    {"schema"sv, Type::Text},
    {"title"sv, Type::Text},
    {"extract"sv, Type::Text},
    {"language"sv, Type::Text},
    {"pageURL"sv, Type::Url, Optional},
    {"imageURL"sv, Type::Url, Optional},
    {"imageCredit"sv, Type::Text, Optional},
    {"fetchedAt"sv, Type::Date},
};
constexpr Field UnitFields[] = {
    {"schema"sv, Type::Text},    {"category"sv, Type::Text},
    {"value"sv, Type::Number},   {"fromUnit"sv, Type::Text},
    {"toUnit"sv, Type::Text},    {"result"sv, Type::Number},
    {"formula"sv, Type::Text},   {"sourceURL"sv, Type::Url, Optional},
    {"fetchedAt"sv, Type::Date},
};
constexpr Field TimeFields[] = {
    {"schema"sv, Type::Text},      {"city"sv, Type::Text},
    {"timeZoneID"sv, Type::Text},  {"localTime"sv, Type::Text},
    {"offsetLabel"sv, Type::Text}, {"sourceURL"sv, Type::Url, Optional},
    {"fetchedAt"sv, Type::Date},
};
constexpr Field PlaceFields[] = {
    {"schema"sv, Type::Text},
    {"name"sv, Type::Text},
    {"address"sv, Type::Text, Optional},
    {"latitude"sv, Type::Number},
    {"longitude"sv, Type::Number},
    {"mapsURL"sv, Type::Url, Optional},
    {"osmURL"sv, Type::Url, Optional},
    {"sourceURL"sv, Type::Url, Optional},
    {"fetchedAt"sv, Type::Date},
};
constexpr Field NewsFields[] = {
    {"schema"sv, Type::Text},
    {"title"sv, Type::Text},
    {"sourceName"sv, Type::Text, Optional},
    {"publishedAt"sv, Type::Text, Optional},
    {"summary"sv, Type::Text, Optional},
    {"articleURL"sv, Type::Url, Optional},
    {"query"sv, Type::Text},
    {"language"sv, Type::Text, Optional},
    {"fetchedAt"sv, Type::Date},
};
constexpr Field DefineFields[] = {
    {"schema"sv, Type::Text},
    {"word"sv, Type::Text},
    {"phonetic"sv, Type::Text, Optional},
    {"partOfSpeech"sv, Type::Text, Optional},
    {"definition"sv, Type::Text},
    {"example"sv, Type::Text, Optional},
    {"language"sv, Type::Text},
    {"sourceURL"sv, Type::Url, Optional},
    {"fetchedAt"sv, Type::Date},
};
constexpr Field SportsFields[] = {
    {"schema"sv, Type::Text},
    {"homeTeam"sv, Type::Text},
    {"awayTeam"sv, Type::Text},
    {"homeScore"sv, Type::Text, Optional},
    {"awayScore"sv, Type::Text, Optional},
    {"homeBadgeURL"sv, Type::Url, Optional},
    {"awayBadgeURL"sv, Type::Url, Optional},
    {"status"sv, Type::Text},
    {"league"sv, Type::Text, Optional},
    {"sport"sv, Type::Text, Optional},
    {"eventDate"sv, Type::Text, Optional},
    {"venue"sv, Type::Text, Optional},
    {"season"sv, Type::Text, Optional},
    {"periodLines"sv, Type::Texts},
    {"queryTeam"sv, Type::Text},
    {"sourceURL"sv, Type::Url, Optional},
    {"fetchedAt"sv, Type::Date},
};
constexpr Field ImageFields[] = {
    {"schema"sv, Type::Text},
    {"title"sv, Type::Text},
    {"caption"sv, Type::Text, Optional},
    {"credit"sv, Type::Text, Optional},
    {"author"sv, Type::Text, Optional},
    {"imageURL"sv, Type::Url},
    {"downloadURL"sv, Type::Url, Optional},
    {"sourceURL"sv, Type::Url, Optional},
    {"provider"sv, Type::Text, Optional},
    {"pixabayId"sv, Type::Integer, Optional},
    {"fetchedAt"sv, Type::Date},
};
constexpr Field MediaFields[] = {
    {"schema"sv, Type::Text},
    {"title"sv, Type::Text},
    {"subtitle"sv, Type::Text, Optional},
    {"year"sv, Type::Text, Optional},
    {"scoreText"sv, Type::Text, Optional},
    {"mediaType"sv, Type::Text},
    {"posterURL"sv, Type::Url, Optional},
    {"sourceURL"sv, Type::Url, Optional},
    {"fetchedAt"sv, Type::Date},
};

// In the order of WidgetKind.
constexpr std::array<std::span<const Field>, WidgetKindWords.size()> FieldsOfKind {{
    WeatherFields,
    EquityFields,
    FxFields,
    WikiFields,
    UnitFields,
    TimeFields,
    PlaceFields,
    NewsFields,
    DefineFields,
    SportsFields,
    ImageFields,
    MediaFields,
}};

constexpr bool fitsOneBitEach()
{
    for (const auto fields : FieldsOfKind) {
        if (fields.size() > 32)
            return false;
    }
    return true;
}
static_assert(fitsOneBitEach());

std::optional<std::size_t> kindOf(std::string_view word)
{
    for (std::size_t i = 0; i < WidgetKindWords.size(); ++i) {
        const std::u16string_view kind(WidgetKindWords[i]);
        if (kind.size() == word.size()
            && std::equal(word.begin(), word.end(), kind.begin(),
                          [](char a, char16_t b) { return char16_t(a) == b; }))
            return i;
    }
    return std::nullopt;
}

// Steps through the bytes as the writer lays them out; every method says whether what it
// stepped over is in the written form.
class Check
{
public:
    explicit Check(QByteArrayView bytes)
        : m_at(bytes.data())
        , m_end(bytes.data() + bytes.size())
    {
    }

    // {"<kind word>":{"_0":{<payload>}}}
    bool card()
    {
        std::string_view word;
        if (!take('{') || !key(word))
            return false;
        const auto kind = kindOf(word);
        std::string_view payloadKey;
        if (!kind || !take('{') || !key(payloadKey) || payloadKey != "_0"sv)
            return false;
        return object(FieldsOfKind[*kind]) && take('}') && take('}') && m_at == m_end;
    }

private:
    bool object(std::span<const Field> fields)
    {
        if (!take('{'))
            return false;
        quint32 seen = 0;
        if (!take('}')) {
            std::string_view previous;
            do {
                std::string_view name;
                // sorted, as the object keeps them: each key after the one before, so once
                if (!key(name) || (!previous.empty() && !(previous < name)))
                    return false;
                previous = name;
                const auto field = std::find_if(fields.begin(), fields.end(),
                                                [name](const Field &f) { return f.key == name; });
                if (field == fields.end() || !value(field->type))
                    return false;
                seen |= 1u << (field - fields.begin());
            } while (take(','));
            if (!take('}'))
                return false;
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (!fields[i].optional && !(seen & (1u << i)))
                return false;
        }
        return true;
    }

    bool value(Type type)
    {
        switch (type) {
        case Type::Text:
            return text();
        case Type::Number:
            return number();
        case Type::Int32:
            return integer(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        case Type::Integer:
            return integer(-LargestExactInteger, LargestExactInteger);
        case Type::Url:
            return url();
        case Type::Date:
            return date();
        case Type::Numbers:
            return list([this] { return number(); });
        case Type::Texts:
            return list([this] { return text(); });
        case Type::HourPoints:
            return list([this] { return object(HourPointFields); });
        }
        return false;
    }

    template<typename Element> bool list(Element element)
    {
        if (!take('['))
            return false;
        if (take(']'))
            return true;
        do {
            if (!element())
                return false;
        } while (take(','));
        return take(']');
    }

    bool take(char c)
    {
        if (m_at < m_end && *m_at == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    // A member's key and its colon: the payloads' keys are ASCII words.
    bool key(std::string_view &out)
    {
        if (!take('"'))
            return false;
        const char *start = m_at;
        while (m_at < m_end && *m_at != '"' && *m_at != '\\'
               && static_cast<unsigned char>(*m_at) >= 0x20)
            ++m_at;
        if (!take('"') || !take(':'))
            return false;
        out = std::string_view(start, size_t(m_at - 2 - start));
        return true;
    }

    // Text as the writer escapes it: a quote, a backslash and control characters only, those
    // with a letter of their own by it, the rest as \u00xx in lower case; everything else as
    // UTF-8. `plain` is the text's bytes when it holds no escape.
    bool text(QByteArrayView *plain = nullptr)
    {
        constexpr quint64 Ones = 0x0101010101010101;
        constexpr quint64 Highs = 0x8080808080808080;
        const auto hasZero = [](quint64 v) { return (v - Ones) & ~v & Highs; };
        if (!take('"'))
            return false;
        const char *start = m_at;
        quint64 seen = 0; // every byte passed over, or-ed: a high bit set means not ASCII
        bool escaped = false;
        for (;;) {
            while (m_end - m_at >= 8) {
                quint64 v;
                std::memcpy(&v, m_at, 8);
                if (((v - 0x20 * Ones) & ~v & Highs) | hasZero(v ^ ('"' * Ones))
                    | hasZero(v ^ ('\\' * Ones)))
                    break;
                seen |= v;
                m_at += 8;
            }
            if (m_at >= m_end)
                return false;
            const auto byte = static_cast<unsigned char>(*m_at++);
            if (byte == '"')
                break;
            if (byte < 0x20)
                return false;
            if (byte == '\\') {
                escaped = true;
                if (!escape())
                    return false;
            } else {
                seen |= byte;
            }
        }
        const QByteArrayView raw(start, m_at - 1 - start);
        if ((seen & Highs) && !raw.isValidUtf8())
            return false;
        if (plain)
            *plain = escaped ? QByteArrayView() : raw;
        return true;
    }

    bool escape()
    {
        if (m_at >= m_end)
            return false;
        switch (*m_at++) {
        case '"':
        case '\\':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            return true;
        case 'u': {
            if (m_end - m_at < 4 || m_at[0] != '0' || m_at[1] != '0')
                return false;
            const char high = m_at[2];
            const char low = m_at[3];
            m_at += 4;
            if ((high != '0' && high != '1')
                || !((low >= '0' && low <= '9') || (low >= 'a' && low <= 'f')))
                return false;
            const int c = (high - '0') * 16 + (low <= '9' ? low - '0' : low - 'a' + 10);
            // those five have their letters
            return c != '\b' && c != '\f' && c != '\n' && c != '\r' && c != '\t';
        }
        default: // "\/" and escapes of what is written as it is
            return false;
        }
    }

    // A number in the form the writer gives the double it reads as: a whole number up to 2^53
    // as an integer, any other in the shortest form that reads back as the same double.
    bool number(double *out = nullptr)
    {
        const JsonNumberScan::Span span = JsonNumberScan::scan(m_at, m_end);
        if (!span.end)
            return false;
        const char *start = m_at;
        const std::string_view written(start, size_t(span.end - start));
        m_at = span.end;
        double value = 0;
        if (span.whole && span.end - start <= ShortInteger && written != "-0"sv) {
            // the usual case: few enough digits to be exact, and written as it stands
            qint64 whole = 0;
            std::from_chars(start, span.end, whole);
            value = double(whole);
        } else {
            const auto parsed = std::from_chars(start, span.end, value);
            if (parsed.ec != std::errc() || parsed.ptr != span.end || !std::isfinite(value))
                return false;
            // digits alone beyond 2^53 read back as an integer, not as the double the card
            // holds; such a card goes through the model
            if (span.whole && std::fabs(value) > LargestExactInteger)
                return false;
            char integer[24];
            std::string_view form;
            QByteArray shortest;
            if (value == std::trunc(value) && std::fabs(value) <= LargestExactInteger) {
                const auto end
                    = std::to_chars(integer, integer + sizeof integer, qint64(value)).ptr;
                form = std::string_view(integer, size_t(end - integer));
            } else {
                shortest = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
                form = std::string_view(shortest.constData(), size_t(shortest.size()));
            }
            if (form != written)
                return false;
        }
        if (out)
            *out = value;
        return true;
    }

    bool integer(double lowest, double highest)
    {
        double value = 0;
        return number(&value) && value == std::trunc(value) && value >= lowest && value <= highest;
    }

    bool date()
    {
        double seconds = 0;
        if (!number(&seconds) || std::fabs(seconds) > LargestReferenceSeconds)
            return false;
        // the date the payload keeps, in whole milliseconds
        return JsonCoding::toReferenceSeconds(JsonCoding::fromReferenceSeconds(seconds)) == seconds;
    }

    bool url()
    {
        QByteArrayView plain;
        if (!text(&plain) || plain.isEmpty())
            return false;
        const QUrl url(QString::fromUtf8(plain), QUrl::StrictMode);
        return url.isValid() && url.toEncoded() == plain;
    }

    const char *m_at;
    const char *m_end;
};

} // namespace

bool isAsWritten(QByteArrayView bytes)
{
    return Check(bytes).card();
}

} // namespace WidgetCardForm
