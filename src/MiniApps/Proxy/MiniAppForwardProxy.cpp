/*
 * Runs a listener on a thread of its own and shares one set of rules with it. start() and stop()
 * hand their work to that thread and wait, while the setters change the rules under the shared
 * lock. A port of 0 means not listening.
 */
#include "MiniAppForwardProxy.h"

#include "MiniApps/Bridge/MiniAppAddressFilter.h"

namespace {

const QString ThreadName = QStringLiteral("app.brimlet.miniapp-proxy");

} // namespace

MiniAppForwardProxy::MiniAppForwardProxy(Limits limits)
    : m_shared(std::make_shared<MiniAppProxyListener::Shared>())
{
    // No lock is needed yet, as the listener that shares these rules is created only in start().
    m_shared->rules.resolver = &MiniAppHostLookup::system;
    m_shared->rules.policy = &MiniAppAddressFilter::isBlocked;
    m_shared->rules.limits = limits;
}

MiniAppForwardProxy::~MiniAppForwardProxy()
{
    stop();
}

bool MiniAppForwardProxy::start()
{
    if (m_port != 0)
        return true;
    // A failed listen keeps the thread and listener, so the next start() only repeats the listen
    // call.
    if (!m_thread) {
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(ThreadName);
        m_listener = std::make_unique<MiniAppProxyListener>(m_shared);
        m_listener->moveToThread(m_thread.get());
        m_thread->start();
    }
    // Waits for the other thread, so calling this from the proxy's own thread would deadlock.
    QMetaObject::invokeMethod(m_listener.get(), &MiniAppProxyListener::listen,
                              Qt::BlockingQueuedConnection, &m_port);
    return m_port != 0;
}

void MiniAppForwardProxy::stop()
{
    if (!m_thread)
        return;
    // Shutdown needs the thread's event loop still running; the listener is deleted only after
    // wait(), when nothing can run on it.
    QMetaObject::invokeMethod(m_listener.get(), &MiniAppProxyListener::shutdown,
                              Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    m_listener.reset();
    m_thread.reset();
    m_port = 0;
}

void MiniAppForwardProxy::setResolver(MiniAppHostLookup::Resolver resolver)
{
    QMutexLocker locker(&m_shared->lock);
    m_shared->rules.resolver = std::move(resolver);
}

void MiniAppForwardProxy::setAddressPolicy(MiniAppHostLookup::AddressPolicy policy)
{
    QMutexLocker locker(&m_shared->lock);
    m_shared->rules.policy = std::move(policy);
}

void MiniAppForwardProxy::setLocalServerPort(std::function<quint16()> port)
{
    QMutexLocker locker(&m_shared->lock);
    m_shared->rules.localServerPort = std::move(port);
}
