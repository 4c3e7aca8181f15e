#pragma once

#include "Widgets/WidgetResult.h"

#include "LLM/CancelToken.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <initializer_list>
#include <optional>

// Readers for the JSON answers of the encyclopedia, catalogue, picture and sports services. An
// answer is read as a generic tree and each reader gives its value or nothing, so a provider
// decides itself what a missing value means.
namespace ServiceJson {

// The body of a JSON answer through the response cache (WidgetCachedFetch::fetch()); BadURL
// when no request address could be formed.
QCoro::Task<WidgetResult<QByteArray>> fetch(std::optional<QUrl> url, double ttlSeconds,
                                            CancelToken cancel);

// The whole body as a JSON document; a body that is not one is CannotParseResponse with the
// reader's reason.
WidgetResult<QJsonDocument> parse(const QByteArray &body);

// The value at a path of object members ({"content_urls", "desktop", "page"}); undefined when a
// step is missing or not an object.
QJsonValue at(const QJsonValue &root, std::initializer_list<QString> path);

std::optional<QString> string(const QJsonValue &value);
// A finite JSON number, integral or not.
std::optional<double> number(const QJsonValue &value);
// The values of an array of finite numbers only; nothing when any element is not one.
std::optional<QList<double>> numbers(const QJsonValue &value);
// A whole JSON number (an integral double within ±2^53).
std::optional<qint64> integer(const QJsonValue &value);
// The members of an array of objects only; nothing for anything else, also when one element is
// not an object.
std::optional<QList<QJsonObject>> objects(const QJsonValue &value);
// The texts of an array of texts only.
std::optional<QStringList> strings(const QJsonValue &value);

// A service's address text as a URL: an absolute http or https URL with a host, else nothing.
std::optional<QUrl> webURL(const std::optional<QString> &text);

} // namespace ServiceJson
