#include "ActivityArtwork.h"

#include "MiniApps/MiniAppOrigin.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <deque>
#include <memory>

namespace {

std::chrono::milliseconds g_timeout = ActivityArtwork::defaultTimeout;

// The bodies fetched this run, oldest first.
struct CachedBody
{
    QString url;
    QByteArray bytes;
};
std::deque<CachedBody> &cache()
{
    static std::deque<CachedBody> bodies;
    return bodies;
}

const QByteArray *cached(const QString &url)
{
    for (const CachedBody &body : cache()) {
        if (body.url == url)
            return &body.bytes;
    }
    return nullptr;
}

void remember(const QString &url, const QByteArray &bytes)
{
    std::deque<CachedBody> &bodies = cache();
    bodies.push_back({url, bytes});
    qint64 total = 0;
    for (const CachedBody &body : bodies)
        total += body.bytes.size();
    while (total > ActivityArtwork::cacheBytes && bodies.size() > 1) {
        total -= bodies.front().bytes.size();
        bodies.pop_front();
    }
}

QNetworkAccessManager &network()
{
    static QNetworkAccessManager manager;
    return manager;
}

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// A picture, or nothing when the bytes are none or a tracking pixel.
QImage decode(const QByteArray &bytes)
{
    QImage image = QImage::fromData(bytes);
    if (image.isNull() || image.width() <= 1 || image.height() <= 1)
        return QImage();
    return image;
}

// The request for an address; a name under localhost goes to this computer by address and
// keeps its name as the Host, which is what the file server tells the apps apart by.
QNetworkRequest requestFor(const QUrl &url)
{
    QUrl target = url;
    QByteArray hostHeader;
    if (MiniAppOrigin::isLocalName(url.host())) {
        hostHeader = url.host(QUrl::FullyEncoded).toLatin1();
        if (url.port() != -1)
            hostHeader += ':' + QByteArray::number(url.port());
        target.setHost(QStringLiteral("127.0.0.1"));
    }
    QNetworkRequest request(target);
    if (!hostHeader.isEmpty())
        request.setRawHeader("Host", hostHeader);
    request.setRawHeader("User-Agent", ActivityArtwork::UserAgent);
    request.setTransferTimeout(int(g_timeout.count()));
    // redirects stay on the web: no other scheme, and never from https down to http
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

} // namespace

void ActivityArtwork::setTimeoutForTesting(std::chrono::milliseconds timeout)
{
    g_timeout = timeout;
}

void ActivityArtwork::clearCache()
{
    cache().clear();
}

QCoro::Task<QImage> ActivityArtwork::fetch(QUrl url)
{
    if (!url.isValid() || !isWebScheme(url))
        co_return QImage();
    const QString key = url.toString(QUrl::FullyEncoded);
    if (const QByteArray *bytes = cached(key))
        co_return decode(*bytes);

    const std::chrono::milliseconds timeout = g_timeout;
    std::unique_ptr<QNetworkReply> reply(network().get(requestFor(url)));
    QNetworkReply *r = reply.get();
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(r, &QNetworkReply::readyRead, r, [r, body, tooLarge] {
        *body += r->read(maxBytes + 1 - body->size());
        if (body->size() > maxBytes) {
            *tooLarge = true;
            r->abort();
        }
    });
    co_await qCoro(r).waitForFinished(timeout + std::chrono::seconds(1));
    if (!r->isFinished()) {
        r->abort();
        co_return QImage();
    }
    *body += r->read(maxBytes + 1 - body->size());
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString mime = r->header(QNetworkRequest::ContentTypeHeader).toString().toLower();
    const bool ok = r->error() == QNetworkReply::NoError && !*tooLarge && body->size() <= maxBytes
        && status >= 200 && status <= 299 && isWebScheme(r->url())
        && (mime.isEmpty() || mime.startsWith(QLatin1String("image/")));
    const QImage image = ok ? decode(*body) : QImage();
    if (!image.isNull())
        remember(key, *body);
    co_return image;
}
