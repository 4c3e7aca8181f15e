#pragma once

#include "Platform/Files/JsonRecordScanner.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <array>
#include <optional>

// Reads one stored agent record straight from the file's bytes, converting each field as it
// steps over it, for the store's own decoders (see AgentTask::scan). It takes only what it can
// convert to exactly what AgentJsonReader gives and leaves the rest to it: every step returns
// false for anything else — a value of another type or form, an escape where none is expected,
// a syntax error — and the caller then gives the record up, to be read the usual way.
class AgentRecordScanner
{
public:
    explicit AgentRecordScanner(JsonRecords::Scanner &scanner)
        : m_scanner(scanner)
    {
    }

    // Steps over the record's "{"; false for an empty record.
    bool begin()
    {
        if (!m_scanner.take('{'))
            return false;
        m_scanner.skipBlanks();
        return !m_scanner.peek('}');
    }
    // The next key and the colon after it; false after the last, once the "}" is taken, or at
    // a syntax error (see closed()).
    bool nextKey(QByteArrayView &key)
    {
        if (m_started) {
            m_scanner.skipBlanks();
            if (!m_scanner.take(',')) {
                m_closed = m_scanner.take('}');
                return false;
            }
        }
        m_started = true;
        m_scanner.skipBlanks();
        return m_scanner.key(key) && m_scanner.colon();
    }
    // Whether the record ended with its "}".
    bool closed() const { return m_closed; }

    // The value is null: stepped over.
    bool null()
    {
        if (!m_scanner.peek('n'))
            return false;
        return m_scanner.word("null");
    }

    // 36-character UUID text in either case.
    bool uuid(QUuid &out);
    // ISO-8601 text with a zone.
    bool date(QDateTime &out);
    bool date(std::optional<QDateTime> &out)
    {
        if (null())
            return true;
        return date(out.emplace());
    }
    bool text(QString &out);
    bool text(std::optional<QString> &out)
    {
        if (null())
            return true;
        return text(out.emplace());
    }
    bool boolean(bool &out)
    {
        if (m_scanner.word("true")) {
            out = true;
            return true;
        }
        out = false;
        return m_scanner.word("false");
    }
    // A whole number written without fraction or exponent that fits in 64 bits.
    bool integer(qint64 &out);
    // A text-valued enumeration whose raw texts are `rawValues`, in the order of its cases.
    template<typename Enum, size_t N>
    bool rawValue(Enum &out, const std::array<const char16_t *, N> &rawValues)
    {
        // the raw texts are plain ASCII words: one that stands between the quotes is the value
        const char *at = m_scanner.at();
        const qsizetype left = m_scanner.left();
        if (left < 2 || at[0] != '"')
            return false;
        for (size_t i = 0; i < N; ++i) {
            qsizetype size = 0;
            while (size + 2 < left && rawValues[i][size] != 0
                   && char16_t(at[size + 1]) == rawValues[i][size])
                ++size;
            if (rawValues[i][size] == 0 && size + 2 <= left && at[size + 1] == '"') {
                out = Enum(i);
                m_scanner.skip(size + 2);
                return true;
            }
        }
        return false;
    }

    // The index of `key` among `keys`, looked for from `from` on first (records keep their keys
    // in the order of `keys`); -1 when it is none of them.
    template<size_t N>
    static int indexOf(QByteArrayView key, const std::array<QByteArrayView, N> &keys, int from)
    {
        for (int i = from; i < int(N); ++i) {
            if (isKey(key, keys[size_t(i)]))
                return i;
        }
        for (int i = 0; i < from; ++i) {
            if (isKey(key, keys[size_t(i)]))
                return i;
        }
        return -1;
    }

private:
    // Inline: keys are a few bytes long.
    static bool isKey(QByteArrayView a, QByteArrayView b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a.data()[i] != b.data()[i])
                return false;
        }
        return true;
    }

    JsonRecords::Scanner &m_scanner;
    bool m_started = false;
    bool m_closed = false;
};
