#include "MiniAppHostLookup.h"

#include <QCoroSignal>
#include <QHostInfo>
#include <QObject>

namespace {

// Delivers one host lookup as a signal a coroutine can wait for.
class LookupWatcher : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void done(const QHostInfo &info);
};

} // namespace

QCoro::Task<MiniAppHostLookup> MiniAppHostLookup::system(QString host)
{
    // Qt keeps lookups in a short-lived cache that its own connections read too, so a request
    // made through Qt after a check connects to the addresses just checked.
    LookupWatcher watcher;
    QHostInfo::lookupHost(host, &watcher,
                          [&watcher](const QHostInfo &info) { Q_EMIT watcher.done(info); });
    const QHostInfo info = co_await qCoro(&watcher, &LookupWatcher::done);
    MiniAppHostLookup lookup;
    lookup.addresses = info.addresses();
    if (info.error() != QHostInfo::NoError || lookup.addresses.isEmpty())
        lookup.error = QStringLiteral("Host not found: ") + host;
    co_return lookup;
}

QCoro::Task<MiniAppHostLookup> MiniAppHostLookup::reachable(QString host, Resolver resolver,
                                                            AddressPolicy policy)
{
    const QHostAddress literal(host);
    MiniAppHostLookup lookup;
    if (!literal.isNull())
        lookup.addresses = {literal};
    else
        lookup = co_await resolver(host);
    if (!lookup.error.isEmpty())
        co_return MiniAppHostLookup {{}, lookup.error};
    if (lookup.addresses.isEmpty())
        co_return MiniAppHostLookup {{}, QStringLiteral("Host not found: ") + host};
    for (const QHostAddress &address : std::as_const(lookup.addresses)) {
        if (policy(address))
            co_return MiniAppHostLookup {{}, QStringLiteral("Blocked address: ") + host, true};
    }
    co_return lookup;
}

#include "MiniAppHostLookup.moc"
