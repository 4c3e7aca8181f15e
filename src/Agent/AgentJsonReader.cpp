/*
 * Reads typed fields out of a flat list of records, filled either from a JSON object or from
 * records given directly. Each typed read looks its key up through present(), checks the stored
 * type and reports trouble through fail(), which keeps only the first message. Required reads
 * treat a missing or null field as an error, while optional ones return no value for it; a wrong
 * type is an error in both. Failed reads return defaults, so a caller must check for an error
 * after its last read and before using the results.
 */
#include "AgentJsonReader.h"

#include "Platform/JsonCoding.h"

#include <QJsonArray>
#include <array>
#include <cmath>
#include <cstring>

namespace {
// 32 hexadecimal digits and 4 hyphens.
constexpr qsizetype UuidTextLength = 36;
} // namespace

namespace {

using Type = JsonRecords::Value::Type;

// Copies one JSON value into the record form, calling itself for the elements of an array.
JsonRecords::Value fromJsonValue(const QJsonValue &json)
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
        // toInteger() returns its argument when the number is not a whole one that fits. Asking
        // with two different defaults exposes that: 2.5 gives 0 and 1, so it is a Double, while a
        // real 0 gives 0 both times and is an Integer.
        value.type = value.integer == json.toInteger(1) ? Type::Integer : Type::Double;
        break;
    case QJsonValue::String:
        value.type = Type::String;
        value.string = json.toString();
        break;
    case QJsonValue::Array: {
        value.type = Type::Array;
        const QJsonArray array = json.toArray();
        for (const QJsonValue &element : array)
            value.array.append(fromJsonValue(element));
        break;
    }
    // Only the type is kept, not the members: a nested object counts as present, but the typed
    // reads below reject it.
    case QJsonValue::Object:
        value.type = Type::Object;
        break;
    }
    return value;
}

} // namespace

// QJsonObject iterates in key order, so the fields end up sorted, which suits the search in
// present().
AgentJsonReader::AgentJsonReader(const QJsonObject &object)
{
    m_fields.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        m_fields.append({it.key(), fromJsonValue(it.value())});
}

// The records are taken as they are, so an Integer value must have its number member filled as
// well for number() to work.
AgentJsonReader::AgentJsonReader(const JsonRecords::Record &fields)
    : m_fields(fields)
{
}

std::optional<QUuid> AgentJsonReader::parseUuid(const QString &text)
{
    // "8-4-4-4-12" hexadecimal digits in either case, read here: the store holds thousands
    if (text.size() != UuidTextLength)
        return std::nullopt;
    // Two digits fill one byte, high half first: for "4f" the byte becomes 0x04, then 0x04 << 4 |
    // 0x0f = 0x4f. The 32 digits fill the 16 bytes exactly.
    std::array<quint8, 16> bytes {};
    int nibble = 0;
    for (qsizetype i = 0; i < UuidTextLength; ++i) {
        const char16_t c = text.at(i).unicode();
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return std::nullopt;
            continue;
        }
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        // Also catches a hyphen outside its four positions, since it is no digit.
        if (digit < 0)
            return std::nullopt;
        bytes[size_t(nibble / 2)] = quint8(bytes[size_t(nibble / 2)] << 4 | digit);
        ++nibble;
    }
    // RFC 4122 order is the order of the digits in the text, so no bytes need swapping.
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// Finds a field by exact key and returns a pointer into m_fields, or null when the key is missing
// or its value is null. The search wraps round: with 4 fields and m_next at 3 it tries 3, 0, 1, 2.
// Reads in another order, or of the same key twice, therefore still succeed and only take more
// steps.
const JsonRecords::Value *AgentJsonReader::present(const QString &key) const
{
    // Records read their keys in the order they are stored (sorted), so the search starts
    // after the last key found.
    const qsizetype count = m_fields.size();
    for (qsizetype step = 0; step < count; ++step) {
        const qsizetype index = (m_next + step) % count;
        const JsonRecords::Field &field = m_fields.at(index);
        if (field.key.size() != key.size()
            || std::memcmp(field.key.constData(), key.constData(),
                           size_t(key.size()) * sizeof(QChar))
                != 0)
            continue;
        // May equal the count after the last field; the modulo above brings it back to 0. A key
        // that is not found leaves the position alone.
        m_next = index + 1;
        return field.value.type == Type::Null ? nullptr : &field.value;
    }
    return nullptr;
}

void AgentJsonReader::fail(const QString &key, const QString &what)
{
    // Later failures are dropped, so the message names the first field that went wrong, such as
    // "subject is missing".
    if (m_error.isEmpty())
        m_error = key + QLatin1Char(' ') + what;
}

