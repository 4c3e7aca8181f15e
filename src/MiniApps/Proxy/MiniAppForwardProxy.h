#pragma once

#include "MiniApps/Proxy/MiniAppProxyListener.h"

#include <QThread>
#include <memory>

// A forward proxy on 127.0.0.1 through which the mini-apps' traffic leaves: the web engine's
// pages (every request, WebSocket and beacon of theirs) and the program's own fetches on an
// app's behalf. It judges each connection by the address it goes to after name resolution, as
// the bridge's HTTP does (MiniAppAddressFilter), and connects to the address it judged, so a
// name that resolves to this computer or the local network reaches nothing, whatever the page
// wrote. Names under localhost reach only the file server that serves the apps' own origins.
// It serves this process alone (MiniAppProxyListener). Its connections run on the thread
// "app.brimlet.miniapp-proxy"; the port is picked by the system at each start.
class MiniAppForwardProxy
{
public:
    using Limits = MiniAppProxyListener::Limits;

    explicit MiniAppForwardProxy(Limits limits = {});
    ~MiniAppForwardProxy();
    MiniAppForwardProxy(const MiniAppForwardProxy &) = delete;
    MiniAppForwardProxy &operator=(const MiniAppForwardProxy &) = delete;

    // Listens unless it already does; false when it cannot.
    bool start();
    // Closes the listener and every connection and ends the thread.
    void stop();
    quint16 port() const { return m_port; }
    int openConnectionCount() const { return m_shared->openConnections; }

    // Tests resolve names of their own and let their stand-in servers through; connections
    // made later go by what was set last.
    void setResolver(MiniAppHostLookup::Resolver resolver);
    void setAddressPolicy(MiniAppHostLookup::AddressPolicy policy);
    // Where the apps' own origins are served: the file server's port as it is now (called on the
    // proxy's thread).
    void setLocalServerPort(std::function<quint16()> port);

private:
    std::shared_ptr<MiniAppProxyListener::Shared> m_shared;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<MiniAppProxyListener> m_listener;
    quint16 m_port = 0;
};
