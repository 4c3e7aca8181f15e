/*
 * Answers providers from the response cache or, on a miss, from the network, and fills the media
 * cache in the background. The syntax check decides only whether a fetched body is stored; the
 * caller gets the body either way. Nothing is kept here between calls: the state is in the shared
 * caches.
 */
#include "WidgetCachedFetch.h"

#include "WidgetHTTP.h"
#include "WidgetMediaCache.h"
#include "WidgetResponseCache.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QXmlStreamReader>

namespace WidgetCachedFetch {
namespace {

// Takes the URL by value, because the one passed to warmMedia() may be gone by the time the
// coroutine resumes.
QCoro::Task<> warm(QUrl picture)
{
    if (co_await WidgetMediaCache::shared().data(picture))
        co_return;
    const WidgetResult<QByteArray> bytes = co_await WidgetHTTP::shared().fetch(picture);
    if (bytes)
        WidgetMediaCache::shared().store(*bytes, picture); // keeps pictures only
}

} // namespace

QCoro::Task<WidgetResult<QByteArray>> fetch(QUrl url, double ttlSeconds, BodyFormat format,
                                            CancelToken cancel)
{
    if (std::optional<QByteArray> cached = co_await WidgetResponseCache::shared().data(url))
        co_return std::move(*cached);
    WidgetResult<QByteArray> body = co_await WidgetHTTP::shared().fetch(url, cancel);
    if (body && passesSyntaxCheck(*body, format))
        WidgetResponseCache::shared().store(*body, url, ttlSeconds);
    co_return body;
}

bool passesSyntaxCheck(const QByteArray &body, BodyFormat format)
{
    switch (format) {
    case BodyFormat::Json: {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(body, &error);
        return error.error == QJsonParseError::NoError && !document.isNull();
    }
    case BodyFormat::Xml: {
        QXmlStreamReader reader(body);
        bool sawElement = false;
        // A parse error also ends the loop, so hasError() has to be asked afterwards.
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement)
                sawElement = true;
        }
        return !reader.hasError() && sawElement;
    }
    }
    return false;
}

void warmMedia(const QUrl &picture)
{
    warm(picture); // runs on by itself; the task's result is not wanted
}

} // namespace WidgetCachedFetch
