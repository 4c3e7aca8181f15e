#pragma once

#include <QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <functional>

// The addresses of a host name, or the reason there are none; and the rule every connection a
// page makes passes: a name is judged by every address it resolves to, so a name that leads to
// this computer or the local network is refused as the address itself would be.
struct MiniAppHostLookup
{
    QList<QHostAddress> addresses;
    QString error;
    bool refused = false; // an address out of reach, rather than no address at all

    using Resolver = std::function<QCoro::Task<MiniAppHostLookup>(QString host)>;
    // Whether an address is out of a page's reach.
    using AddressPolicy = std::function<bool(const QHostAddress &)>;

    // The system's resolver, answered on the calling thread's event loop.
    static QCoro::Task<MiniAppHostLookup> system(QString host);
    // The addresses of `host` (a name, or an address written out) that a page may connect to:
    // all of them, or none with the error "Blocked address: " + host when any is refused, or the
    // lookup's own error.
    static QCoro::Task<MiniAppHostLookup> reachable(QString host, Resolver resolver,
                                                    AddressPolicy policy);
};
