#pragma once

#include "Platform/Files/JsonEscapes.h"
#include "Platform/Files/JsonNumberScan.h"
#include "Platform/Files/JsonRecords.h"

#include <QByteArrayView>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace JsonRecords {

// The steps of the record reader over a file's bytes, for JsonRecords itself and for a store's
// own decoders, which convert the fields of a record as they scan them (see RecordDecoder). Every
// step checks what it steps over as strictly as the general parser would and returns false where
// the general parser has to take over; inline, because a store runs them millions of times.
class Scanner
{
public:
    Scanner(const char *begin, const char *end)
        : m_at(begin)
        , m_end(end)
    {
    }

    const char *at() const { return m_at; }
    const char *end() const { return m_end; }
    qsizetype left() const { return m_end - m_at; }
    // Back to a place stepped over before (a decoder that found something it does not convert).
    void rewind(const char *to) { m_at = to; }
    bool atEnd()
    {
        skipBlanks();
        return m_at == m_end;
    }
    bool next(char c) const { return m_at < m_end && *m_at == c; }

    void skipBlanks()
    {
        while (m_at < m_end && Blank[static_cast<unsigned char>(*m_at)]) {
            ++m_at;
            // the indentation of a pretty file after its line break: runs of spaces, eight at a
            // time
            if constexpr (LittleEndian) {
                while (m_end - m_at >= 8) {
                    const quint64 other = load8(m_at) ^ (' ' * Ones);
                    if (other != 0) {
                        // the lowest set bit is in the first byte that is not a space
                        m_at += std::countr_zero(other) / 8;
                        break;
                    }
                    m_at += 8;
                }
            }
        }
    }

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
        // " : " as the program writes it
        if (m_end - m_at >= 3 && m_at[0] == ' ' && m_at[1] == ':' && m_at[2] == ' ') {
            m_at += 3;
            skipBlanks();
            return true;
        }
        skipBlanks();
        if (!take(':'))
            return false;
        skipBlanks();
        return true;
    }

    // Steps over `count` bytes the caller has checked.
    void skip(qsizetype count) { m_at += count; }

    // The fields of a record, from its "{" to its "}", into `record`.
    bool record(Record &record)
    {
        if (!take('{'))
            return false;
        skipBlanks();
        if (take('}'))
            return true;
        bool sorted = true; // every key so far after the one before it: all differ
        do {
            skipBlanks();
            Field &field = record.emplace_back();
            if (!key(field.key) || !colon())
                return false;
            if (!isNewKey(record, sorted))
                return false;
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
        ++m_at;
        skipBlanks();
        if (take(']'))
            return true;
        do {
            skipBlanks();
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
            return string(value.raw, value.escaped);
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
        if (m_end - m_at < qsizetype(text.size()) || std::string_view(m_at, text.size()) != text)
            return false;
        m_at += text.size();
        return true;
    }

    bool number(Value &value)
    {
        const JsonNumberScan::Span span = JsonNumberScan::scan(m_at, m_end);
        if (!span.end)
            return false;
        const char *start = m_at;
        const char *p = span.end;
        const bool whole = span.whole;
        m_at = p;
        if (whole) {
            qint64 integer = 0;
            const auto parsed = std::from_chars(start, p, integer);
            if (parsed.ec == std::errc() && parsed.ptr == p) {
                value.type = Value::Type::Integer;
                value.integer = integer;
                value.number = double(integer);
                return true;
            }
        }
        double number = 0;
        const auto parsed = std::from_chars(start, p, number);
        if (parsed.ec != std::errc() || parsed.ptr != p || !std::isfinite(number))
            return false;
        value.type = Value::Type::Double;
        value.number = number;
        return true;
    }

    // A key: text without escapes (a key with one goes to the general parser).
    bool key(QByteArrayView &out)
    {
        // the usual key, a short ASCII word, without the general text reader
        const char *start = m_at + 1;
        const char *at = start;
        if (m_at < m_end && *m_at == '"') {
            if constexpr (LittleEndian) {
                while (m_end - at >= 8) {
                    // anything but printable ASCII other than '\\': a space, a control
                    // character, a byte of more than ASCII, the closing quote or a backslash
                    const quint64 v = load8(at);
                    const quint64 stop = bytesBelow(v, 0x21) | (v & Highs)
                        | zeroBytes(v ^ ('"' * Ones)) | zeroBytes(v ^ ('\\' * Ones));
                    if (stop != 0) {
                        at += firstFlagged(stop);
                        break;
                    }
                    at += 8;
                }
            }
            while (at < m_end && static_cast<unsigned char>(*at) > 0x20
                   && static_cast<unsigned char>(*at) < 0x80 && *at != '"' && *at != '\\')
                ++at;
            if (at < m_end && *at == '"') {
                out = QByteArrayView(start, at - start);
                m_at = at + 1;
                return true;
            }
        }
        bool escaped = false;
        return string(out, escaped) && !escaped;
    }

    // Text between quotes: checked (escapes well-formed, the rest UTF-8) but not decoded.
    // `ascii`: whether every byte of it is ASCII.
    bool string(QByteArrayView &out, bool &escaped)
    {
        bool ascii = true;
        return string(out, escaped, ascii);
    }
    bool string(QByteArrayView &out, bool &escaped, bool &ascii)
    {
        if (!take('"'))
            return false;
        const char *start = m_at;
        const char *plain = m_at;
        unsigned char seen = 0; // high bit set: not ASCII
        // well-formed as the general parser takes it: shortest forms only, no surrogates,
        // nothing beyond U+10FFFF
        const auto plainIsUtf8 = [&] {
            if (seen < 0x80)
                return true;
            ascii = false;
            return QByteArrayView(plain, m_at - plain).isValidUtf8();
        };
        escaped = false;
        ascii = true;
        while (m_at < m_end) {
            seen |= skipPlain();
            while (m_at < m_end && !Special[static_cast<unsigned char>(*m_at)])
                seen |= static_cast<unsigned char>(*m_at++);
            if (m_at >= m_end)
                return false;
            const auto byte = static_cast<unsigned char>(*m_at);
            if (byte == '"') {
                if (!plainIsUtf8())
                    return false;
                out = QByteArrayView(start, m_at - start);
                ++m_at;
                return true;
            }
            if (byte != '\\' || !plainIsUtf8())
                return false; // a control character, or not UTF-8
            escaped = true;
            seen = 0;
            ++m_at;
            if (!JsonEscapes::skipEscape(m_at, m_end))
                return false;
            plain = m_at;
        }
        return false;
    }

    // Text between quotes without escapes, its bytes not checked to be UTF-8 (the caller
    // checks them as it decodes them); false at an escape or a control character, where
    // string() has to read it. `ascii`: whether every byte of it is ASCII.
    bool plainString(QByteArrayView &out, bool &ascii)
    {
        if (!take('"'))
            return false;
        const char *start = m_at;
        unsigned char seen = skipPlain();
        while (m_at < m_end && !Special[static_cast<unsigned char>(*m_at)])
            seen |= static_cast<unsigned char>(*m_at++);
        if (m_at >= m_end || *m_at != '"')
            return false;
        out = QByteArrayView(start, m_at - start);
        ascii = seen < 0x80;
        ++m_at;
        return true;
    }

private:
    static constexpr std::array<bool, 256> Blank = [] {
        std::array<bool, 256> table {};
        table[' '] = table['\n'] = table['\r'] = table['\t'] = true;
        return table;
    }();

    // Bytes that end a run of plain text inside quotes.
    static constexpr std::array<bool, 256> Special = [] {
        std::array<bool, 256> table {};
        for (int c = 0; c < 0x20; ++c)
            table[size_t(c)] = true;
        table['"'] = table['\\'] = true;
        return table;
    }();

    // Eight bytes at a time: the tests below flag, in the high bit of each byte, the bytes that
    // are what they look for. A flag can also be set above a flagged byte (a borrow), never below
    // one, so the lowest flag is exact.
    static constexpr quint64 Ones = 0x0101010101010101;
    static constexpr quint64 Highs = 0x8080808080808080;
    static constexpr bool LittleEndian = std::endian::native == std::endian::little;

    static quint64 load8(const char *at)
    {
        quint64 v;
        std::memcpy(&v, at, 8);
        return v;
    }

    static constexpr quint64 zeroBytes(quint64 v) { return (v - Ones) & ~v & Highs; }

    // Bytes below `limit` (at most 0x80) among those without the high bit.
    static constexpr quint64 bytesBelow(quint64 v, unsigned char limit)
    {
        return (v - limit * Ones) & ~v & Highs;
    }

    // The index of the first flagged byte (little-endian: the lowest in the word).
    static int firstFlagged(quint64 flags) { return std::countr_zero(flags) / 8; }

    // Byte order, inline: keys are a few bytes long.
    static bool isBefore(QByteArrayView a, QByteArrayView b)
    {
        const qsizetype common = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < common; ++i) {
            if (a[i] != b[i])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
        }
        return a.size() < b.size();
    }

    // Whether the last key of `record` is not given before it. While the keys come in sorted
    // order, as the program writes them, the one before is all there is to compare with.
    static bool isNewKey(const Record &record, bool &sorted)
    {
        const qsizetype last = record.size() - 1;
        const QByteArrayView key = record.at(last).key;
        if (last == 0)
            return true;
        if (sorted && isBefore(record.at(last - 1).key, key))
            return true;
        sorted = false;
        for (qsizetype i = 0; i < last; ++i) {
            if (record.at(i).key == key)
                return false;
        }
        return true;
    }

    // Steps over plain text eight bytes at a time, up to the eight that hold a quote, a
    // backslash or a control character; 0x80 when a byte stepped over was not ASCII.
    unsigned char skipPlain()
    {
        quint64 seen = 0;
        while (m_end - m_at >= 8) {
            const quint64 v = load8(m_at);
            // bytes below 0x20 (counting only those without the high bit), '"' and '\\'
            const quint64 special = bytesBelow(v, 0x20) | zeroBytes(v ^ ('"' * Ones))
                | zeroBytes(v ^ ('\\' * Ones));
            if (special) {
                if constexpr (LittleEndian) {
                    // up to the special byte itself
                    const int plain = firstFlagged(special);
                    if (plain > 0)
                        seen |= v & (~quint64(0) >> (64 - 8 * plain));
                    m_at += plain;
                }
                break;
            }
            seen |= v;
            m_at += 8;
        }
        return (seen & Highs) ? 0x80 : 0;
    }

    const char *m_at;
    const char *m_end;
};

} // namespace JsonRecords
