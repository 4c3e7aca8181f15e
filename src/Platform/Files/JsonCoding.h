#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

// The JSON forms the stored records share.
//  - History and widget caches keep dates as seconds since 2001-01-01T00:00:00Z (a JSON number).
//  - Agent and bridge files keep dates as ISO-8601 UTC text without fractions ("…T08:00:00Z").
//  - Identifiers are UUIDs written in upper case without braces and read in any case.
//  - Optional fields that are absent are left out rather than written as null.
namespace JsonCoding {

// Seconds between 1970-01-01 and 2001-01-01 (UTC).
constexpr qint64 ReferenceDateOffsetSeconds = 978307200;

double toReferenceSeconds(const QDateTime &date);
QDateTime fromReferenceSeconds(double seconds);
// Reads a reference-date number; a value that is not a finite number gives nothing.
std::optional<QDateTime> referenceDate(const QJsonValue &value);

// "2026-12-14T08:00:00Z": UTC, whole seconds (fractions are dropped).
QString iso8601(const QDateTime &date);
// Accepts "Z" or a numeric offset, with or without fractional seconds.
std::optional<QDateTime> parseIso8601(const QString &text);
std::optional<QDateTime> parseIso8601(QByteArrayView utf8);

QString uuidString(const QUuid &uuid);
QString newUuidString();
// Any case, with or without braces; an invalid or nil text gives nothing.
std::optional<QUuid> parseUuid(const QString &text);

// Pretty-printed with sorted keys and two-space indentation, ending without a newline. Numbers
// are written in their shortest round-trip form, whole numbers without a fraction.
QByteArray pretty(const QJsonValue &value);
QByteArray pretty(const QJsonObject &object);
QByteArray pretty(const QJsonArray &array);
QByteArray compact(const QJsonValue &value);

// A growing byte buffer for the writers below: appends without the checks of QByteArray.
class ByteBuffer
{
public:
    void reserve(qsizetype size)
    {
        if (size > m_bytes.size())
            grow(size - m_size);
    }
    void append(char c)
    {
        if (m_size == m_bytes.size())
            grow(1);
        m_data[m_size++] = c;
    }
    void append(const char *data, qsizetype size)
    {
        if (m_size + size > m_bytes.size())
            grow(size);
        std::memcpy(m_data + m_size, data, size_t(size));
        m_size += size;
    }
    template<qsizetype N> void append(const char (&text)[N]) { append(text, N - 1); }
    void fill(char c, qsizetype count)
    {
        if (m_size + count > m_bytes.size())
            grow(count);
        std::memset(m_data + m_size, c, size_t(count));
        m_size += count;
    }
    qsizetype size() const { return m_size; }
    QByteArrayView view() const { return QByteArrayView(m_data, m_size); }
    // Empties the buffer and keeps its room.
    void clear() { m_size = 0; }
    QByteArray take()
    {
        m_bytes.truncate(m_size);
        m_size = 0;
        m_data = nullptr;
        return std::exchange(m_bytes, {});
    }

private:
    void grow(qsizetype more);

    QByteArray m_bytes;
    char *m_data = nullptr;
    qsizetype m_size = 0;
};

// Writes the pretty form of pretty() straight from typed fields, for records written by the
// thousand: the caller gives each object's keys in sorted order (byte order of their UTF-8).
class PrettyWriter
{
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The next member's key, inside an object.
    void key(QLatin1StringView key);
    void value(const QString &text);
    void value(QLatin1StringView text);
    void value(QStringView text);
    // The forms of iso8601() and uuidString(), without making the text first.
    void date(const QDateTime &date);
    void uuid(const QUuid &uuid);
    void value(bool flag);
    // Whole numbers are written exactly, also beyond 2^53.
    void value(qint64 number);
    void value(double number);
    void nullValue();

    void reserve(qsizetype size) { m_out.reserve(size); }
    QByteArray take() { return m_out.take(); }

    // Hands what was written so far to `sink` whenever flushIfFull() finds `chunk` bytes or more
    // and at flush(), so that a large document goes out without being held whole.
    void setSink(std::function<void(QByteArrayView)> sink, qsizetype chunk = 64 * 1024)
    {
        m_sink = std::move(sink);
        m_chunk = chunk;
        m_out.reserve(chunk + chunk / 4);
    }
    // Called between values, where a cut is as good as any.
    void flushIfFull()
    {
        if (m_sink && m_out.size() >= m_chunk)
            flush();
    }
    void flush()
    {
        if (m_out.size() > 0)
            m_sink(m_out.view());
        m_out.clear();
    }

private:
    void beforeValue();
    void newline(qsizetype level);

    ByteBuffer m_out;
    std::function<void(QByteArrayView)> m_sink;
    qsizetype m_chunk = 0;
    // Per open container: nothing written in it yet.
    QList<bool> m_empty;
    bool m_afterKey = false;
};

// Strict parse: only a whole document that is an object (or array) counts.
std::optional<QJsonObject> parseObject(const QByteArray &bytes, QString *error = nullptr);
std::optional<QJsonArray> parseArray(const QByteArray &bytes, QString *error = nullptr);

// Optional-field helpers: leave the key out when there is no value.
template<typename T>
void insertIfPresent(QJsonObject &object, const QString &key, const std::optional<T> &value)
{
    if (value)
        object.insert(key, QJsonValue(*value));
}
inline void insertIfNotEmpty(QJsonObject &object, const QString &key, const QString &value)
{
    if (!value.isEmpty())
        object.insert(key, value);
}

// Typed reads that tell a missing or mistyped key from a present one.
std::optional<QString> optString(const QJsonObject &object, const QString &key);
std::optional<double> optDouble(const QJsonObject &object, const QString &key);
std::optional<qint64> optInteger(const QJsonObject &object, const QString &key);
std::optional<bool> optBool(const QJsonObject &object, const QString &key);

} // namespace JsonCoding
