/*
 * Turns the artwork text an app gives into an address, and that address into a picture. address()
 * resolves the text and sorts it into a file of the app or a web address; fetch() sorts again by
 * itself, reads own files from disk and sends web addresses through a cache and then a download by
 * way of a local proxy. Cache, proxy, network manager and timeout are shared by all apps and have
 * no lock, so the calls belong on one thread. Failures come back as an empty optional or a null
 * image.
 */
#include "ActivityArtwork.h"

#include "MiniApps/Bridge/MiniAppAddressFilter.h"
#include "MiniApps/MiniAppOrigin.h"
#include "MiniApps/Proxy/MiniAppForwardProxy.h"
#include "Storage/AppPaths.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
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

// The pointer leads into the deque and holds until that entry is dropped by remember() or
// clearCache(), so it must be used before the caller suspends.
const QByteArray *cached(const QString &url)
{
    for (const CachedBody &body : cache()) {
        if (body.url == url)
            return &body.bytes;
    }
    return nullptr;
}

// Drops the oldest downloads until the total fits; being read does not renew an entry. With a
// limit of 10 and bodies of 4, 5 and 3, the total of 12 loses the 4 and ends at 8. The newest body
// stays even when it exceeds the limit alone.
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

// Made on first use and stopped as the application ends, while it still exists.
MiniAppForwardProxy &proxy()
{
    // A pointer that is not deleted, so no destructor runs during static teardown, after the
    // application object is gone. The post routine's call of proxy() comes later, when this
    // initialisation is complete.
    static MiniAppForwardProxy *const instance = [] {
        auto *made = new MiniAppForwardProxy;
        qAddPostRoutine([] { proxy().stop(); });
        return made;
    }();
    return *instance;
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

QString ownFolderPath(const QString &appId)
{
    return QLatin1Char('/') + appId + QLatin1Char('/');
}

// The path of an address of the app's own origin inside its folder ("art/a.png"), or none when
// the address is not the app's or leaves its folder.
std::optional<QString> ownFile(const QString &appId, const QUrl &url)
{
    if (!isWebScheme(url) || url.host() != MiniAppOrigin::hostFor(appId)
        || !url.userInfo().isEmpty())
        return std::nullopt;
    // Decoded before the checks, so "%2e%2e" is seen as ".." and an encoded slash separates pieces
    // like a plain one.
    const QString path = url.path(QUrl::FullyDecoded);
    const QString folder = ownFolderPath(appId);
    if (!path.startsWith(folder))
        return std::nullopt;
    const QString relative = path.mid(folder.size());
    const QStringList pieces = relative.split(QLatin1Char('/'));
    // Whole pieces are compared: "a..b.png" is accepted, "art/../b.png" is not.
    if (relative.isEmpty() || pieces.contains(QLatin1String(".."))
        || pieces.contains(QLatin1String(".")) || relative.contains(QLatin1Char('\\')))
        return std::nullopt;
    return relative;
}

// The bytes of a file inside the app's folder (links resolved, and still inside), or none.
std::optional<QByteArray> readOwnFile(const QString &appId, const QString &relative)
{
    if (appId.isEmpty() || appId.contains(QLatin1Char('/')) || appId.startsWith(QLatin1Char('.')))
        return std::nullopt;
    // canonicalFilePath() gives an empty string for a folder that does not exist. Without the
    // isEmpty() test below, the prefix would then shrink to "/" and match any absolute path.
    const QString folder
        = QFileInfo(AppPaths::miniAppsDirectory() + QLatin1Char('/') + appId).canonicalFilePath();
    const QFileInfo file(folder + QLatin1Char('/') + relative);
    const QString path = file.canonicalFilePath();
    if (folder.isEmpty() || !path.startsWith(folder + QLatin1Char('/')) || !file.isFile()
        || file.size() > ActivityArtwork::maxBytes)
        return std::nullopt;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asks for one byte over the limit, so a file that grew after size() was read is refused and
    // not cut short.
    const QByteArray bytes = in.read(ActivityArtwork::maxBytes + 1);
    if (bytes.size() > ActivityArtwork::maxBytes)
        return std::nullopt;
    return bytes;
}

// A name under localhost, or an address this computer or the local network answers on.
bool isLocal(const QString &host)
{
    const QHostAddress address(host);
    return MiniAppOrigin::isLocalName(host)
        || (!address.isNull() && MiniAppAddressFilter::isBlocked(address));
}

QNetworkRequest requestFor(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", ActivityArtwork::UserAgent);
    // Runs out when no bytes move for that long; the total time is bounded by the wait in
    // fetchFromTheWeb().
    request.setTransferTimeout(int(g_timeout.count()));
    // redirects stay on the web: no other scheme, and never from https down to http
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(ActivityArtwork::maxRedirects);
    return request;
}

QCoro::Task<QImage> fetchFromTheWeb(QUrl url)
{
    // The address asked for, not the one redirects lead to, so a repeat is found before any
    // request is made.
    const QString key = url.toString(QUrl::FullyEncoded);
    if (const QByteArray *bytes = cached(key))
        co_return decode(*bytes);
    // Without a running proxy the fetch ends here and does not connect directly.
    if (!proxy().start())
        co_return QImage();
    // Every connection, the redirects' too, goes through the proxy, which connects only to
    // addresses a page may reach.
    network().setProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy().port()));

    const std::chrono::milliseconds timeout = g_timeout;
    std::unique_ptr<QNetworkReply> reply(network().get(requestFor(url)));
    QNetworkReply *r = reply.get();
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    // Reads up to one byte past the limit so that an excess shows while the download runs. With a
    // limit of 10 and 8 bytes held, at most 3 more are taken, and the eleventh aborts the reply.
    QObject::connect(r, &QNetworkReply::readyRead, r, [r, body, tooLarge] {
        *body += r->read(ActivityArtwork::maxBytes + 1 - body->size());
        if (body->size() > ActivityArtwork::maxBytes) {
            *tooLarge = true;
            r->abort();
        }
    });
    // A second longer than the request's own timeout, so a stalled transfer normally ends there
    // first; this wait cuts off one that keeps trickling.
    co_await qCoro(r).waitForFinished(timeout + std::chrono::seconds(1));
    if (!r->isFinished()) {
        r->abort();
        co_return QImage();
    }
    *body += r->read(ActivityArtwork::maxBytes + 1 - body->size());
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString mime = r->header(QNetworkRequest::ContentTypeHeader).toString().toLower();
    // A missing content type is let through because decode() judges the bytes themselves. Without
    // an HTTP response the status is 0 and fails the range.
    const bool ok = r->error() == QNetworkReply::NoError && !*tooLarge
        && body->size() <= ActivityArtwork::maxBytes && status >= 200 && status <= 299
        && isWebScheme(r->url()) && (mime.isEmpty() || mime.startsWith(QLatin1String("image/")));
    const QImage image = ok ? decode(*body) : QImage();
    // Only bytes that decode are kept, so a failed address is asked for again next time.
    if (!image.isNull())
        remember(key, *body);
    co_return image;
}

} // namespace

