/*
 * Decides which links count as public pages, and builds the weather card's search link. allow()
 * and filterLinks() apply the same test to a single URL and to a list: it must be a web URL, and
 * its host must not match the blocked list.
 */
#include "WidgetPublicSource.h"

#include "WidgetEndpoints.h"
#include "WidgetURL.h"

#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Text/UnicodeText.h"

namespace WidgetPublicSource {
namespace {

bool isBlocked(const QUrl &url)
{
    const QString host = url.host().toLower();
    // Without a host there is nothing to compare, so the URL counts as blocked.
    if (host.isEmpty())
        return true;
    for (const QString &entry : blockedHosts()) {
        // The added dot keeps the match on whole labels: "api.frankfurter.app" is blocked, while
        // "notfrankfurter.app" is not.
        if (host == entry || host.endsWith(u'.' + entry))
            return true;
    }
    return false;
}

bool isPublicPage(const QUrl &url)
{
    return UrlOpener::isWebUrl(url) && !isBlocked(url);
}

} // namespace

const QStringList &blockedHosts()
{
    static const QStringList hosts = {
        u"open-meteo.com"_qs, // the weather service's domain, its API hosts included
        u"frankfurter.app"_qs, // the exchange-rate API
        u"open.er-api.com"_qs, // the fallback rates API
        u"exchangerate-api.com"_qs, // the fallback rates service's own domain
        u"api.tvmaze.com"_qs,
        u"api.anthropic.com"_qs, // the model's Messages API
        u"nominatim.openstreetmap.org"_qs,
        u"geocoding-api.open-meteo.com"_qs,
    };
    return hosts;
}

std::optional<QUrl> allow(const std::optional<QUrl> &url)
{
    if (!url || !isPublicPage(*url))
        return std::nullopt;
    return url;
}

QList<SourceLink> filterLinks(const QList<SourceLink> &links)
{
    QList<SourceLink> kept;
    for (const SourceLink &link : links) {
        if (isPublicPage(QUrl(link.url)))
            kept.append(link);
    }
    return kept;
}

std::optional<QUrl> weatherSearch(const QString &city)
{
    const QString trimmed = UnicodeText::trimmed(city);
    // A blank city would otherwise become a search for the word "weather" alone.
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString base = WidgetEndpoints::shared().baseURL(WidgetEndpoints::WebSearch);
    return WidgetURL::parse(
        WidgetURL::make(base, u"/search"_qs, {{u"q"_qs, u"weather "_qs + trimmed}}));
}

} // namespace WidgetPublicSource
