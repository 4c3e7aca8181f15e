/*
 * Sends one HTTP request for a page and follows its redirects by hand, as a coroutine that hands
 * back a value or an error. send() first checks the fields of the message, so a bad one fails
 * before anything goes out. It then loops once per hop: checkHost() must pass the host, the
 * request is sent, signal handlers gather the body up to the cap in a shared Transfer, and the
 * answer either ends the loop or gives the next address. Method, headers and body carry over
 * between hops and may be cut down on the way.
 */
#include "RavloHttpProxy.h"

#include "MiniApps/Bridge/MiniAppAddressFilter.h"
#include "Platform/Desktop/UrlOpener.h"

#include <QCoroSignal>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QStringDecoder>
#include <memory>

namespace {

const QString BodyTooLarge = QStringLiteral("Response body is larger than 10 MiB");

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        // abort() can emit signals before it returns, so the handlers tied to the reply are
        // disconnected first.
        QObject::disconnect(reply, nullptr, reply, nullptr);
        reply->abort();
        // The coroutine may be running inside the reply's own finished signal, where a plain
        // delete would destroy the object in mid-emission.
        reply->deleteLater();
    }
};

// RFC 9110 token characters: what a method or a header name may hold.
bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    static constexpr QByteArrayView Extra("!#$%&'*+-.^_`|~");
    for (char c : text) {
        const bool alnum
            = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && !Extra.contains(c))
            return false;
    }
    return true;
}

