#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>
#include <utility>

// Building the request and link addresses of the widget services. Values that come from the
// user, the model or a service are encoded here and nowhere else, so none of them can change the
// path or add a query item. URLs are built as encoded text and kept as such: the text is the
// response cache's key, and Qt's own normalisation would change it.
namespace WidgetURL {

using QueryItems = QList<std::pair<QString, QString>>;

// One value as one path segment: UTF-8, every byte but the unreserved ASCII letters, digits and
// "-._~" percent-encoded, so "/" becomes %2F. "", "." and ".." are refused.
std::optional<QString> pathSegment(const QString &value);

// A query name or value, encoded like a path segment: "&", "=", "+", "#" and the space are
// escaped.
QString queryComponent(const QString &value);

// "name=value&name=value", in the given order.
QString query(const QueryItems &items);

// base + path (already encoded, beginning with "/") + "?" + query when there are items. The base
// is an endpoint's base URL ("https://api.open-meteo.com").
QString make(const QString &base, const QString &encodedPath, const QueryItems &items = {});

// The URL of encoded text, parsed strictly; nothing unless it is an http or https URL with a
// host.
std::optional<QUrl> parse(const QString &encoded);

// The text of a URL as the caches key it (its encoded form).
QString key(const QUrl &url);

} // namespace WidgetURL
