#include "HistoryFileWriter.h"

#include "Platform/Files/JsonCoding.h"
#include "Platform/Files/JsonCursor.h"
#include "Platform/Files/JsonEscapes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace HistoryFileWriter {
namespace {

// Whole numbers up to here are written as integers, as QJsonDocument writes them.
constexpr double LargestExactInteger = 9007199254740992.0; // 2^53
// A written escape is at most six bytes ("\u001f") for each byte of the text.
constexpr qsizetype EscapeGrowth = 6;
// About what an entry takes without its text, to reserve the file's room once.
constexpr qsizetype EntryOverhead = 200;
// The characters of a text encoded at once: at most three bytes each, six once escaped.
constexpr qsizetype TextSlice = 8 * 1024;
// Dates closer to the reference date than this, in milliseconds, are written from their
// milliseconds (about 3,000 years): there no shorter number stands for the same double.
constexpr qint64 DateDigitsRangeMs = 100'000'000'000'000;

// Copies the leading characters of `text` that are ASCII and need no escape to `out`, one byte
// each, and returns how many: most of what the history holds, written without the encoder.
qsizetype copyPlainAscii(const char16_t *text, qsizetype count, char *out)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi16(0x20);
    const __m128i printable = _mm_set1_epi16(0x7f - 0x20);
    const __m128i quote = _mm_set1_epi16('"');
    const __m128i backslash = _mm_set1_epi16('\\');
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= count; i += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        // below a space or above DEL: past the printable range once a space is taken off
        const __m128i outside = _mm_subs_epu16(_mm_sub_epi16(chars, space), printable);
        const __m128i plain = _mm_andnot_si128(
            _mm_or_si128(_mm_cmpeq_epi16(chars, quote), _mm_cmpeq_epi16(chars, backslash)),
            _mm_cmpeq_epi16(outside, zero));
        if (_mm_movemask_epi8(plain) != 0xffff)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(chars, chars));
    }
#endif
    for (; i < count; ++i) {
        const char16_t c = text[i];
        if (c >= 0x80 || JsonEscapes::NeedsEscape[c])
            break;
        out[i] = char(c);
    }
    return i;
}

constexpr qsizetype IntegerRoom = 20;
// The longest a date is written: a number in its shortest form.
constexpr qsizetype DateRoom = 32;

char *writeInteger(qint64 value, char *out)
{
    return std::to_chars(out, out + IntegerRoom, value).ptr;
}

char *writeNumber(double value, char *out)
{
    if (!std::isfinite(value)) {
        std::memcpy(out, "null", 4);
        return out + 4;
    }
    if (value == std::trunc(value) && std::fabs(value) <= LargestExactInteger)
        return writeInteger(qint64(value), out);
    const QByteArray digits = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    std::memcpy(out, digits.constData(), size_t(digits.size()));
    return out + digits.size();
}

// As writeNumber() writes the date's seconds since the reference date, without formatting a
// double where the milliseconds give the same digits: to the millisecond, a date's shortest
// number is its seconds and the milliseconds after the point, less trailing zeros, whenever
// those digits read back as the very double stored.
char *writeDate(const QDateTime &date, char *out)
{
    const double seconds = JsonCoding::toReferenceSeconds(date);
    const qint64 ms = date.toMSecsSinceEpoch() - JsonCoding::ReferenceDateOffsetSeconds * 1000;
    if (ms % 1000 == 0 || ms <= -DateDigitsRangeMs || ms >= DateDigitsRangeMs
        || double(ms) / 1000.0 != seconds)
        return writeNumber(seconds, out);
    const qint64 magnitude = ms < 0 ? -ms : ms;
    if (ms < 0)
        *out++ = '-';
    out = writeInteger(magnitude / 1000, out);
    const int fraction = int(magnitude % 1000);
    const char digits[] = {'.', char('0' + fraction / 100), char('0' + fraction / 10 % 10),
                           char('0' + fraction % 10)};
    qsizetype count = 4;
    while (digits[count - 1] == '0')
        --count;
    std::memcpy(out, digits, size_t(count));
    return out + count;
}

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
    // With a sink, what is made goes to it whenever a chunk is full; without, it is kept whole.
    Writer(qsizetype expected, std::optional<Sink> sink)
        : m_out(expected)
        , m_sink(sink)
    {
    }

    bool entries(const QList<HistoryEntry> &entries, QList<Span> *spans = nullptr,
                 const Reuse *reuse = nullptr)
    {
        if (spans)
            spans->resize(entries.size());
        m_out.append('[');
        for (qsizetype i = 0; i < entries.size() && !m_failed;) {
            if (i > 0)
                m_out.append(',');
            const qint64 start = position();
            if (reuse && reuse->previous.at(i).length > 0) {
                i = copied(*reuse, i, start, spans);
                continue;
            }
            entry(entries.at(i));
            if (spans)
                (*spans)[i] = {start, position() - start};
            ++i;
        }
        m_out.append(']');
        if (m_sink && !m_failed)
            flush();
        return !m_failed;
    }

    QByteArray take() { return m_out.take(); }

