/*
 * Fetches JSON bodies through the shared cache and reads single values out of them without
 * throwing or substituting defaults. A provider usually calls fetch(), then parse(), then picks
 * values with at() and the typed readers, each of which checks the JSON type before it converts.
 * The functions keep no state.
 */
#include "ServiceJson.h"

#include "Platform/Desktop/UrlOpener.h"
#include "Widgets/WidgetCachedFetch.h"

#include <QJsonArray>
#include <QJsonParseError>
#include <cmath>

namespace ServiceJson {

namespace {
// Above this a double no longer holds every whole number: 2^53 + 1 would be read as 2^53.
constexpr double LargestExactInteger = 9'007'199'254'740'992.0; // 2^53
}

QCoro::Task<WidgetResult<QByteArray>> fetch(std::optional<QUrl> url, double ttlSeconds,
                                            CancelToken cancel)
{
    if (!url)
        co_return WidgetError(WidgetError::Code::BadURL);
    co_return co_await WidgetCachedFetch::fetch(*url, ttlSeconds,
                                                WidgetCachedFetch::BodyFormat::Json, cancel);
}

WidgetResult<QJsonDocument> parse(const QByteArray &body)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        return WidgetError(WidgetError::Code::CannotParseResponse,
                           u"not JSON: "_qs + error.errorString());
    return document;
}

QJsonValue at(const QJsonValue &root, std::initializer_list<QString> path)
{
    QJsonValue value = root;
    for (const QString &member : path) {
        // Tested before each step, so a missing member ends the walk at the next one, while the
        // final value may have any type. An empty path returns the root.
        if (!value.isObject())
            return QJsonValue(QJsonValue::Undefined);
        value = value.toObject().value(member);
    }
    return value;
}

std::optional<QString> string(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<double> number(const QJsonValue &value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// All or nothing, because callers match lists by index: skipping one bad element would shift the
// later ones to the wrong hour.
std::optional<QList<double>> numbers(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<double> out;
    for (const QJsonValue &element : value.toArray()) {
        const std::optional<double> n = number(element);
        if (!n)
            return std::nullopt;
        out.append(*n);
    }
    return out;
}

std::optional<qint64> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // 12.0 passes and 12.5 does not. The limit also keeps the conversion to qint64 below in range.
    if (!std::isfinite(number) || number != std::trunc(number)
        || std::abs(number) > LargestExactInteger)
        return std::nullopt;
    return qint64(number);
}

std::optional<QList<QJsonObject>> objects(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<QJsonObject> out;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isObject())
            return std::nullopt;
        out.append(element.toObject());
    }
    return out;
}

std::optional<QStringList> strings(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        out.append(element.toString());
    }
    return out;
}

std::optional<QUrl> webURL(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // Strict mode rejects a malformed address, where the default mode would try to repair it.
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || !UrlOpener::isWebUrl(url))
        return std::nullopt;
    return url;
}

} // namespace ServiceJson
