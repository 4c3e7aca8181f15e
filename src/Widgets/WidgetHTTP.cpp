/*
 * Runs an HTTP GET as a coroutine that ends in either the body or a WidgetError. fetch() connects
 * handlers to the reply; they record what they see in a Transfer shared with the coroutine and
 * abort the reply when a limit or rule is broken. Once the reply has finished, the coroutine reads
 * those flags in a fixed order, and only then the reply's own error. The network manager is
 * created on first use and serves later calls too.
 */
#include "WidgetHTTP.h"

#include "Platform/Desktop/UrlOpener.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

std::unique_ptr<WidgetHTTP> &sharedSlot()
{
    static std::unique_ptr<WidgetHTTP> http;
    return http;
}

// Ends the reply wherever the coroutine leaves, also when it is destroyed while waiting. The
// handlers are disconnected first so that abort() cannot call them, and deleteLater() is used
// because the reply may still be emitting the signal that resumed the coroutine.
struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        QObject::disconnect(reply, nullptr, reply, nullptr); // our own handlers only
        reply->abort();
        reply->deleteLater();
    }
};

// What the reply's handlers saw, read once the reply has finished.
struct Transfer
{
    QByteArray body;
    qsizetype discarded = 0; // bytes of an error page, never kept
    bool refusedStatus = false;
    bool tooLarge = false;
    bool timedOut = false;
    bool cancelled = false;
    bool leftTheWeb = false; // a redirect to another scheme
};

std::optional<int> statusOf(QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// By the time this is called, fetch() has ruled out its own aborts, so a cancelled operation that
// is left over is read as the idle timeout.
WidgetError transportError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return WidgetError(WidgetError::Code::CannotFindHost);
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // the transfer timeout aborts this way
        return WidgetError(WidgetError::Code::TimedOut);
    default:
        // The enum's name, never errorString(): that can hold the URL.
        return WidgetError(
            WidgetError::Code::NetworkFailure,
            QString::fromLatin1(
                QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error)));
    }
}

} // namespace

WidgetHTTP::WidgetHTTP()
    : WidgetHTTP(Limits {})
{
}

WidgetHTTP::WidgetHTTP(Limits limits)
    : m_limits(limits)
{
}

// The application may have deleted the manager already; the QPointer is null then and the delete
// does nothing.
WidgetHTTP::~WidgetHTTP()
{
    delete m_network.data();
}

QNetworkAccessManager *WidgetHTTP::network()
{
    if (!m_network)
        m_network = new QNetworkAccessManager(QCoreApplication::instance());
    return m_network;
}

WidgetHTTP &WidgetHTTP::shared()
{
    auto &slot = sharedSlot();
    if (!slot)
        slot = std::make_unique<WidgetHTTP>();
    return *slot;
}

void WidgetHTTP::setShared(std::unique_ptr<WidgetHTTP> http)
{
    sharedSlot() = std::move(http);
}

QByteArray WidgetHTTP::userAgent()
{
    return QByteArrayLiteral("Brimlet/1.0 (Linux; structured-widgets; +") + HomePage + ')';
}

QCoro::Task<WidgetResult<QByteArray>> WidgetHTTP::fetch(QUrl url, CancelToken cancel)
{
    if (!UrlOpener::isWebUrl(url))
        co_return WidgetError(WidgetError::Code::UnsupportedURL);
    if (cancel.isCancelled())
        co_return WidgetError(WidgetError::Code::Cancelled);

    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", userAgent());
    request.setTransferTimeout(int(m_limits.idle.count()));
    // Under this policy a redirect waits for redirectAllowed(), which lets the handler below check
    // the target before it is requested.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(network()->get(request));
    QNetworkReply *r = reply.get();
    auto transfer = std::make_shared<Transfer>();
    const qsizetype cap = m_limits.maxBodyBytes;

    QObject::connect(r, &QNetworkReply::redirected, r, [r, transfer](const QUrl &target) {
        if (UrlOpener::isWebUrl(target)) {
            Q_EMIT r->redirectAllowed();
            return;
        }
        // The flag is set before abort(), because abort() can emit finished at once and the
        // coroutine then reads the flags.
        transfer->leftTheWeb = true;
        r->abort();
    });
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, [r, transfer, cap] {
        // Redirects are Qt's to follow; a refused status is read no further than an error page.
        const auto status = statusOf(r);
        if (status && (*status < 200 || *status >= 400)) {
            transfer->refusedStatus = true;
            return;
        }
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        if (status && isSuccess(*status) && length.isValid() && length.toLongLong() > cap) {
            transfer->tooLarge = true;
            r->abort();
        }
    });
    QObject::connect(r, &QNetworkReply::readyRead, r, [r, transfer, cap] {
        if (transfer->refusedStatus) {
            transfer->discarded += r->readAll().size();
            if (transfer->discarded > MaxErrorBodyBytes)
                r->abort();
            return;
        }
        // Asks for one byte more than the cap to tell a full body from an oversized one: with a
        // cap of 10 and 8 bytes held it reads up to 3, and 11 in all means too large.
        transfer->body += r->read(cap + 1 - transfer->body.size());
        if (transfer->body.size() > cap) {
            transfer->tooLarge = true;
            r->abort();
        }
    });
    QTimer::singleShot(m_limits.total, r, [r, transfer] {
        transfer->timedOut = true;
        r->abort();
    });
    cancel.subscribe(r, [r, transfer] {
        transfer->cancelled = true;
        r->abort();
    });

    // A reply that has already finished does not emit the signal again, so waiting for it would
    // never end.
    if (!r->isFinished())
        co_await qCoro(r, &QNetworkReply::finished);

    // An abort() from any handler looks alike in the reply's error, so the flags must be checked
    // before r->error().
    if (transfer->cancelled)
        co_return WidgetError(WidgetError::Code::Cancelled);
    if (transfer->leftTheWeb)
        co_return WidgetError(WidgetError::Code::UnsupportedURL, u"redirect to another scheme"_qs);
    const auto status = statusOf(r);
    // The second test catches statuses the handler let pass, such as a 304.
    if (transfer->refusedStatus || (status && !isSuccess(*status)))
        co_return WidgetError(WidgetError::Code::BadServerResponse,
                              u"status %1"_qs.arg(status.value_or(0)));
    if (transfer->tooLarge)
        co_return WidgetError(WidgetError::Code::BodyTooLarge);
    if (transfer->timedOut)
        co_return WidgetError(WidgetError::Code::TimedOut);
    if (r->error() != QNetworkReply::NoError)
        co_return transportError(r->error());

    // Takes in bytes that no readyRead handler has read yet, under the same cap.
    transfer->body += r->read(cap + 1 - transfer->body.size());
    if (transfer->body.size() > cap)
        co_return WidgetError(WidgetError::Code::BodyTooLarge);
    co_return std::move(transfer->body);
}