private:
    // Bytes made so far: those handed on and those waiting in the buffer.
    qint64 position() const { return m_handedOn + m_out.size(); }

    void flush()
    {
        if (!(*m_sink)(QByteArrayView(m_out.at(0), m_out.size())))
            m_failed = true;
        m_handedOn += m_out.size();
        m_out.advanceTo(m_out.at(0));
    }

    // Copies the entries from `first` on that lie one after another in the previous file, at
    // `start` in this one, and returns the index after them.
    qsizetype copied(const Reuse &reuse, qsizetype first, qint64 start, QList<Span> *spans)
    {
        const QList<Span> &previous = reuse.previous;
        const qint64 from = previous.at(first).offset;
        qint64 to = from + previous.at(first).length;
        qsizetype next = first + 1;
        // one byte between two entries there is the comma between them
        for (; next < previous.size() && previous.at(next).length > 0
             && previous.at(next).offset == to + 1;
             ++next)
            to = previous.at(next).offset + previous.at(next).length;
        flush();
        if (m_failed)
            return next;
        if (!reuse.copy({from, to - from}))
            m_failed = true;
        m_handedOn += to - from;
        if (spans) {
            for (qsizetype i = first; i < next; ++i)
                (*spans)[i] = {start + previous.at(i).offset - from, previous.at(i).length};
        }
        return next;
    }

    // Hands a full chunk to the sink: between entries, and between the slices of a long text.
    void flushIfFull()
    {
        if (m_sink && !m_failed && m_out.size() >= Chunk)
            flush();
    }

    // The members of HistoryEntry::toJson(), in the sorted order QJsonObject keeps them.
    void entry(const HistoryEntry &entry)
    {
        m_out.append("{\"answer\":");
        text(entry.answer);
        m_out.append(",\"date\":");
        date(entry.date);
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
            object(*entry.widget);
        }
        m_out.append('}');
        flushIfFull();
    }

    // A card's JSON as QJsonDocument writes it in compact form: members in the object's order,
    // numbers stored as integers written whole, other numbers shortest, non-finite ones and
    // undefined values as null.
    void object(const QJsonObject &object)
    {
        m_out.append('{');
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (it != object.constBegin())
                m_out.append(',');
            text(it.key());
            m_out.append(':');
            value(it.value());
        }
        m_out.append('}');
    }

    void array(const QJsonArray &array)
    {
        m_out.append('[');
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0)
                m_out.append(',');
            value(array.at(i));
        }
        m_out.append(']');
    }

    void value(const QJsonValue &value)
    {
        switch (value.type()) {
        case QJsonValue::Bool:
            if (value.toBool())
                m_out.append("true");
            else
                m_out.append("false");
            break;
        case QJsonValue::Double:
            // stored as an integer (a whole number within 2^53 when it was made from a double)
            if (value.toVariant().typeId() == QMetaType::LongLong) {
                integer(value.toInteger());
            } else if (const double number = value.toDouble(); std::isfinite(number)) {
                m_out.append(QByteArray::number(number, 'g', QLocale::FloatingPointShortest));
            } else {
                m_out.append("null");
            }
            break;
        case QJsonValue::String:
            text(value.toString());
            break;
        case QJsonValue::Array:
            array(value.toArray());
            break;
        case QJsonValue::Object:
            object(value.toObject());
            break;
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            m_out.append("null");
            break;
        }
    }

    void integer(qint64 value) { m_out.advanceTo(writeInteger(value, m_out.ensure(IntegerRoom))); }

    void date(const QDateTime &date) { m_out.advanceTo(writeDate(date, m_out.ensure(DateRoom))); }

    // In upper case, as the file has always had them.
    void uuid(const QUuid &id)
    {
        static constexpr char Hex[] = "0123456789ABCDEF";
        char *out = m_out.ensure(38);
        const auto digits = [&out](quint64 value, int count) {
            for (int shift = 4 * (count - 1); shift >= 0; shift -= 4)
                *out++ = Hex[(value >> shift) & 0xf];
        };
        *out++ = '"';
        digits(id.data1, 8);
        *out++ = '-';
        digits(id.data2, 4);
        *out++ = '-';
        digits(id.data3, 4);
        *out++ = '-';
        digits(id.data4[0], 2);
        digits(id.data4[1], 2);
        *out++ = '-';
        for (int i = 2; i < 8; ++i)
            digits(id.data4[i], 2);
        *out++ = '"';
        m_out.advanceTo(out);
    }

    // A long text (an answer of megabytes) goes in slices, each encoded and escaped on its own,
    // so that what is held at once stays near a chunk whatever the text's length.
    void text(QStringView text)
    {
        m_out.append('"');
        for (qsizetype at = 0; at < text.size();) {
            qsizetype count = std::min(TextSlice, text.size() - at);
            // a surrogate pair stays in one slice
            if (at + count < text.size() && text.at(at + count - 1).isHighSurrogate())
                --count;
            textSlice(text.sliced(at, count));
            at += count;
            flushIfFull();
        }
        m_out.append('"');
    }

    void textSlice(QStringView slice)
    {
        const qsizetype plain
            = copyPlainAscii(slice.utf16(), slice.size(), m_out.ensure(slice.size()));
        m_out.advanceTo(m_out.at(m_out.size() + plain));
        if (plain == slice.size())
            return;
        slice = slice.sliced(plain);
        const qsizetype from = m_out.size();
        char *start = m_out.ensure(m_encoder.requiredSpace(slice.size()));
        m_encoder.resetState();
        char *end = m_encoder.appendToBuffer(start, slice);
        if (m_encoder.hasError()) {
            // a lone surrogate, which QJsonDocument writes as an escape of its own
            const QByteArray written
                = QJsonDocument(QJsonArray {slice.toString()}).toJson(QJsonDocument::Compact);
            // between the opening '["' and the closing '"]'
            m_out.append(written.constData() + 2, written.size() - 4);
            return;
        }
        m_out.advanceTo(end);
        if (JsonCursor::anyNeedsEscape(start, end))
            escape(from);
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
    std::optional<Sink> m_sink;
    qint64 m_handedOn = 0; // to the sink, or copied
    bool m_failed = false; // the sink took a piece badly: the rest is not made
    QStringEncoder m_encoder {QStringConverter::Utf8, QStringConverter::Flag::Stateless};
    QByteArray m_scratch; // the slice being escaped
};

} // namespace

QByteArray write(const QList<HistoryEntry> &entries)
{
    qsizetype expected = 2;
    for (const HistoryEntry &entry : entries)
        expected += EntryOverhead + entry.answer.size() + entry.question.size();
    Writer writer(expected, std::nullopt);
    writer.entries(entries);
    return writer.take();
}

bool write(const QList<HistoryEntry> &entries, Sink sink)
{
    // a chunk and the slice of text that fills it
    Writer writer(Chunk * 2, sink);
    return writer.entries(entries);
}

bool isDateAsWritten(const QDateTime &date, QByteArrayView text)
{
    char digits[DateRoom];
    return text == QByteArrayView(digits, writeDate(date, digits) - digits);
}

bool write(const QList<HistoryEntry> &entries, Sink sink, QList<Span> &written,
           std::optional<Reuse> reuse)
{
    Writer writer(Chunk * 2, sink);
    const bool fits = reuse && reuse->previous.size() == entries.size();
    return writer.entries(entries, &written, fits ? &*reuse : nullptr);
}

} // namespace HistoryFileWriter
