/*
 * Turns raw values into encoded URL text and strictly parses that text into a web URL. make()
 * encodes the query items but expects its path already encoded, so a variable part goes through
 * pathSegment() first.
 */
#include "WidgetURL.h"

#include "Platform/Desktop/UrlOpener.h"

namespace WidgetURL {

std::optional<QString> pathSegment(const QString &value)
{
    // Percent-encoding leaves dots alone, so "." and ".." would survive it and act as directory
    // steps in the path.
    if (value.isEmpty() || value == u"." || value == u"..")
        return std::nullopt;
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString queryComponent(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString query(const QueryItems &items)
{
    QStringList pairs;
    pairs.reserve(items.size());
    for (const auto &[name, value] : items)
        pairs.append(queryComponent(name) + u'=' + queryComponent(value));
    return pairs.join(u'&');
}

QString make(const QString &base, const QString &encodedPath, const QueryItems &items)
{
    QString url = base + encodedPath;
    if (!items.isEmpty())
        url += u'?' + query(items);
    return url;
}

std::optional<QUrl> parse(const QString &encoded)
{
    const QUrl url = QUrl::fromEncoded(encoded.toUtf8(), QUrl::StrictMode);
    if (!url.isValid() || !UrlOpener::isWebUrl(url))
        return std::nullopt;
    return url;
}

QString key(const QUrl &url)
{
    return QString::fromUtf8(url.toEncoded());
}

} // namespace WidgetURL
