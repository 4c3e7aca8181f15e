#pragma once

#include "MiniApps/Proxy/MiniAppProxyHead.h"
#include "MiniApps/Proxy/MiniAppProxyListener.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>
#include <optional>

class QTcpSocket;

// One connection of the web engine to its forward proxy, on the proxy's thread. It reads one
// request head in the time and size allowed; finds the server's addresses and refuses the
// request when any is out of a page's reach (403 "Blocked address: " + host), or when there is
// none (502); connects to one of the very addresses it checked, so the name is never looked up
// a second time; then passes the bytes both ways until either side closes. Names under
// localhost reach only the file server, on 127.0.0.1 at its port. Quiet tunnels stay open (a
// WebSocket may say nothing for long); what one side sends waits in memory only up to a bound,
// and the other is read no further meanwhile.
class MiniAppProxyConnection : public QObject
{
    Q_OBJECT

public:
    using Rules = MiniAppProxyListener::Rules;

    MiniAppProxyConnection(QTcpSocket *client, Rules rules, QObject *parent);
    ~MiniAppProxyConnection() override;

private:
    enum class Stage { Head, Resolving, Connecting, Relaying, Ending };

    void readHead();
    void resolve();
    void resolved(const MiniAppHostLookup &lookup);
    void connectNext();
    void serverConnected();
    void pump();
    void passResponse(QByteArray bytes);
    void clientClosed();
    void serverClosed();
    void timedOut();
    void refuse(int status, const QString &text);
    void finishIfClosed();

    QTcpSocket *m_client;
    QTcpSocket *m_server = nullptr;
    Rules m_rules;
    Stage m_stage = Stage::Head;
    QTimer m_deadline;
    QByteArray m_head; // the head as it arrives, then what followed it
    std::optional<MiniAppProxyHead::Request> m_request;
    QList<QHostAddress> m_addresses; // those still to try
    bool m_responseHeadPassed = true; // false while a plain request's answer head is awaited
    QByteArray m_responseHead;
    bool m_finished = false;
};
