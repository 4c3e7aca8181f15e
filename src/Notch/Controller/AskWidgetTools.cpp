/*
 * Filters a link list through UrlOpener::isWebUrl, copying the accepted links so the caller's list
 * stays untouched.
 */
#include "AskWidgetTools.h"

#include "Platform/Desktop/UrlOpener.h"

QList<SourceLink> AskWidgetTools::webLinks(const QList<SourceLink> &links)
{
    QList<SourceLink> kept;
    for (const SourceLink &link : links) {
        if (UrlOpener::isWebUrl(QUrl(link.url)))
            kept.append(link);
    }
    return kept;
}
