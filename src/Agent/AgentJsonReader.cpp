#include "AgentJsonReader.h"

#include "Platform/JsonCoding.h"

#include <QJsonArray>
#include <cmath>

namespace {
constexpr qsizetype UuidTextLength = 36;
} // namespace

AgentJsonReader::AgentJsonReader(const QJsonObject &object)
    : m_object(object)
{
}

std::optional<QUuid> AgentJsonReader::parseUuid(const QString &text)
{
    if (text.size() != UuidTextLength)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(text);
    // fromString answers the nil UUID for malformed text, so the nil UUID must be spelled out
    if (uuid.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return uuid;
}

std::optional<QJsonValue> AgentJsonReader::present(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

void AgentJsonReader::fail(const QString &key, const QString &what)
{
    if (m_error.isEmpty())
        m_error = key + QLatin1Char(' ') + what;
}

std::optional<QString> AgentJsonReader::optionalString(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isString()) {
        fail(key, QStringLiteral("is not text"));
        return std::nullopt;
    }
    return value->toString();
}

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
    if (!value->isBool()) {
        fail(key, QStringLiteral("is not a Boolean"));
        return std::nullopt;
    }
    return value->toBool();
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
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger() answers its fallback for anything that is not a whole number within 64 bits;
    // two different fallbacks tell that case apart from a stored 0 or 1.
    const qint64 first = value.toInteger(0);
    if (first != value.toInteger(1))
        return std::nullopt;
    return first;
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
    if (!value->isDouble() || !std::isfinite(value->toDouble())) {
        fail(key, QStringLiteral("is not a number"));
        return 0;
    }
    return value->toDouble();
}

QList<qint64> AgentJsonReader::integerList(const QString &key)
{
    const auto value = present(key);
    if (!value) {
        fail(key, QStringLiteral("is missing"));
        return {};
    }
    if (!value->isArray()) {
        fail(key, QStringLiteral("is not a list"));
        return {};
    }
    QList<qint64> out;
    const QJsonArray array = value->toArray();
    out.reserve(array.size());
    for (const QJsonValue &element : array) {
        const std::optional<qint64> number = wholeNumber(element);
        if (!number) {
            fail(key, QStringLiteral("holds a value that is not a whole number"));
            return {};
        }
        out.append(*number);
    }
    return out;
}
