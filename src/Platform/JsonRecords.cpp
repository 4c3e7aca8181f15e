/*
 * Reads one narrow JSON layout directly from its bytes: an object whose values are lists of flat
 * records, where a field holds a scalar or a list of scalars. Each finished record is handed to
 * the caller's function at once, and the names of the lists are gathered in the Shape that is
 * returned. The methods of the reader share one position that moves forward through the bytes.
 * Anything outside the layout, or that it cannot settle exactly, makes the whole parse return
 * nothing. Records may already have been delivered by then, so a caller has to discard them when
 * the result is empty.
 */
#include "JsonRecords.h"

#include <QStringDecoder>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace JsonRecords {
namespace {

// Lookup tables built at compile time, with one entry per byte value. They must be indexed with an
// unsigned char, since a plain char from 0x80 up could be a negative index.
constexpr auto Blank = [] {
    std::array<bool, 256> table {};
    table[' '] = table['\n'] = table['\r'] = table['\t'] = true;
    return table;
}();

// Bytes that end a run of plain text inside quotes.
constexpr auto Special = [] {
    std::array<bool, 256> table {};
    for (int c = 0; c < 0x20; ++c)
        table[size_t(c)] = true;
    table['"'] = table['\\'] = true;
    return table;
}();

// A recursive-descent reader over the bytes; every method returns false where the general
// parser has to take over.
class Reader
{
public:
    // Keeps pointers into the array without copying it, so the bytes must stay alive and unchanged
    // while the reader is in use.
    explicit Reader(const QByteArray &bytes)
        : m_at(bytes.constData())
        , m_end(bytes.constData() + bytes.size())
    {
    }

    bool file(Shape &shape, RecordReader read)
    {
        skipBlanks();
        if (!take('{'))
            return false;
        skipBlanks();
        // An empty object is a valid document with no lists.
        if (take('}'))
            return atEnd();
        // Stays false once the callback has returned false, for the later lists as well. The rest
        // of the text is still parsed, so the Shape lists every name and a later syntax error is
        // still noticed.
        bool reading = true;
        Record record;
        do {
            skipBlanks();
            QString key;
            // A list name that appears twice ends the parse, so a Shape never holds duplicates.
            if (!string(key) || !colon() || shape.lists.contains(key))
                return false;
            shape.lists.append(key);
            if (!take('['))
                return false;
            skipBlanks();
            if (!take(']')) {
                qsizetype index = 0;
                do {
                    skipBlanks();
                    // One Record serves the whole document and is emptied before each use, as the
                    // fields of the previous record would otherwise remain in it.
                    record.clear();
                    if (!this->record(record))
                        return false;
                    // The index counts from 0 within each list. The short circuit skips both the
                    // call and the increment after a refusal.
                    reading = reading && read(key, index++, record);
                    skipBlanks();
                } while (take(','));
                if (!take(']'))
                    return false;
            }
            skipBlanks();
        } while (take(','));
        // Only blanks may follow the closing brace; trailing text fails the parse.
        return take('}') && atEnd();
    }

private:
    bool atEnd()
    {
        skipBlanks();
        return m_at == m_end;
    }

    void skipBlanks()
    {
        while (m_at < m_end && Blank[static_cast<unsigned char>(*m_at)])
            ++m_at;
    }

