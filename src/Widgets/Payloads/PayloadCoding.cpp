/*
 * Reads typed fields out of a JSON object and supplies the helpers that write and hash the same
 * kinds of value. A decoder makes one Reader per object and calls one read per field; a read that
 * fails records a message through fail() and hands back a default or nothing, so decoding carries
 * on to the last field. Most required reads only check that the key is there and leave the type
 * check to their optional counterpart. A returned 0 or empty value does not tell failure from
 * data, so the decoder has to consult ok() or result() before using the record.
 */
#include "PayloadCoding.h"

#include "Platform/Files/JsonCoding.h"

#include <QJsonArray>
#include <cmath>
#include <limits>

namespace PayloadCoding {

Reader::Reader(const QJsonObject &object)
    : m_object(object)
{
}

std::optional<QJsonValue> Reader::present(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    // Undefined is what QJsonObject gives for a missing key. Treating null the same way makes
    // {"address": null} read like an object without that key.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

std::optional<QJsonValue> Reader::required(const QString &key)
{
    const auto value = present(key);
    if (!value)
        fail(u"missing key \"%1\""_qs.arg(key));
    return value;
}

void Reader::fail(const QString &message)
{
    // Later failures are dropped, so the message names the field that was read first. An empty
    // m_error is also what ok() takes for success, so a message passed in must not be empty.
    if (m_error.isEmpty())
        m_error = message;
}

void Reader::wrongType(const QString &key)
{
    fail(u"wrong type for \"%1\""_qs.arg(key));
}

QString Reader::string(const QString &key)
{
    const auto value = required(key);
    if (!value)
        return {};
    if (!value->isString()) {
        wrongType(key);
        return {};
    }
    return value->toString();
}

double Reader::number(const QString &key)
{
    // required() reports a missing key, and optionalNumber() then looks the value up again and
    // reports a wrong type. The 0 from value_or() is therefore reached only once a failure is on
    // record; the other required reads built this way follow the same pattern.
    if (!required(key))
        return 0;
    return optionalNumber(key).value_or(0);
}

qint64 Reader::integer(const QString &key)
{
    if (!required(key))
        return 0;
    return optionalInteger(key).value_or(0);
}

int Reader::int32(const QString &key)
{
    const qint64 value = integer(key);
    // 3000000000 passes integer() but is beyond int and fails here. When integer() has already
    // failed it gives 0, which is in range, so its own message stands.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        wrongType(key);
        return 0;
    }
    return int(value);
}

QUrl Reader::url(const QString &key)
{
    if (!required(key))
        return {};
    return optionalUrl(key).value_or(QUrl());
}

QList<double> Reader::numberList(const QString &key)
{
    if (!required(key))
        return {};
    return optionalNumberList(key).value_or(QList<double>());
}

QDateTime Reader::date(const QString &key)
{
    if (!required(key))
        return {};
    return optionalDate(key).value_or(QDateTime());
}

std::optional<QString> Reader::optionalString(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isString()) {
        wrongType(key);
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
        wrongType(key);
        return std::nullopt;
    }
    return value->toDouble();
}

std::optional<qint64> Reader::optionalInteger(const QString &key)
{
    const auto number = optionalNumber(key);
    if (!number)
        return std::nullopt;
    // Exactly representable whole numbers only: beyond 2^53 a double no longer tells them apart.
    constexpr double Limit = 9007199254740992.0;
    // 3.5 differs from its truncation 3 and fails, while 3.0 passes. The limit itself is still
    // accepted, and it keeps the cast below well inside qint64.
    if (*number != std::trunc(*number) || std::abs(*number) > Limit) {
        wrongType(key);
        return std::nullopt;
    }
    return qint64(*number);
}

std::optional<QUrl> Reader::optionalUrl(const QString &key)
{
    const auto text = optionalString(key);
    if (!text)
        return std::nullopt;
    // StrictMode turns malformed text into an invalid URL instead of letting Qt repair it.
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
    // A value that is there but gives no date fails the record, unlike a missing key, which just
    // reads as absent.
    if (!date)
        wrongType(key);
    return date;
}

std::optional<QStringList> Reader::optionalStringList(const QString &key)
{
    const auto array = optionalArray(key);
    if (!array)
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &element : *array) {
        // One element of another type rejects the whole list, so a caller never gets a shortened
        // one. An empty array is still a present, empty list.
        if (!element.isString()) {
            wrongType(key);
            return std::nullopt;
        }
        list.append(element.toString());
    }
    return list;
}

std::optional<QList<double>> Reader::optionalNumberList(const QString &key)
{
    const auto array = optionalArray(key);
    if (!array)
        return std::nullopt;
    QList<double> numbers;
    numbers.reserve(array->size());
    for (const QJsonValue &element : *array) {
        if (!element.isDouble() || !std::isfinite(element.toDouble())) {
            wrongType(key);
            return std::nullopt;
        }
        numbers.append(element.toDouble());
    }
    return numbers;
}

std::optional<QJsonArray> Reader::optionalArray(const QString &key)
{
    const auto value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isArray()) {
        wrongType(key);
        return std::nullopt;
    }
    return value->toArray();
}

QJsonArray numberArray(const QList<double> &numbers)
{
    QJsonArray array;
    for (const double number : numbers)
        array.append(number);
    return array;
}

size_t hashNumbers(const QList<double> &numbers, size_t seed)
{
    QtPrivate::QHashCombine combine;
    // The length goes in first, so even an empty list changes the seed.
    seed = combine(seed, numbers.size());
    for (const double number : numbers)
        seed = combine(seed, hashNumber(number, 0));
    return seed;
}

size_t hashStrings(const QStringList &strings, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, strings.size());
    for (const QString &string : strings)
        seed = combine(seed, string);
    return seed;
}

QJsonValue urlValue(const QUrl &url)
{
    // The encoded form is percent-encoded ASCII, which optionalUrl() can parse again in strict
    // mode.
    return QString::fromUtf8(url.toEncoded());
}

QJsonValue dateValue(const QDateTime &date)
{
    return JsonCoding::toReferenceSeconds(date);
}

} // namespace PayloadCoding
