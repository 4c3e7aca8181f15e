/*
 * Converts dates, UUIDs and JSON values to and from the forms the stored records use. Writing goes
 * through one recursive writer that appends to a single byte array, and pretty and compact differ
 * only in a flag that turns line breaks and indentation on. Reading goes through Qt's parser,
 * after which the top-level type is checked. Values that do not fit come back as an empty
 * optional, so a caller can tell a bad field from a real zero, false or empty text. The functions
 * keep no state between calls.
 */
#include "JsonCoding.h"

#include "NumberFormat.h"

#include <QJsonDocument>
#include <QTimeZone>
#include <cmath>

namespace JsonCoding {

// Works from whole milliseconds, so 2001-01-01T00:00:01.500Z, which is 978307201500 ms after 1970,
// gives 1.5. Dates before 2001 come out negative.
double toReferenceSeconds(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0 - double(ReferenceDateOffsetSeconds);
}

QDateTime fromReferenceSeconds(double seconds)
{
    // Rounds to the nearest millisecond because a decimal fraction is rarely exact in a double,
    // and the cast below would otherwise cut a value just under a whole millisecond down by one.
    // The cast needs a finite number within qint64, which referenceDate checks before it calls
    // here.
    const double ms = std::round((seconds + double(ReferenceDateOffsetSeconds)) * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
}

std::optional<QDateTime> referenceDate(const QJsonValue &value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    const double seconds = value.toDouble();
    // keep well inside what QDateTime represents (± ~292 million years in ms)
    if (std::fabs(seconds) > 1.0e14)
        return std::nullopt;
    return fromReferenceSeconds(seconds);
}

QString iso8601(const QDateTime &date)
{
    const QDateTime utc = date.toUTC();
    // Rebuilding the date from whole seconds drops the milliseconds, and giving Qt::UTC keeps the
    // literal Z in the format true for a date that came in with another zone.
    const QDateTime whole = QDateTime::fromSecsSinceEpoch(utc.toSecsSinceEpoch(), Qt::UTC);
    return whole.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> parseIso8601(const QString &text)
{
    // Twenty characters is the length of "2026-12-14T08:00:00Z", the shortest form accepted. The
    // check also has to come before back() and at(10), which need a text that long.
    if (text.size() < 20 || text.size() > 40)
        return std::nullopt;
    // Qt::ISODateWithMs takes "Z", "+hh:mm" and fractions; reject date-only and local forms.
    const QChar last = text.back();
    // The sign of an offset such as "+02:00" stands six characters from the end. An offset without
    // the colon, "+0200", has its sign one place later and is refused.
    const bool hasZone = last == QLatin1Char('Z') || last == QLatin1Char('z')
        || text.right(6).startsWith(QLatin1Char('+')) || text.right(6).startsWith(QLatin1Char('-'));
    if (!hasZone || text.at(10) != QLatin1Char('T'))
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

QString uuidString(const QUuid &uuid)
{
    // QUuid writes its hex digits in lower case, so the upper case of the stored form is made
    // here.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QString newUuidString()
{
    return uuidString(QUuid::createUuid());
}

std::optional<QUuid> parseUuid(const QString &text)
{
    const QUuid uuid = QUuid::fromString(text.trimmed());
    // QUuid::fromString answers malformed text with the nil UUID, so this one test covers both bad
    // text and a nil UUID that was spelled out.
    if (uuid.isNull())
        return std::nullopt;
    return uuid;
}

namespace {

void writeString(QByteArray &out, const QString &text)
{
    // The escaping QJsonDocument uses: quotes, backslashes and control characters; everything
    // else goes out as UTF-8.
    static constexpr char Hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    // Room for the text and its two quotes; escapes can still make the array grow.
    out.reserve(out.size() + utf8.size() + 2);
    out.append('"');
    for (const char c : utf8) {
        // Bytes of multi-byte UTF-8 characters are 0x80 and up and would be negative in a signed
        // char. Compared unsigned, they stay clear of the control character test below and are
        // copied as they are.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out.append("\\\""); continue;
        case '\\': out.append("\\\\"); continue;
        case '\b': out.append("\\b"); continue;
        case '\f': out.append("\\f"); continue;
        case '\n': out.append("\\n"); continue;
        case '\r': out.append("\\r"); continue;
        case '\t': out.append("\\t"); continue;
        default: break;
        }
        if (byte < 0x20) {
            out.append("\\u00");
            out.append(Hex[byte >> 4]);
            out.append(Hex[byte & 0xf]);
            continue;
        }
        out.append(c);
    }
    out.append('"');
}

void writeNumber(QByteArray &out, double value)
{
    // JSON has no spelling for infinity or NaN, so null stands in and the document stays
    // parseable.
    if (!std::isfinite(value)) {
        out.append("null");
        return;
    }
    // Below 2^53 a double holds every whole number exactly, so 3.0 can be written with no
    // decimals. Larger values and fractions take the shortest form instead.
    if (value == std::trunc(value) && std::fabs(value) < 9.007199254740992e15) {
        out.append(NumberFormat::fixed(value, 0).toLatin1());
        return;
    }
    out.append(NumberFormat::shortest(value).toLatin1());
}

// The depth is the nesting level of the value itself: its children are indented one level deeper,
// and its closing bracket returns to its own level. The opening bracket stays on the line of the
// key. Empty containers are written as [] or {} with no line break inside.
void writeValue(QByteArray &out, const QJsonValue &value, int depth, bool indented)
{
    const auto newline = [&](int level) {
        if (!indented)
            return;
        out.append('\n');
        out.append(QByteArray(level * 2, ' '));
    };
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out.append("null");
        break;
    case QJsonValue::Bool:
        out.append(value.toBool() ? "true" : "false");
        break;
    case QJsonValue::Double:
        writeNumber(out, value.toDouble());
        break;
    case QJsonValue::String:
        writeString(out, value.toString());
        break;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        if (array.isEmpty()) {
            out.append("[]");
            break;
        }
        out.append('[');
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0)
                out.append(',');
            newline(depth + 1);
            writeValue(out, array.at(i), depth + 1, indented);
        }
        newline(depth);
        out.append(']');
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (object.isEmpty()) {
            out.append("{}");
            break;
        }
        out.append('{');
        bool first = true;
        // QJsonObject iterates its keys in sorted order
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!first)
                out.append(',');
            first = false;
            newline(depth + 1);
            writeString(out, it.key());
            out.append(indented ? " : " : ":");
            writeValue(out, it.value(), depth + 1, indented);
        }
        newline(depth);
        out.append('}');
        break;
    }
    }
}