    // Steps over the character only when it matches, so a failed attempt can be followed by a test
    // for another one. It does not skip blanks; callers do that first.
    bool take(char c)
    {
        if (m_at < m_end && *m_at == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    bool colon()
    {
        skipBlanks();
        if (!take(':'))
            return false;
        skipBlanks();
        return true;
    }

    bool record(Record &record)
    {
        if (!take('{'))
            return false;
        skipBlanks();
        if (take('}'))
            return true;
        do {
            skipBlanks();
            // The reference points into the record and holds only until the next emplace_back, so
            // it is not used beyond this pass of the loop.
            Field &field = record.emplace_back();
            if (!key(field.key) || !colon())
                return false;
            // Compares the new key with those before it. A repeated key is refused here rather
            // than choosing which value wins.
            for (qsizetype i = 0; i + 1 < record.size(); ++i) {
                if (record.at(i).key == field.key)
                    return false;
            }
            if (m_at < m_end && *m_at == '[') {
                if (!scalarList(field.value))
                    return false;
            } else if (!scalar(field.value)) {
                return false;
            }
            skipBlanks();
        } while (take(','));
        return take('}');
    }

    bool scalarList(Value &value)
    {
        value.type = Value::Type::Array;
        // The caller has already seen the opening bracket, so it is stepped over without a test.
        ++m_at;
        skipBlanks();
        if (take(']'))
            return true;
        do {
            skipBlanks();
            // Lists do not nest: a bracket or brace inside one reaches number() through scalar()
            // and fails there.
            if (!scalar(value.array.emplace_back()))
                return false;
            skipBlanks();
        } while (take(','));
        return take(']');
    }

    bool scalar(Value &value)
    {
        if (m_at >= m_end)
            return false;
        switch (*m_at) {
        case '"':
            value.type = Value::Type::String;
            return string(value.string);
        case 't':
            value.type = Value::Type::Bool;
            value.boolean = true;
            return word("true");
        case 'f':
            value.type = Value::Type::Bool;
            return word("false");
        case 'n':
            value.type = Value::Type::Null;
            return word("null");
        default:
            return number(value);
        }
    }

    bool word(std::string_view text)
    {
        // The length is tested first so the comparison cannot read past the end. Letters directly
        // after the word, as in "truex", are caught by the caller, which expects a comma or a
        // closing bracket next.
        if (m_end - m_at < qsizetype(text.size())
            || std::string_view(m_at, text.size()) != text)
            return false;
        m_at += text.size();
        return true;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Walks the JSON number grammar first, because from_chars is looser and would take forms such
    // as "01" or "1.". Whole numbers that fit qint64 become Integer with the double filled in too,
    // so 12 gives 12 and 12.0, while 1.0 and 1e3 become Double.
    bool number(Value &value)
    {
        const char *start = m_at;
        const char *p = m_at;
        if (p < m_end && *p == '-')
            ++p;
        if (p >= m_end || !isDigit(*p))
            return false;
        if (*p == '0' && p + 1 < m_end && isDigit(p[1]))
            return false;
        while (p < m_end && isDigit(*p))
            ++p;
        bool whole = true;
        if (p < m_end && *p == '.') {
            whole = false;
            ++p;
            if (p >= m_end || !isDigit(*p))
                return false;
            while (p < m_end && isDigit(*p))
                ++p;
        }
        if (p < m_end && (*p == 'e' || *p == 'E')) {
            whole = false;
            ++p;
            if (p < m_end && (*p == '+' || *p == '-'))
                ++p;
            if (p >= m_end || !isDigit(*p))
                return false;
            while (p < m_end && isDigit(*p))
                ++p;
        }
        m_at = p;
        if (whole) {
            qint64 integer = 0;
            const auto parsed = std::from_chars(start, p, integer);
            // A whole number beyond qint64, such as 9223372036854775808, fails here with a range
            // error and goes on to be read as a double.
            if (parsed.ec == std::errc() && parsed.ptr == p) {
                value.type = Value::Type::Integer;
                value.integer = integer;
                value.number = double(integer);
                return true;
            }
        }
        double number = 0;
        const auto parsed = std::from_chars(start, p, number);
        // A number too large for a double, such as 1e400, is refused rather than turned into
        // infinity.
        if (parsed.ec != std::errc() || parsed.ptr != p || !std::isfinite(number))
            return false;
        value.type = Value::Type::Double;
        value.number = number;
        return true;
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Reads exactly four hex digits as one UTF-16 unit: 00e9 runs through 0, 0, 14 and 14 * 16 + 9
    // = 233. The position moves only when all four are good.
    bool hexUnit(char16_t &unit)
    {
        if (m_end - m_at < 4)
            return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(m_at[i]);
            if (digit < 0)
                return false;
            unit = char16_t(unit * 16 + digit);
        }
        m_at += 4;
        return true;
    }

    // A record's key: the keys of a list's records repeat, so each is made once.
    bool key(QString &out)
    {
        const char *start = m_at;
        if (!take('"'))
            return false;
        const char *end = m_at;
        while (end < m_end && *end != '"' && *end != '\\')
            ++end;
        // A key with an escape cannot be compared byte for byte with the stored ones, so the
        // position goes back to the quote and string() decodes it. Such keys are not stored.
        if (end >= m_end || *end != '"')
            return (m_at = start, string(out));
        const QByteArrayView raw(m_at, end - m_at);
        // records of a list have their keys in the same order: try the one after the last first
        for (qsizetype step = 0; step < m_keys.size(); ++step) {
            // With a, b and c stored, m_nextKey is 3 after c, and 3 % 3 leads back to a for the
            // next record. An empty store never enters the loop, so the remainder is not taken by
            // zero.
            const qsizetype index = (m_nextKey + step) % m_keys.size();
            const QByteArray &bytes = m_keys.at(index).first;
            if (bytes.size() == raw.size()
                && std::memcmp(bytes.constData(), raw.data(), size_t(raw.size())) == 0) {
                out = m_keys.at(index).second;
                m_nextKey = index + 1;
                m_at = end + 1;
                return true;
            }
        }
        // Unknown keys are decoded in full from the opening quote, so only keys that passed the
        // UTF-8 and control character checks are stored for reuse.
        m_at = start;
        if (!string(out))
            return false;
        m_keys.append({raw.toByteArray(), out});
        return true;
    }

    // Bytes between quotes as UTF-8; ASCII without a conversion.
    bool appendUtf8(QString &out, const char *from, const char *to, bool ascii)
    {
        if (from == to)
            return true;
        const QByteArrayView bytes(from, to - from);
        if (ascii) {
            if (out.isEmpty())
                out = QString::fromLatin1(bytes);
            else
                out.append(QLatin1StringView(bytes));
            return true;
        }
        // The decoder is stateless, so a character cut off at the end of the run counts as an
        // error and is not carried into the next run.
        out.append(m_utf8.decode(bytes));
        return !m_utf8.hasError();
    }

    // Copies runs of plain bytes in one go and handles each escape between them. For a\nb it
    // appends a, then the line feed, then b. The text is appended to the output, which therefore
    // has to be empty on entry.
    bool string(QString &out)
    {
        if (!take('"'))
            return false;
        const char *plain = m_at;
        unsigned char seen = 0; // high bit set: not ASCII
        while (m_at < m_end) {
            // Combining all bytes of the run with OR leaves the high bit set if one of them had
            // it, which decides between the ASCII path and the decoder.
            while (m_at < m_end && !Special[static_cast<unsigned char>(*m_at)])
                seen |= static_cast<unsigned char>(*m_at++);
            if (m_at >= m_end)
                return false;
            const auto byte = static_cast<unsigned char>(*m_at);
            if (byte == '"') {
                if (!appendUtf8(out, plain, m_at, seen < 0x80))
                    return false;
                ++m_at;
                return true;
            }
            if (byte != '\\')
                return false; // a control character
            if (!appendUtf8(out, plain, m_at, seen < 0x80))
                return false;
            seen = 0;
            ++m_at;
            if (m_at >= m_end)
                return false;
            const char escape = *m_at++;
            switch (escape) {
            case '"': out.append(u'"'); break;
            case '\\': out.append(u'\\'); break;
            case '/': out.append(u'/'); break;
            case 'b': out.append(u'\b'); break;
            case 'f': out.append(u'\f'); break;
            case 'n': out.append(u'\n'); break;
            case 'r': out.append(u'\r'); break;
            case 't': out.append(u'\t'); break;
            case 'u': {
                char16_t unit = 0;
                if (!hexUnit(unit))
                    return false;
                // a surrogate pair comes whole or the general parser decides
                if (QChar::isHighSurrogate(unit)) {
                    char16_t low = 0;
                    if (!take('\\') || !take('u') || !hexUnit(low) || !QChar::isLowSurrogate(low))
                        return false;
                    out.append(QChar(unit));
                    out.append(QChar(low));
                } else if (QChar::isSurrogate(unit)) {
                    // A low surrogate with no high one before it has no character to belong to.
                    return false;
                } else {
                    out.append(QChar(unit));
                }
                break;
            }
            default:
                return false;
            }
            // The next plain run begins after the escape, so the escape's own bytes are not copied
            // as text.
            plain = m_at;
        }
        return false;
    }

    const char *m_at;
    const char *m_end;
    QList<std::pair<QByteArray, QString>> m_keys;
    qsizetype m_nextKey = 0;
    QStringDecoder m_utf8 {QStringConverter::Utf8, QStringConverter::Flag::Stateless};
};

} // namespace

std::optional<Shape> parse(const QByteArray &bytes, RecordReader read)
{
    Shape shape;
    Reader reader(bytes);
    if (!reader.file(shape, read))
        return std::nullopt;
    return shape;
}

} // namespace JsonRecords