// A header value may not start another header line.
bool isFieldValue(QByteArrayView text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QString utf8OrEmpty(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result becomes a QString, so hasError() has to be asked
    // after this line.
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

// Qt reports an error with every answer of status 400 or more (ContentNotFoundError for a 404,
// and so on): those are the server's answers. Below 400 an answer comes with no error. So an
// error of the connection itself (it broke mid-body, it timed out) at any status, and any error
// below 400 (a body that does not decode, such as a gzip body past Qt's inflation guard, is a
// content error), mean the body is not what the server sent: the transfer failed.
bool isTransportFailure(QNetworkReply::NetworkError error, int status)
{
    if (error == QNetworkReply::NoError)
        return false;
    // Connection and proxy errors are numbered below ContentAccessDenied.
    // ProxyAuthenticationRequiredError is one of them but stands for a 407 answer, hence the
    // exception. A 404 with ContentNotFoundError gives false; a connection closed midway through a
    // 200 gives true.
    const bool ofTheConnection = error < QNetworkReply::ContentAccessDenied
        && error != QNetworkReply::ProxyAuthenticationRequiredError;
    return ofTheConnection || status < 400;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    // A missing port counts as the scheme's default, so https with port 443 written out matches
    // https without a port. Going from http to https on one host is a change of origin.
    return a.scheme() == b.scheme() && a.host() == b.host()
        && a.port(a.scheme() == QLatin1String("https") ? 443 : 80)
        == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

struct Transfer
{
    QByteArray body;
    // Tells an abort made for size from other failures, since the reply itself reports just a
    // cancelled operation.
    bool tooLarge = false;
};

} // namespace

RavloHttpProxy::RavloHttpProxy(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_resolver(&RavloHttpProxy::systemLookup)
    , m_policy(&MiniAppAddressFilter::isBlocked)
{
    // A jar of its own, in memory: what one app's requests are given is never sent for another.
    m_network->setCookieJar(new QNetworkCookieJar(m_network));
    // Each redirect has to come back to send(), which checks the new host before asking it;
    // followed inside Qt, it would skip that check.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

RavloHttpProxy::~RavloHttpProxy() = default;

QCoro::Task<std::optional<RavloError>> RavloHttpProxy::checkHost(QString host)
{
    const HostLookup checked = co_await MiniAppHostLookup::reachable(host, m_resolver, m_policy);
    if (!checked.error.isEmpty())
        co_return RavloError::other(checked.error);
    co_return std::nullopt;
}

QCoro::Task<RavloResult> RavloHttpProxy::send(QJsonObject message)
{
    const QJsonValue urlValue = message.value(QLatin1String("url"));
    if (!urlValue.isString())
        co_return RavloResult::failure({RavloError::Case::MissingField, QStringLiteral("url")});
    // StrictMode leaves a malformed address invalid, where the default mode would try to repair
    // it.
    QUrl url(urlValue.toString(), QUrl::StrictMode);
    if (!UrlOpener::isWebUrl(url))
        co_return RavloResult::failure({RavloError::Case::InvalidURL, {}});

    const QJsonValue methodValue = message.value(QLatin1String("method"));
    // Upper case lets the redirect rules below compare with "POST" and "HEAD" whatever the page
    // wrote. A method that is not text counts as GET, while an empty text fails isToken().
    QByteArray method
        = methodValue.isString() ? methodValue.toString().toUpper().toUtf8() : QByteArray("GET");
    if (!isToken(method))
        co_return RavloResult::failure(RavloError::other(QStringLiteral("Invalid HTTP method")));

    QList<std::pair<QByteArray, QByteArray>> headers;
    const QJsonValue headersValue = message.value(QLatin1String("headers"));
    if (headersValue.isObject()) {
        const QJsonObject object = headersValue.toObject();
        // One value that is not text drops the whole set: {"A": "1", "B": 2} sends neither header,
        // and the request still goes out.
        const bool allText
            = std::all_of(object.begin(), object.end(), [](const auto &v) { return v.isString(); });
        for (auto it = object.begin(); allText && it != object.end(); ++it) {
            const QByteArray name = it.key().toUtf8();
            const QByteArray value = it.value().toString().toUtf8();
            if (!isToken(name) || !isFieldValue(value))
                co_return RavloResult::failure(
                    RavloError::other(QStringLiteral("Invalid header: ") + it.key()));
            headers.append({name, value});
        }
    }

    const QJsonValue bodyValue = message.value(QLatin1String("body"));
    // The cap is measured on the UTF-8 bytes, which can outnumber the characters. A body that is
    // not text is sent as empty.
    QByteArray body = bodyValue.isString() ? bodyValue.toString().toUtf8() : QByteArray();
    if (body.size() > MaxBodyBytes)
        co_return RavloResult::failure(
            RavloError::other(QStringLiteral("Request body is larger than 10 MiB")));

    // The proxy can be destroyed while the coroutine waits, so `self` is tested after each wait,
    // before a member is used again.
    QPointer<RavloHttpProxy> self(this);
    for (int redirects = 0;; ++redirects) {
        const std::optional<RavloError> refused = co_await checkHost(url.host());
        if (!self)
            co_return RavloResult::failure({RavloError::Case::HostUnavailable, {}});
        if (refused)
            co_return RavloResult::failure(*refused);

        QNetworkRequest request(url);
        // 60 seconds become 60000 ms. Qt counts this as time without any data moving, and each hop
        // starts afresh.
        request.setTransferTimeout(int(std::chrono::milliseconds(Timeout).count()));
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
            m_network->sendCustomRequest(request, method, body));
        QNetworkReply *r = reply.get();
        auto transfer = std::make_shared<Transfer>();
        QObject::connect(r, &QNetworkReply::metaDataChanged, r, [r, transfer] {
            // A declared length over the cap ends the transfer early; without one, the count in
            // readyRead decides.
            const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > MaxBodyBytes) {
                transfer->tooLarge = true;
                r->abort();
            }
        });
        QObject::connect(r, &QNetworkReply::readyRead, r, [r, transfer] {
            // Asks for at most one byte past the cap, enough to tell a full body from an oversized
            // one: 10485760 bytes pass, 10485761 do not.
            transfer->body += r->read(MaxBodyBytes + 1 - transfer->body.size());
            if (transfer->body.size() > MaxBodyBytes) {
                transfer->tooLarge = true;
                r->abort();
            }
        });
        // finished is not emitted a second time, so waiting on a reply that is already done would
        // never resume.
        if (!r->isFinished())
            co_await qCoro(r, &QNetworkReply::finished);
        if (!self)
            co_return RavloResult::failure({RavloError::Case::HostUnavailable, {}});
        if (transfer->tooLarge)
            co_return RavloResult::failure(RavloError::other(BodyTooLarge));
        // Takes what is still buffered after the last readyRead, under the same cap.
        transfer->body += r->read(MaxBodyBytes + 1 - transfer->body.size());
        if (transfer->body.size() > MaxBodyBytes)
            co_return RavloResult::failure(RavloError::other(BodyTooLarge));

        const QVariant statusValue = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Without a status no HTTP answer came at all, so the reply's error text is all there is
        // to report.
        if (!statusValue.isValid() || isTransportFailure(r->error(), statusValue.toInt()))
            co_return RavloResult::failure(RavloError::other(r->errorString()));
        const int status = statusValue.toInt();
        const QVariant location = r->attribute(QNetworkRequest::RedirectionTargetAttribute);
        // A 304, or a redirect status without a Location, goes to the page as an ordinary answer.
        if (!isRedirect(status) || !location.isValid()) {
            co_return RavloResult::success(QJsonObject {
                {QStringLiteral("status"), status},
                {QStringLiteral("body"), utf8OrEmpty(transfer->body)},
            });
        }

        // The count starts at 0, so up to 11 requests go out: the first and 10 redirects.
        if (redirects == MaxRedirects)
            co_return RavloResult::failure(RavloError::other(QStringLiteral("Too many redirects")));
        // Location may be relative: "/b" answered for a page at "/a" stays on the same host. The
        // scheme is tested again because a redirect can name any.
        const QUrl target = url.resolved(location.toUrl());
        if (!UrlOpener::isWebUrl(target))
            co_return RavloResult::failure({RavloError::Case::InvalidURL, {}});
        // As browsers do: 303, and 301/302 after a POST, go on as GET without the body.
        if ((status == 303 && method != "HEAD")
            || ((status == 301 || status == 302) && method == "POST")) {
            // Later hops keep GET too. A 307 or 308 leaves method and body as they were.
            method = "GET";
            body.clear();
        }
        // Credentials meant for one site are not handed to another.
        if (!sameOrigin(url, target)) {
            // Names are compared in lower case because the page may write them in any case. The
            // removal lasts, even if a later hop returns to the first site.
            headers.removeIf([](const auto &header) {
                const QByteArray name = header.first.toLower();
                return name == "authorization" || name == "cookie";
            });
        }
        url = target;
    }
}
