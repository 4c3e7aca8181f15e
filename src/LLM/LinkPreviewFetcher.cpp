/*
 * Finds and loads the thumbnail for an answer in three steps: primaryPageURL() picks a page,
 * previewImageURL() finds its image address and loadImage() gets the picture. Both network steps
 * go through fetch(), which enforces scheme, size and status and turns failures into an empty
 * optional. The coroutines and the caches are used on the main thread; only scanning and decoding
 * move to workers, in functions that work on their arguments alone.
 */
#include "LinkPreviewFetcher.h"

#include "LLM/LinkPreviewImageCache.h"
#include "LLM/LinkPreviewMetaCache.h"
#include "LLM/MarkdownLinkHarvest.h"
#include "Platform/Text/UnicodeText.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

namespace LinkPreviewFetcher {

namespace {

const QByteArray UserAgent = "Mozilla/5.0 (X11; Linux; Brimlet)";

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Writes *parsed only on success. Text without a scheme, such as "example.com/a", is refused.
bool isWebAddress(const QString &text, QUrl *parsed)
{
    const QUrl url(text);
    if (!url.isValid() || !isWebScheme(url))
        return false;
    *parsed = url;
    return true;
}

// One manager serves all requests and belongs to the application object. The QPointer turns null
// when the application deletes it, so a later call makes a new one instead of using a dangling
// pointer.
QNetworkAccessManager *network()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

// Ends a request on every way out of fetch(), including destruction of the coroutine while it
// waits. The handlers go first because abort() can emit signals at once, and deleteLater() is used
// because this may run inside one of the reply's own signals.
struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        QObject::disconnect(reply, nullptr, reply, nullptr); // our own handlers only
        reply->abort();
        reply->deleteLater();
    }
};

// What fetch() does with a body longer than its cap.
enum class Overflow {
    KeepStart, // a page: its start is all that is read
    Fail, // an image: too large to show
};

// GET with the shared settings. The body is read up to `cap` bytes; redirects are followed only
// to http(s) addresses. Nothing when the request fails or the status is not in 200-399.
QCoro::Task<std::optional<QByteArray>> fetch(QUrl url, bool acceptHtml, qsizetype cap,
                                             Overflow overflow)
{
    // Covers the first address only; the redirected handler below checks each later one.
    if (!isWebScheme(url))
        co_return std::nullopt;
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", UserAgent);
    if (acceptHtml)
        request.setRawHeader("Accept", "text/html");
    request.setTransferTimeout(RequestTimeoutMs);
    // Under this policy a redirect waits until redirectAllowed() is emitted, so nothing is
    // followed without the handler below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(network()->get(request));
    QNetworkReply *r = reply.get();
    // Shared with the readyRead handler, which lives as long as its connection and so must not
    // refer to locals of the coroutine.
    auto body = std::make_shared<QByteArray>();
    auto overflowed = std::make_shared<bool>(false);

    QObject::connect(r, &QNetworkReply::redirected, r, [r](const QUrl &target) {
        if (isWebScheme(target))
            Q_EMIT r->redirectAllowed();
        else
            r->abort();
    });
    // Reads only up to the cap and treats any remainder as overflow. With 250,000 of 256,000 bytes
    // held and 10,000 arriving, 6,000 are read and 4,000 remain, so the request is aborted. The
    // abort finishes the reply, which wakes the wait below.
    QObject::connect(r, &QNetworkReply::readyRead, r, [r, body, overflowed, cap] {
        *body += r->read(cap - body->size());
        if (r->bytesAvailable() > 0) {
            *overflowed = true;
            r->abort();
        }
    });
    // A reply that has already finished does not emit the signal again, so waiting for it would
    // never end.
    if (!r->isFinished())
        co_await qCoro(r, &QNetworkReply::finished);

    // The attribute is invalid when no HTTP response came at all, for example without a
    // connection.
    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() < 200 || status.toInt() >= 400)
        co_return std::nullopt;
    // Must come before the error test: our own abort leaves an error on the reply, which would
    // turn a page cut at the cap into a failure.
    if (*overflowed) {
        if (overflow == Overflow::Fail)
            co_return std::nullopt;
        co_return *body;
    }
    // A 3xx status passes the range test above, so a redirect the handler aborted is caught here.
    // So is a transfer that broke off after a good status.
    if (r->error() != QNetworkReply::NoError)
        co_return std::nullopt;
    *body += r->read(cap - body->size());
    co_return *body;
}

// UTF-8 when the bytes are valid UTF-8 (a cut inside a character is not), else Latin-1.
QString decodePage(const QByteArray &bytes)
{
    // Stateless makes an unfinished character at the end count as an error instead of being held
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Latin-1 gives every byte a character and leaves ASCII unchanged, so the tags can still be
    // found in a page cut mid-character.
    return QString::fromLatin1(bytes);
}

// Both sides must reach the minimum: 17 by 17 passes, 400 by 16 does not. A null image, the result
// of bytes that do not decode, fails as well.
bool isLargeEnough(const QImage &image)
{
    return !image.isNull() && image.width() >= MinimumImageSide
        && image.height() >= MinimumImageSide;
}

std::optional<QString> scanPage(const QByteArray &bytes)
{
    return extractMetaContent(decodePage(bytes), previewImageKeys());
}

QImage decodeBytes(const QByteArray &bytes)
{
    return QImage::fromData(bytes);
}

// Decodes on the global thread pool, so a large picture does not block the main thread.
QCoro::Task<QImage> decodeImage(QByteArray bytes)
{
    QFuture<QImage> decoding = QtConcurrent::run(decodeBytes, std::move(bytes));
    QImage image = co_await decoding;
    co_return image;
}

} // namespace