// Bytes as a JSON document, or nothing with the parser's message and the offset it stopped at.
std::optional<QJsonDocument> parseDocument(const QByteArray &bytes, QString *error)
{
    QJsonParseError parseError;
    QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // On success the error text is left untouched, so a caller should look at it only when the
    // result is empty.
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = parseError.errorString() + QStringLiteral(" at offset ")
                + QString::number(parseError.offset);
        return std::nullopt;
    }
    return document;
}

} // namespace

QByteArray pretty(const QJsonValue &value)
{
    QByteArray out;
    writeValue(out, value, 0, true);
    return out;
}

QByteArray pretty(const QJsonObject &object)
{
    return pretty(QJsonValue(object));
}

QByteArray pretty(const QJsonArray &array)
{
    return pretty(QJsonValue(array));
}

QByteArray compact(const QJsonValue &value)
{
    QByteArray out;
    writeValue(out, value, 0, false);
    return out;
}

std::optional<QJsonObject> parseObject(const QByteArray &bytes, QString *error)
{
    const std::optional<QJsonDocument> document = parseDocument(bytes, error);
    if (!document)
        return std::nullopt;
    // The bytes can be valid JSON and still have an array at the top; that case gets its own
    // message, without an offset.
    if (!document->isObject()) {
        if (error)
            *error = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    return document->object();
}

std::optional<QJsonArray> parseArray(const QByteArray &bytes, QString *error)
{
    const std::optional<QJsonDocument> document = parseDocument(bytes, error);
    if (!document)
        return std::nullopt;
    if (!document->isArray()) {
        if (error)
            *error = QStringLiteral("not a JSON array");
        return std::nullopt;
    }
    return document->array();
}

std::optional<QString> optString(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // A missing key reads as Undefined, so it fails this test just as null or a number does. An
    // empty string is a string and is returned as present.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<double> optDouble(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<qint64> optInteger(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // Takes whole numbers up to 2^53 in size, which also keeps the cast within qint64: 3.0 gives
    // 3, while 3.5 gives nothing rather than being rounded.
    if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.007199254740992e15)
        return std::nullopt;
    return qint64(d);
}

std::optional<bool> optBool(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

} // namespace JsonCoding
