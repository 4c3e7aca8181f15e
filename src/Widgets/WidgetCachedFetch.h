#pragma once

#include "WidgetResult.h"

#include "LLM/CancelToken.h"

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>

// The way every provider asks a web service: the response cache first; on a miss one fetch,
// whose body is stored at once for the provider's lifetime when it passes the syntax check of
// its format (a body that is not JSON or XML is never cached, so a broken answer is not repeated
// for a whole lifetime). The caller parses the bytes the same way wherever they came from.
//
//     const auto body = co_await WidgetCachedFetch::fetch(url, WeatherTtlSeconds);
//     if (!body)
//         co_return body.error();
//
// The media warm-up is the providers' other shared step: before a provider returns a payload
// with pictures, it warms the media cache for each picture without waiting for it.
namespace WidgetCachedFetch {

enum class BodyFormat {
    Json, // a JSON document (object or array)
    Xml, // a well-formed XML document (RSS)
};

// Through WidgetResponseCache::shared() and WidgetHTTP::shared(). Fetch errors are passed on;
// nothing is stored then.
QCoro::Task<WidgetResult<QByteArray>>
fetch(QUrl url, double ttlSeconds, BodyFormat format = BodyFormat::Json, CancelToken cancel = {});

// Whether a body is a whole document of the format.
bool passesSyntaxCheck(const QByteArray &body, BodyFormat format);

// Starts, and does not wait for, fetching the picture into WidgetMediaCache::shared() unless it
// is there already. Every failure ends it quietly.
void warmMedia(const QUrl &picture);

} // namespace WidgetCachedFetch
