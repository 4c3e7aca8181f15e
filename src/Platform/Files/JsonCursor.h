#pragma once

#include "Platform/Files/JsonEscapes.h"

#include <QByteArrayView>
#include <QtGlobal>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

// The steps of a reader that reads a JSON file straight into its records, without building a
// tree: blanks, single characters, words, keys and text. Each step checks what it steps over as
// strictly as the general parser does and returns false where that parser has to take over, so
// the reader gives up and leaves the file to it. Text is checked (escapes well-formed, the rest
// UTF-8 without control characters) but not decoded. Inline: a reader runs these steps millions
// of times for a long file.
class JsonCursor
{
public:
    JsonCursor(const char *begin, const char *end)
        : m_at(begin)
        , m_end(end)
    {
    }

    // Whether any byte from `at` to `end` is one a JSON text must escape (a quote, a backslash or
    // a control character), eight at a time.
    static bool anyNeedsEscape(const char *at, const char *end)
    {
        for (; end - at >= 8; at += 8) {
            if (specialBytes(load8(at)))
                return true;
        }
        for (; at < end; ++at) {
            if (JsonEscapes::NeedsEscape[static_cast<unsigned char>(*at)])
                return true;
        }
        return false;
    }

    const char *at() const { return m_at; }
    const char *end() const { return m_end; }
    // Past what a reader stepped over itself (a number, a value it skips).
    void advanceTo(const char *at) { m_at = at; }

    bool peek(char c) const { return m_at < m_end && *m_at == c; }

    bool take(char c)
    {
        if (!peek(c))
            return false;
        ++m_at;
        return true;
    }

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

    // Nothing but blanks left.
    bool atEnd()
    {
        skipBlanks();
        return m_at == m_end;
    }

    // The colon after a key, with the blanks around it.
    bool colon()
    {
        // " : " as pretty files have it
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

    // "true", "false", "null".
    bool word(std::string_view text)
    {
        if (m_end - m_at < qsizetype(text.size()) || std::string_view(m_at, text.size()) != text)
            return false;
        m_at += text.size();
        return true;
    }

    // An object, from its "{" to its "}", each member handed to `member(key)` with the cursor
    // at its value, which it reads and says whether it could. Keys are those of key(), or with
    // `anyKey` any text (the raw bytes, escapes as written), for a value only passed over.
    template<typename Member> bool object(Member member, bool anyKey = false)
    {
        if (!take('{'))
            return false;
        skipBlanks();
        if (take('}'))
            return true;
        do {
            skipBlanks();
            QByteArrayView name;
            bool escaped = false;
            if (!(anyKey ? text(name, escaped) : key(name)) || !colon() || !member(name))
                return false;
            skipBlanks();
        } while (take(','));
        return take('}');
    }

    // A list, from its "[" to its "]", each element read by `element()`.
    template<typename Element> bool list(Element element)
    {
        if (!take('['))
            return false;
        skipBlanks();
        if (take(']'))
            return true;
        do {
            skipBlanks();
            if (!element())
                return false;
            skipBlanks();
        } while (take(','));
        return take(']');
    }

    // A key as programs write them: text without escapes (a key with one is left to the general
    // parser), its bytes without the quotes.
    bool key(QByteArrayView &out)
    {
        // the usual key, a short ASCII word, without the general text reader
        const char *start = m_at + 1;
        const char *at = start;
        if (peek('"')) {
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
            while (at<m_end &&static_cast<unsigned char>(*at)> 0x20
                   && static_cast<unsigned char>(*at) < 0x80 && *at != '"' && *at != '\\')
                ++at;
            if (at < m_end && *at == '"') {
                out = QByteArrayView(start, at - start);
                m_at = at + 1;
                return true;
            }
        }
        bool escaped = false;
        return text(out, escaped) && !escaped;
    }

    // Text between quotes: `raw` is what stands between them, `escaped` whether it holds
    // backslash escapes, `ascii` whether every byte of it is ASCII.
    bool text(QByteArrayView &raw, bool &escaped)
    {
        bool ascii = true;
        return text(raw, escaped, ascii);
    }
    bool text(QByteArrayView &raw, bool &escaped, bool &ascii)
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
            while (m_at < m_end && !JsonEscapes::NeedsEscape[static_cast<unsigned char>(*m_at)])
                seen |= static_cast<unsigned char>(*m_at++);
            if (m_at >= m_end)
                return false;
            const auto byte = static_cast<unsigned char>(*m_at);
            if (byte == '"') {
                if (!plainIsUtf8())
                    return false;
                raw = QByteArrayView(start, m_at - start);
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

    // Text between quotes without escapes, its bytes not checked to be UTF-8 (for a reader that
    // checks them as it decodes them); false at an escape or a control character, where text()
    // has to read it. `ascii`: whether every byte of it is ASCII.
    bool plainText(QByteArrayView &raw, bool &ascii)
    {
        if (!take('"'))
            return false;
        const char *start = m_at;
        unsigned char seen = skipPlain();
        while (m_at < m_end && !JsonEscapes::NeedsEscape[static_cast<unsigned char>(*m_at)])
            seen |= static_cast<unsigned char>(*m_at++);
        if (m_at >= m_end || *m_at != '"')
            return false;
        raw = QByteArrayView(start, m_at - start);
        ascii = seen < 0x80;
        ++m_at;
        return true;
    }

private:
    static constexpr auto Blank = [] {
        std::array<bool, 256> table {};
        table[' '] = table['\n'] = table['\r'] = table['\t'] = true;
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
    // Quotes, backslashes and bytes below 0x20 (counting only those without the high bit).
    static constexpr quint64 specialBytes(quint64 v)
    {
        return bytesBelow(v, 0x20) | zeroBytes(v ^ ('"' * Ones)) | zeroBytes(v ^ ('\\' * Ones));
    }
    // The index of the first flagged byte (little-endian: the lowest in the word).
    static int firstFlagged(quint64 flags) { return std::countr_zero(flags) / 8; }

    // Steps over plain text eight bytes at a time, up to the eight that hold a quote, a
    // backslash or a control character; 0x80 when a byte stepped over was not ASCII.
    unsigned char skipPlain()
    {
        quint64 seen = 0;
        while (m_end - m_at >= 8) {
            const quint64 v = load8(m_at);
            const quint64 special = specialBytes(v);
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
