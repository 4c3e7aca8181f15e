#include "PayloadCoding.h"

#include "Platform/JsonCoding.h"

#include <QJsonArray>
#include <cmath>

namespace PayloadCoding {

Reader::Reader(const QJsonObject &object)
    : m_object(object)
{
}

std::optional<QJsonValue> Reader::present(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

void Reader::fail(const QString &message)
{
    if (m_error.isEmpty())
        m_error = message;
}

QString Reader::string(const QString &key)
{
    const auto value = present(key);
    if (!value) {
        fail(u"missing key \"%1\""_qs.arg(key));
        return {};
    }
    if (!value->isString()) {
        fail(u"wrong type for \"%1\""_qs.arg(key));
        return {};
    }
    return value->toString();
}

double Reader::number(const QString &key)
{
    const auto value = present(key);
    if (!value) {
        fail(u"missing key \"%1\""_qs.arg(key));
        return 0;
    }
    return optionalNumber(key).value_or(0);
}

QDateTime Reader::date(const QString &key)
{
    if (!present(key)) {
        fail(u"missing key \"%1\""_qs.arg(key));
        return {};
    }
    return optionalDate(key).value_or(QDateTime());
}

std::optional<QString> Reader::optionalString(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isString()) {
        fail(u"wrong type for \"%1\""_qs.arg(key));
        return std::nullopt;
    }
    return value->toString();
}

std::optional<double> Reader::optionalNumber(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    // Infinities and NaN never enter a payload.
    if (!value->isDouble() || !std::isfinite(value->toDouble())) {
        fail(u"wrong type for \"%1\""_qs.arg(key));
        return std::nullopt;
    }
    return value->toDouble();
}

std::optional<QUrl> Reader::optionalUrl(const QString &key)
{
    const auto text = optionalString(key);
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (text->isEmpty() || !url.isValid()) {
        fail(u"invalid URL in \"%1\""_qs.arg(key));
        return std::nullopt;
    }
    return url;
}

std::optional<QDateTime> Reader::optionalDate(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    const auto date = JsonCoding::referenceDate(*value);
    if (!date)
        fail(u"wrong type for \"%1\""_qs.arg(key));
    return date;
}

std::optional<QStringList> Reader::optionalStringList(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isArray()) {
        fail(u"wrong type for \"%1\""_qs.arg(key));
        return std::nullopt;
    }
    QStringList list;
    for (const QJsonValue &element : value->toArray()) {
        if (!element.isString()) {
            fail(u"wrong type for \"%1\""_qs.arg(key));
            return std::nullopt;
        }
        list.append(element.toString());
    }
    return list;
}

QJsonValue urlValue(const QUrl &url)
{
    return QString::fromUtf8(url.toEncoded());
}

QJsonValue dateValue(const QDateTime &date)
{
    return JsonCoding::toReferenceSeconds(date);
}

} // namespace PayloadCoding