std::optional<QUrl> ActivityArtwork::address(const QString &appId, const QString &text,
                                             bool mayUseNetwork)
{
    if (text.isEmpty())
        return std::nullopt;
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    if (url.isRelative()) {
        QUrl base;
        base.setScheme(QStringLiteral("http"));
        base.setHost(MiniAppOrigin::hostFor(appId));
        base.setPath(ownFolderPath(appId));
        // The base path's closing slash matters: "art/a.png" lands inside the app's folder,
        // whereas without the slash it would replace the folder's name.
        url = base.resolved(url);
    }
    if (!isWebScheme(url) || url.host().isEmpty())
        return std::nullopt;
    // Comes before the network test, so own files need no network permission. Rebuilding the
    // address drops any query, fragment and port and turns https into http.
    if (const std::optional<QString> relative = ownFile(appId, url)) {
        QUrl own;
        own.setScheme(QStringLiteral("http"));
        own.setHost(MiniAppOrigin::hostFor(appId));
        own.setPath(ownFolderPath(appId) + *relative);
        return own;
    }
    if (!mayUseNetwork || isLocal(url.host()))
        return std::nullopt;
    return url;
}

QCoro::Task<QImage> ActivityArtwork::fetch(QString appId, QUrl url)
{
    if (!url.isValid() || !isWebScheme(url))
        co_return QImage();
    // Read from disk on every call and kept out of the cache, so a changed file shows at the next
    // fetch.
    if (const std::optional<QString> relative = ownFile(appId, url)) {
        const std::optional<QByteArray> bytes = readOwnFile(appId, *relative);
        co_return bytes ? decode(*bytes) : QImage();
    }
    // another app's origin, or this computer by any other name, is never asked
    if (MiniAppOrigin::isLocalName(url.host()))
        co_return QImage();
    co_return co_await fetchFromTheWeb(url);
}

void ActivityArtwork::setTimeoutForTesting(std::chrono::milliseconds timeout)
{
    g_timeout = timeout;
}

void ActivityArtwork::clearCache()
{
    cache().clear();
}

void ActivityArtwork::setResolverForTesting(MiniAppHostLookup::Resolver resolver)
{
    // An empty function brings back the system lookup.
    proxy().setResolver(resolver ? std::move(resolver) : &MiniAppHostLookup::system);
}

void ActivityArtwork::setAddressPolicyForTesting(MiniAppHostLookup::AddressPolicy policy)
{
    proxy().setAddressPolicy(policy ? std::move(policy) : &MiniAppAddressFilter::isBlocked);
}
