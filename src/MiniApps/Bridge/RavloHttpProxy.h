#pragma once

#include "MiniApps/Bridge/MiniAppHostLookup.h"
#include "MiniApps/Bridge/RavloResult.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>

class QNetworkAccessManager;

// The bridge's "http" message: one request on a page's behalf, outside the page's own origin
// rules. Only http and https; the host's addresses are checked after name resolution and again
// for every redirect, so a page reaches neither this computer nor the local network (a name that
// resolves to such an address, or a redirect to one, is refused with "Blocked address: " and the
// host). Request and response bodies are capped. Each proxy keeps its own cookies, so apps share
// none. Main thread.
class RavloHttpProxy : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype MaxBodyBytes = 10 * 1024 * 1024;
    static constexpr int MaxRedirects = 10;
    static constexpr std::chrono::seconds Timeout {60};

    using HostLookup = MiniAppHostLookup;
    using Resolver = MiniAppHostLookup::Resolver;
    using AddressPolicy = MiniAppHostLookup::AddressPolicy;

    explicit RavloHttpProxy(QObject *parent = nullptr);
    ~RavloHttpProxy() override;

    // Tests resolve names of their own and let the loopback fixture server through.
    void setResolver(Resolver resolver) { m_resolver = std::move(resolver); }
    void setAddressPolicy(AddressPolicy policy) { m_policy = std::move(policy); }

    // `message` holds `url` (text, required), `method`, `headers` and `body`; the value is
    // {"status", "body"} for any status, the body as UTF-8 (empty when it is not). A body that
    // did not arrive whole (the connection broke, or it did not inflate) fails the request.
    QCoro::Task<RavloResult> send(QJsonObject message);

    static QCoro::Task<HostLookup> systemLookup(QString host)
    {
        return MiniAppHostLookup::system(std::move(host));
    }

private:
    // The host's first refused address or lookup failure, as the page's error; none when every
    // address may be reached.
    QCoro::Task<std::optional<RavloError>> checkHost(QString host);

    QNetworkAccessManager *m_network = nullptr;
    Resolver m_resolver;
    AddressPolicy m_policy;
};
