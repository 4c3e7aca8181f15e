#include "HistoryFileWriter.h"

#include "Platform/Files/JsonCoding.h"
#include "Platform/Files/JsonCursor.h"
#include "Platform/Files/JsonEscapes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace HistoryFileWriter {
namespace {

// Whole numbers up to here are written as integers, as QJsonDocument writes them.
constexpr double LargestExactInteger = 9007199254740992.0; // 2^53
// A written escape is at most six bytes ("\u001f") for each byte of the text.
constexpr qsizetype EscapeGrowth = 6;
// About what an entry takes without its text, to reserve the file's room once.
constexpr qsizetype EntryOverhead = 200;

// A growing buffer written through a pointer: text is encoded straight into it.
class Output
{
public:
    explicit Output(qsizetype expected)
    {
        m_bytes.resize(std::max<qsizetype>(expected, 64));
        m_at = m_bytes.data();
    }

    // Room for `count` more bytes at pointer(), which stays valid until the next ensure().
    char *ensure(qsizetype count)
    {
        const qsizetype used = size();
        if (used + count > m_bytes.size()) {
            m_bytes.resize(std::max(m_bytes.size() * 2, used + count));
            m_at = m_bytes.data() + used;
        }
        return m_at;
    }
    void advanceTo(char *at) { m_at = at; }
    qsizetype size() const { return m_at - m_bytes.constData(); }
    char *at(qsizetype offset) { return m_bytes.data() + offset; }

    void append(const char *data, qsizetype count)
    {
        std::memcpy(ensure(count), data, size_t(count));
        m_at += count;
    }
    template<qsizetype N> void append(const char (&text)[N]) { append(text, N - 1); }
    void append(char c)
    {
        *ensure(1) = c;
        ++m_at;
    }
    void append(const QByteArray &bytes) { append(bytes.constData(), bytes.size()); }

    QByteArray take()
    {
        m_bytes.truncate(size());
        m_at = nullptr;
        return std::exchange(m_bytes, {});
    }

private:
    QByteArray m_bytes;
    char *m_at = nullptr;
};

class Writer
{
public:
    explicit Writer(qsizetype expected)
        : m_out(expected)
    {
    }

    // With a sink, what is made goes to it whenever a chunk is full; without, it is kept whole.
    bool entries(const QList<HistoryEntry> &entries, std::optional<Sink> sink = std::nullopt)
    {
        m_out.append('[');
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (i > 0)
                m_out.append(',');
            entry(entries.at(i));
            if (sink && m_out.size() >= Chunk && !flush(*sink))
                return false;
        }
        m_out.append(']');
        return !sink || flush(*sink);
    }

    QByteArray take() { return m_out.take(); }

private:
    bool flush(Sink sink)
    {
        const bool written = sink(QByteArrayView(m_out.at(0), m_out.size()));
        m_out.advanceTo(m_out.at(0));
        return written;
    }

    // The members of HistoryEntry::toJson(), in the sorted order QJsonObject keeps them.
    void entry(const HistoryEntry &entry)
    {
        m_out.append("{\"answer\":");
        text(entry.answer);
        m_out.append(",\"date\":");
        number(JsonCoding::toReferenceSeconds(entry.date));
        m_out.append(",\"id\":");
        uuid(entry.id);
        m_out.append(",\"question\":");
        text(entry.question);
        m_out.append(",\"sessionId\":");
        uuid(entry.sessionId);
        m_out.append(",\"sources\":[");
        for (qsizetype i = 0; i < entry.sources.size(); ++i) {
            m_out.append(i > 0 ? ",{\"title\":" : "{\"title\":");
            text(entry.sources.at(i).title);
            m_out.append(",\"url\":");
            text(entry.sources.at(i).url);
            m_out.append('}');
        }
        m_out.append(']');
        if (entry.widget) {
            m_out.append(",\"widget\":");
            m_out.append(QJsonDocument(*entry.widget).toJson(QJsonDocument::Compact));
        }
        m_out.append('}');
    }

    void number(double value)
    {
        if (!std::isfinite(value))
            m_out.append("null");
        else if (value == std::trunc(value) && std::fabs(value) <= LargestExactInteger)
            m_out.append(QByteArray::number(qint64(value)));
        else
            m_out.append(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
    }

    void uuid(const QUuid &id)
    {
        QByteArray text = id.toByteArray(QUuid::WithoutBraces);
        for (char &c : text)
            c = (c >= 'a' && c <= 'f') ? char(c - 'a' + 'A') : c;
        m_out.append('"');
        m_out.append(text);
        m_out.append('"');
    }

    void text(const QString &text)
    {
        m_out.append('"');
        const qsizetype from = m_out.size();
        char *start = m_out.ensure(m_encoder.requiredSpace(text.size()));
        m_encoder.resetState();
        char *end = m_encoder.appendToBuffer(start, text);
        if (m_encoder.hasError()) {
            // a lone surrogate, which QJsonDocument writes as an escape of its own
            const QByteArray written
                = QJsonDocument(QJsonArray {text}).toJson(QJsonDocument::Compact);
            // past the '[' and the quote written already, up to the ']'
            m_out.append(written.constData() + 2, written.size() - 3);
            return;
        }
        m_out.advanceTo(end);
        if (JsonCursor::anyNeedsEscape(start, end))
            escape(from);
        m_out.append('"');
    }

    // Rewrites the text from `from` to the end with the escapes QJsonDocument writes.
    void escape(qsizetype from)
    {
        static constexpr char Hex[] = "0123456789abcdef";
        m_scratch.resize(m_out.size() - from);
        std::memcpy(m_scratch.data(), m_out.at(from), size_t(m_scratch.size()));
        m_out.ensure(m_scratch.size() * EscapeGrowth);
        char *out = m_out.at(from);
        for (const char c : std::as_const(m_scratch)) {
            const auto byte = static_cast<unsigned char>(c);
            if (!JsonEscapes::NeedsEscape[byte]) {
                *out++ = c;
                continue;
            }
            *out++ = '\\';
            switch (byte) {
            case '"':
                *out++ = '"';
                break;
            case '\\':
                *out++ = '\\';
                break;
            case '\b':
                *out++ = 'b';
                break;
            case '\f':
                *out++ = 'f';
                break;
            case '\n':
                *out++ = 'n';
                break;
            case '\r':
                *out++ = 'r';
                break;
            case '\t':
                *out++ = 't';
                break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = Hex[byte >> 4];
                *out++ = Hex[byte & 0xf];
                break;
            }
        }
        m_out.advanceTo(out);
    }

    Output m_out;
    QStringEncoder m_encoder {QStringConverter::Utf8, QStringConverter::Flag::Stateless};
    QByteArray m_scratch; // the text being escaped
};

} // namespace

QByteArray write(const QList<HistoryEntry> &entries)
{
    qsizetype expected = 2;
    for (const HistoryEntry &entry : entries)
        expected += EntryOverhead + entry.answer.size() + entry.question.size();
    Writer writer(expected);
    writer.entries(entries);
    return writer.take();
}

bool write(const QList<HistoryEntry> &entries, Sink sink)
{
    // a chunk and the entry that fills it
    Writer writer(Chunk * 2);
    return writer.entries(entries, sink);
}

} // namespace HistoryFileWriter
