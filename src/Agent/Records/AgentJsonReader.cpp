/*
 * Gives typed access to the fields of one JSON record. A QJsonObject is first turned into the same
 * field list that the other constructor receives, so the getters share one lookup. A getter finds
 * its value through present() or required(), most then pass it to a helper that checks the type,
 * and the required form replaces an absent result with a default. Only the first problem is kept,
 * so the order of the calls decides which one is reported. The lookup remembers its last position,
 * which makes reading keys in stored order cheap.
 */
#include "AgentJsonReader.h"

#include "Platform/Files/JsonCoding.h"
#include "Platform/Text/HexDigits.h"

#include <QJsonArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {
constexpr qsizetype UuidTextLength = 36;
} // namespace

namespace {

using Type = JsonRecords::Value::Type;

// Text is put into `owned` as UTF-8 and the value only shows those bytes, so `owned` has to live
// as long as the result. A nested object keeps just its type, since no getter here looks inside
// one.
JsonRecords::Value fromJsonValue(const QJsonValue &json, QList<QByteArray> &owned)
{
    JsonRecords::Value value;
    switch (json.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    case QJsonValue::Bool:
        value.type = Type::Bool;
        value.boolean = json.toBool();
        break;
    case QJsonValue::Double:
        // Set for whole numbers too, because number() reads this member for both numeric types.
        value.number = json.toDouble();
        // a whole number that fits is kept exactly, as toInteger() gives it
        value.integer = json.toInteger(0);
        // toInteger() returns its argument when the number is not a whole one that fits, so two
        // different defaults tell a real 0 from a failure. For 2.5 the calls give 0 and 1, which
        // differ, so it is a Double; for 7 both give 7.
        value.type = value.integer == json.toInteger(1) ? Type::Integer : Type::Double;
        break;
    case QJsonValue::String:
        value.type = Type::String;
        value.raw = owned.emplace_back(json.toString().toUtf8());
        break;
    case QJsonValue::Array: {
        value.type = Type::Array;
        const QJsonArray array = json.toArray();
        for (const QJsonValue &element : array)
            value.array.append(fromJsonValue(element, owned));
        break;
    }
    case QJsonValue::Object:
        value.type = Type::Object;
        break;
    }
    return value;
}

// Serves UTF-8 bytes and UTF-16 text alike. The size is tested before the hyphens, which keeps the
// indexed reads inside the text.
template<typename Char> std::optional<QUuid> uuidFromText(const Char *text, qsizetype size)
{
    // "8-4-4-4-12" hexadecimal digits in either case, read here: the store holds thousands
    if (size != UuidTextLength || text[8] != Char('-') || text[13] != Char('-')
        || text[18] != Char('-') || text[23] != Char('-'))
        return std::nullopt;
    quint8 invalid = 0; // a high nibble set: some character was no digit
    const auto digits = [&](int at, int count) {
        quint64 value = 0;
        for (int i = at; i < at + count; ++i) {
            // Going through the unsigned type turns a byte 0xD0 into 208 instead of a
            // sign-extended 0xFFD0. Code units from 256 on are looked up at index 0, so the table
            // entry for the zero character has to be marked as no digit.
            const auto c = char16_t(std::make_unsigned_t<Char>(text[i]));
            const quint8 digit = HexDigitTable[c < 256 ? c : 0];
            invalid |= digit;
            value = value << 4 | digit;
        }
        return value;
    };
    const auto data1 = uint(digits(0, 8));
    const auto data2 = ushort(digits(9, 4));
    const auto data3 = ushort(digits(14, 4));
    const auto clock = ushort(digits(19, 4));
    const quint64 node = digits(24, 12);
    // One test covers all 32 digits, because every group has been read by now.
    if (invalid & 0xF0)
        return std::nullopt;
    // The last two groups go in byte by byte, highest first: for a node of 0x0123456789AB, node >>
    // 40 gives 0x01 and the final cast gives 0xAB.
    return QUuid(data1, data2, data3, uchar(clock >> 8), uchar(clock), uchar(node >> 40),
                 uchar(node >> 32), uchar(node >> 24), uchar(node >> 16), uchar(node >> 8),
                 uchar(node));
}

// Keys are a few bytes long: compared inline.
bool sameKey(QByteArrayView a, QLatin1StringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b.data()[i])
            return false;
    }
    return true;
}

} // namespace

