#include "RemoteCoverImageLoader.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <deque>
#include <memory>

namespace {

std::chrono::milliseconds g_timeout = RemoteCoverImageLoader::defaultTimeout;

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
    while (total > RemoteCoverImageLoader::cacheBytes && bodies.size() > 1) {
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

} // namespace

RemoteCoverImageLoader::RemoteCoverImageLoader(QObject *parent)
    : QObject(parent)
{
}

RemoteCoverImageLoader::~RemoteCoverImageLoader() = default;

void RemoteCoverImageLoader::setTimeoutForTesting(std::chrono::milliseconds timeout)
{
    g_timeout = timeout;
}

void RemoteCoverImageLoader::clearCache()
{
    cache().clear();
}

void RemoteCoverImageLoader::setUrl(const QUrl &url)
{
    if (url == m_url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    load();
}

void RemoteCoverImageLoader::finish(Status status, const QImage &image)
{
    m_status = status;
    m_image = image;
    Q_EMIT statusChanged();
}

void RemoteCoverImageLoader::load()
{
    const quint64 generation = ++m_generation;
    finish(Status::Loading);
    if (!m_url.isValid() || !isWebScheme(m_url)) {
        finish(Status::Failed);
        return;
    }
    const QString key = m_url.toString(QUrl::FullyEncoded);
    if (const QByteArray *bytes = cached(key)) {
        const QImage image = decode(*bytes);
        finish(image.isNull() ? Status::Failed : Status::Ready, image);
        return;
    }

    [](QPointer<RemoteCoverImageLoader> self, QUrl url, QString key,
       quint64 generation) -> QCoro::Task<> {
        QNetworkRequest request(url);
        request.setRawHeader("User-Agent", UserAgent);
        request.setTransferTimeout(int(g_timeout.count()));
        // redirects stay on the web: no other scheme, and never from https down to http
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        std::unique_ptr<QNetworkReply> reply(network().get(request));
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
        co_await qCoro(r).waitForFinished(g_timeout + std::chrono::seconds(1));
        if (!self || self->m_generation != generation)
            co_return;
        if (!r->isFinished()) {
            r->abort();
            self->finish(Status::Failed);
            co_return;
        }
        *body += r->read(maxBytes + 1 - body->size());
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QString mime = r->header(QNetworkRequest::ContentTypeHeader).toString().toLower();
        const bool ok = r->error() == QNetworkReply::NoError && !*tooLarge
            && body->size() <= maxBytes && status >= 200 && status <= 299 && isWebScheme(r->url())
            && (mime.isEmpty() || mime.startsWith(QLatin1String("image/")));
        const QImage image = ok ? decode(*body) : QImage();
        if (image.isNull()) {
            self->finish(Status::Failed);
            co_return;
        }
        remember(key, *body);
        self->finish(Status::Ready, image);
    }(this, m_url, key, generation);
}