// No value can mean an absent field or a wrong type; only the latter records an error.
std::optional<QString> AgentJsonReader::optionalString(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (value->type != Type::String) {
        fail(key, QStringLiteral("is not text"));
        return std::nullopt;
    }
    return value->string;
}

// Adds the missing-field error to optionalString(), which looks the key up again and reports a
// wrong type itself. The other required reads that wrap an optional one follow the same pattern.
QString AgentJsonReader::string(const QString &key)
{
    if (!present(key)) {
        fail(key, QStringLiteral("is missing"));
        return {};
    }
    return optionalString(key).value_or(QString());
}

std::optional<QDateTime> AgentJsonReader::optionalDate(const QString &key)
{
    const std::optional<QString> text = optionalString(key);
    if (!text)
        return std::nullopt;
    const std::optional<QDateTime> date = JsonCoding::parseIso8601(*text);
    // Text that does not parse is an error even for an optional date; only absence is accepted.
    if (!date)
        fail(key, QStringLiteral("is not an ISO-8601 date: \"%1\"").arg(*text));
    return date;
}

QDateTime AgentJsonReader::date(const QString &key)
{
    if (!present(key)) {
        fail(key, QStringLiteral("is missing"));
        return {};
    }
    return optionalDate(key).value_or(QDateTime());
}

QUuid AgentJsonReader::uuid(const QString &key)
{
    if (!present(key)) {
        fail(key, QStringLiteral("is missing"));
        return {};
    }
    // Empty here means the field was not text, and optionalString() has already recorded that.
    const std::optional<QString> text = optionalString(key);
    if (!text)
        return {};
    const std::optional<QUuid> uuid = parseUuid(*text);
    if (!uuid)
        fail(key, QStringLiteral("is not a UUID: \"%1\"").arg(*text));
    return uuid.value_or(QUuid());
}

std::optional<bool> AgentJsonReader::optionalBoolean(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (value->type != Type::Bool) {
        fail(key, QStringLiteral("is not a Boolean"));
        return std::nullopt;
    }
    return value->boolean;
}

bool AgentJsonReader::boolean(const QString &key)
{
    if (!present(key)) {
        fail(key, QStringLiteral("is missing"));
        return false;
    }
    return optionalBoolean(key).value_or(false);
}

namespace {
// Shared by the single and the list reads, so both accept the same numbers: 3.0 held as a Double
// gives 3, while 2.5 gives nothing.
std::optional<qint64> wholeNumber(const JsonRecords::Value &value)
{
    if (value.type == Type::Integer)
        return value.integer;
    if (value.type != Type::Double)
        return std::nullopt;
    // a number with a fraction or an exponent counts when it is whole and fits in 64 bits
    constexpr double Limit = 9223372036854775808.0; // 2^63
    const double d = value.number;
    // The lower bound is included and the upper one is not, because -2^63 fits in qint64 and 2^63
    // does not. Writing the range test as a negation also rejects NaN, and it must come before the
    // cast, which is undefined for values out of range.
    if (!(d >= -Limit && d < Limit) || d != std::trunc(d))
        return std::nullopt;
    return qint64(d);
}
} // namespace

std::optional<qint64> AgentJsonReader::optionalInteger(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    const std::optional<qint64> number = wholeNumber(*value);
    if (!number)
        fail(key, QStringLiteral("is not a whole number"));
    return number;
}

// A result of 0 may be a real zero or a failure; only the recorded error tells them apart.
qint64 AgentJsonReader::integer(const QString &key)
{
    if (!present(key)) {
        fail(key, QStringLiteral("is missing"));
        return 0;
    }
    return optionalInteger(key).value_or(0);
}

double AgentJsonReader::number(const QString &key)
{
    const auto value = present(key);
    if (!value) {
        fail(key, QStringLiteral("is missing"));
        return 0;
    }
    // Either numeric type will do, but infinities and NaN are refused.
    if ((value->type != Type::Integer && value->type != Type::Double)
        || !std::isfinite(value->number)) {
        fail(key, QStringLiteral("is not a number"));
        return 0;
    }
    return value->number;
}

// All or nothing: [1, 2.5, 3] records an error and returns an empty list, not the 1 read before
// it. An empty array also returns an empty list, but without an error.
QList<qint64> AgentJsonReader::integerList(const QString &key)
{
    const auto value = present(key);
    if (!value) {
        fail(key, QStringLiteral("is missing"));
        return {};
    }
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