AgentJsonReader::AgentJsonReader(const QJsonObject &object)
    : m_fields(m_ownFields)
{
    // the views of the fields point into byte arrays that never move (QList holds their handles)
    m_ownFields.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QByteArray &key = m_owned.emplace_back(it.key().toUtf8());
        // The braces are evaluated left to right, so the key's bytes are taken before
        // fromJsonValue() can grow m_owned and leave the reference `key` dangling.
        m_ownFields.append({key, fromJsonValue(it.value(), m_owned)});
    }
}

// Only refers to the caller's record; m_ownFields and m_owned stay empty.
AgentJsonReader::AgentJsonReader(const JsonRecords::Record &fields)
    : m_fields(fields)
{
}

std::optional<QUuid> AgentJsonReader::parseUuid(const QString &text)
{
    return uuidFromText(reinterpret_cast<const char16_t *>(text.constData()), text.size());
}

std::optional<QUuid> AgentJsonReader::parseUuid(QByteArrayView text)
{
    return uuidFromText(text.data(), text.size());
}

// Searches from m_next to the end, then from the start up to m_next, so keys may be read in any
// order. With fields a, b, c, finding b sets m_next to 2: c is then hit at once, while a is found
// in the second loop. A key that is not there leaves m_next as it was.
const JsonRecords::Value *AgentJsonReader::present(QLatin1StringView key) const
{
    // Records read their keys in the order they are stored (sorted), so the search starts
    // after the last key found.
    const qsizetype count = m_fields.size();
    const JsonRecords::Field *fields = m_fields.constData();
    const auto found = [&](qsizetype index) {
        m_next = index + 1;
        return fields[index].value.type == Type::Null ? nullptr : &fields[index].value;
    };
    // After the last field was found m_next equals the count; this loop then does nothing and the
    // next one covers the whole record.
    for (qsizetype index = std::min(m_next, count); index < count; ++index) {
        if (sameKey(fields[index].key, key))
            return found(index);
    }
    for (qsizetype index = 0; index < std::min(m_next, count); ++index) {
        if (sameKey(fields[index].key, key))
            return found(index);
    }
    return nullptr;
}

void AgentJsonReader::fail(QLatin1StringView key, const QString &what)
{
    if (m_error.isEmpty())
        m_error = key + QLatin1Char(' ') + what;
}

const JsonRecords::Value *AgentJsonReader::required(QLatin1StringView key)
{
    const JsonRecords::Value *value = present(key);
    if (!value)
        fail(key, QStringLiteral("is missing"));
    return value;
}

const JsonRecords::Value *AgentJsonReader::textOf(QLatin1StringView key,
                                                  const JsonRecords::Value *value)
{
    if (value && value->type != Type::String) {
        fail(key, QStringLiteral("is not text"));
        return nullptr;
    }
    return value;
}

std::optional<QString> AgentJsonReader::stringOf(QLatin1StringView key,
                                                 const JsonRecords::Value *value)
{
    value = textOf(key, value);
    // Nothing more to report: the value was absent, which required() has recorded if it matters,
    // or textOf() has just recorded the wrong type.
    if (!value)
        return std::nullopt;
    return value->text();
}

std::optional<QString> AgentJsonReader::optionalString(QLatin1StringView key)
{
    return stringOf(key, present(key));
}

QString AgentJsonReader::string(QLatin1StringView key)
{
    return stringOf(key, required(key)).value_or(QString());
}

// Widens the bytes into `scratch` and returns a string over them without allocating. Whatever this
// way cannot take, such as text longer than 24 characters, goes to stringOf(), which also reports
// a wrong type.
std::optional<QString> AgentJsonReader::optionalString(QLatin1StringView key, ShortText &scratch)
{
    const JsonRecords::Value *value = present(key);
    const std::optional<QByteArrayView> bytes = value ? value->plainBytes() : std::nullopt;
    if (!bytes || bytes->size() > qsizetype(scratch.size()))
        return stringOf(key, value);
    for (qsizetype i = 0; i < bytes->size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes->at(i));
        // A byte from 0x80 on is part of a longer UTF-8 sequence and cannot be widened alone. The
        // part already copied does no harm, since stringOf() does not read `scratch`.
        if (byte >= 0x80)
            return stringOf(key, value);
        scratch[size_t(i)] = byte;
    }
    // fromRawData() neither copies the characters nor adds a terminating zero.
    return QString::fromRawData(reinterpret_cast<const QChar *>(scratch.data()), bytes->size());
}