// The order decides: extractMetaContent() tries a key on the whole page before it turns to the
// next.
QStringList previewImageKeys()
{
    return {QStringLiteral("og:image"), QStringLiteral("og:image:secure_url"),
            QStringLiteral("twitter:image"), QStringLiteral("twitter:image:src")};
}

std::optional<QUrl> primaryPageURL(const QString &answer, const QList<SourceLink> &sources)
{
    QUrl page;
    // Only the first harvested link is tried; after it come the sources.
    const std::optional<SourceLink> harvested = MarkdownLinkHarvest::first(answer);
    if (harvested && isWebAddress(harvested->url, &page))
        return page;
    // Reached also when the harvested link is not a web address, such as a "mailto:" link.
    for (const SourceLink &source : sources) {
        if (isWebAddress(source.url, &page))
            return page;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QUrl>> previewImageURL(QUrl page)
{
    const QString key = page.toString(QUrl::FullyEncoded);
    // Two optionals are nested here: the outer one says whether the page was looked up before, the
    // inner one is the result. A remembered miss thus returns an empty value without another
    // request.
    if (const auto known = LinkPreviewMetaCache::shared().lookup(key))
        co_return *known;
    std::optional<QUrl> image = co_await fetchPreviewImageURL(page);
    LinkPreviewMetaCache::shared().remember(key, image);
    co_return image;
}

QCoro::Task<std::optional<QUrl>> fetchPreviewImageURL(QUrl page)
{
    std::optional<QByteArray> body
        = co_await fetch(page, /*acceptHtml=*/true, MaxPageBytes, Overflow::KeepStart);
    if (!body)
        co_return std::nullopt;
    // Named, not a temporary inside co_await: GCC 12 destroys lambda captures there twice.
    QFuture<std::optional<QString>> scan = QtConcurrent::run(scanPage, std::move(*body));
    std::optional<QString> value = co_await scan;
    if (!value)
        co_return std::nullopt;
    co_return resolveImageURL(*value, page);
}

// Tries four patterns per key, since the key may stand in "property" or "name" and before or after
// "content". "[^>]*" keeps both attributes inside one tag. An "og:image" at the end of the page
// beats a "twitter:image" at its start. The tag <meta content="/a?x=1&amp;y=2"
// name="twitter:image"> matches that key's fourth pattern and gives "/a?x=1&y=2".
std::optional<QString> extractMetaContent(const QString &html, const QStringList &keys)
{
    const QString quote = QStringLiteral("[\\\"']");
    const QString value = QStringLiteral("content\\s*=\\s*[\\\"']([^\\\"']+)[\\\"']");
    for (const QString &key : keys) {
        // Escaped so that the key is matched literally. The quote that must follow it keeps
        // "og:image" from matching "og:image:width".
        const QString k = QRegularExpression::escape(key);
        const QStringList patterns {
            QStringLiteral("property\\s*=\\s*") + quote + k + quote + QStringLiteral("[^>]*")
                + value,
            value + QStringLiteral("[^>]*property\\s*=\\s*") + quote + k + quote,
            QStringLiteral("name\\s*=\\s*") + quote + k + quote + QStringLiteral("[^>]*") + value,
            value + QStringLiteral("[^>]*name\\s*=\\s*") + quote + k + quote,
        };
        for (const QString &pattern : patterns) {
            const QRegularExpression expression
                = UnicodeText::regex(pattern, QRegularExpression::CaseInsensitiveOption);
            if (!expression.isValid())
                continue;
            const QRegularExpressionMatch match = expression.match(html);
            if (!match.hasMatch() || match.capturedStart(1) < 0)
                continue;
            QString content = UnicodeText::trimmed(match.captured(1));
            content.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            return content;
        }
    }
    return std::nullopt;
}

// On an https page "/a.png" takes the page's scheme and host, and "//host/a.png" takes the scheme
// only. Blank text gives an invalid QUrl and so no result. Other schemes pass through here and are
// refused by loadImage().
std::optional<QUrl> resolveImageURL(const QString &value, const QUrl &page)
{
    const QString text = UnicodeText::trimmed(value);
    const QUrl url(text);
    if (!url.isValid())
        return std::nullopt;
    if (!url.scheme().isEmpty())
        return url;
    const QUrl resolved = page.resolved(url);
    // Still relative when the page address itself has no scheme, which leaves nothing to fetch.
    if (!resolved.isValid() || resolved.isRelative())
        return std::nullopt;
    return resolved;
}

QCoro::Task<std::optional<LoadedImage>> loadImage(QUrl image)
{
    // Only web images: a file or data address in a page never reaches the disk or the network.
    if (!isWebScheme(image))
        co_return std::nullopt;

    const QByteArray cached = co_await LinkPreviewImageCache::shared().data(image);
    // Cached bytes that do not decode or are too small are no final answer: control falls through
    // to the network, and a good download replaces them.
    if (!cached.isEmpty()) {
        const QImage decoded = co_await decodeImage(cached);
        if (isLargeEnough(decoded))
            co_return LoadedImage {decoded, true};
    }

    const std::optional<QByteArray> body
        = co_await fetch(image, /*acceptHtml=*/false, MaxImageBytes, Overflow::Fail);
    if (!body)
        co_return std::nullopt;
    const QImage decoded = co_await decodeImage(*body);
    if (!isLargeEnough(decoded))
        co_return std::nullopt;
    // Stored only after the decoded image has passed, and as the original bytes. The cache has a
    // lower limit than the download, so a 5 MiB image is shown but fetched again next time.
    LinkPreviewImageCache::shared().store(*body, image);
    co_return LoadedImage {decoded, false};
}

} // namespace LinkPreviewFetcher