std::optional<QDateTime> AgentJsonReader::dateOf(QLatin1StringView key,
                                                 const JsonRecords::Value *value)
{
    value = textOf(key, value);
    if (!value)
        return std::nullopt;
    // With plain bytes at hand the date is parsed without making a QString first; otherwise text()
    // supplies one.
    const std::optional<QByteArrayView> bytes = value->plainBytes();
    const std::optional<QDateTime> date
        = bytes ? JsonCoding::parseIso8601(*bytes) : JsonCoding::parseIso8601(value->text());
    if (!date)
        fail(key, QStringLiteral("is not an ISO-8601 date: \"%1\"").arg(value->text()));
    return date;
}

std::optional<QDateTime> AgentJsonReader::optionalDate(QLatin1StringView key)
{
    return dateOf(key, present(key));
}

QDateTime AgentJsonReader::date(QLatin1StringView key)
{
    return dateOf(key, required(key)).value_or(QDateTime());
}

QUuid AgentJsonReader::uuid(QLatin1StringView key)
{
    const JsonRecords::Value *value = textOf(key, required(key));
    if (!value)
        return {};
    const std::optional<QByteArrayView> bytes = value->plainBytes();
    const std::optional<QUuid> uuid = bytes ? parseUuid(*bytes) : parseUuid(value->text());
    if (!uuid)
        fail(key, QStringLiteral("is not a UUID: \"%1\"").arg(value->text()));
    return uuid.value_or(QUuid());
}

std::optional<bool> AgentJsonReader::booleanOf(QLatin1StringView key,
                                               const JsonRecords::Value *value)
{
    if (!value)
        return std::nullopt;
    if (value->type != Type::Bool) {
        fail(key, QStringLiteral("is not a Boolean"));
        return std::nullopt;
    }
    return value->boolean;
}

std::optional<bool> AgentJsonReader::optionalBoolean(QLatin1StringView key)
{
    return booleanOf(key, present(key));
}

bool AgentJsonReader::boolean(QLatin1StringView key)
{
    return booleanOf(key, required(key)).value_or(false);
}

namespace {
std::optional<qint64> wholeNumber(const JsonRecords::Value &value)
{
    if (value.type == Type::Integer)
        return value.integer;
    if (value.type != Type::Double)
        return std::nullopt;
    // a number with a fraction or an exponent counts when it is whole and fits in 64 bits
    constexpr double Limit = 9223372036854775808.0; // 2^63
    const double d = value.number;
    // Written as a negated range so that NaN fails as well. The lower limit is included and the
    // upper is not, because 2^63 is one more than the largest qint64 and the cast would be
    // undefined. 3.0 passes and gives 3, 2.5 is refused by trunc().
    if (!(d >= -Limit && d < Limit) || d != std::trunc(d))
        return std::nullopt;
    return qint64(d);
}
} // namespace

std::optional<qint64> AgentJsonReader::integerOf(QLatin1StringView key,
                                                 const JsonRecords::Value *value)
{
    if (!value)
        return std::nullopt;
    const std::optional<qint64> number = wholeNumber(*value);
    if (!number)
        fail(key, QStringLiteral("is not a whole number"));
    return number;
}

std::optional<qint64> AgentJsonReader::optionalInteger(QLatin1StringView key)
{
    return integerOf(key, present(key));
}

qint64 AgentJsonReader::integer(QLatin1StringView key)
{
    return integerOf(key, required(key)).value_or(0);
}

double AgentJsonReader::number(QLatin1StringView key)
{
    const JsonRecords::Value *value = required(key);
    if (!value)
        return 0;
    // A value that is not finite is refused along with the other types, so the result can be used
    // in arithmetic without a further test.
    if ((value->type != Type::Integer && value->type != Type::Double)
        || !std::isfinite(value->number)) {
        fail(key, QStringLiteral("is not a number"));
        return 0;
    }
    return value->number;
}

// All or nothing: for [5, 2.5] the result is empty, not [5], and an error is recorded. A stored
// empty list also gives an empty result but no error, so ok() tells the two apart.
QList<qint64> AgentJsonReader::integerList(QLatin1StringView key)
{
    const JsonRecords::Value *value = required(key);
    if (!value)
        return {};
    if (value->type != Type::Array) {
        fail(key, QStringLiteral("is not a list"));
        return {};
    }
    QList<qint64> out;
    out.reserve(value->array.size());
    for (const JsonRecords::Value &element : value->array) {
        const std::optional<qint64> number = wholeNumber(element);
        if (!number) {
            fail(key, QStringLiteral("holds a value that is not a whole number"));
            return {};
        }
        out.append(*number);
    }
    return out;
}
