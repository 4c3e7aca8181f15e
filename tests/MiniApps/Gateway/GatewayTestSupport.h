#pragma once

// What the gateway tests share: a stand-in for the island that records what the gateway asks of
// it, and a raw loopback client that keeps the main thread's event loop running while it waits
// (the gateway routes every request there).

#include "MiniApps/Gateway/MiniAppGatewayRouting.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

namespace GatewayTest {

class FakeRouter : public QObject, public MiniAppGatewayRouting
{
public:
    QJsonArray apps {QJsonObject {{QStringLiteral("id"), QStringLiteral("app.test.one")},
                                  {QStringLiteral("name"), QStringLiteral("One")},
                                  {QStringLiteral("version"), QStringLiteral("1.0")},
                                  {QStringLiteral("permissions"), QJsonArray {}}}};
    Result proposeResult
        = Result::ok({{QStringLiteral("status"), QStringLiteral("awaiting_confirmation")}});
    Result openResult = Result::ok({{QStringLiteral("status"), QStringLiteral("opened")}});
    QString markdown = QStringLiteral("# Spec");
    // Keeps the main thread busy this long in every call, as a stuck island would.
    int busyMs = 0;

    QStringList calls;

    QJsonArray gatewayListApps() override
    {
        busy();
        calls.append(QStringLiteral("list"));
        return apps;
    }
    Result gatewayProposeInstall(const QString &packagePath) override
    {
        busy();
        calls.append(QStringLiteral("propose ") + packagePath);
        return proposeResult;
    }
    Result gatewayOpenApp(const QString &id) override
    {
        busy();
        calls.append(QStringLiteral("open ") + id);
        return openResult;
    }
    QString gatewaySpecMarkdown() override
    {
        busy();
        calls.append(QStringLiteral("documents"));
        return markdown;
    }
    QObject *object() override { return this; }

private:
    void busy()
    {
        if (busyMs > 0)
            QThread::msleep(static_cast<unsigned long>(busyMs));
    }
};

// One HTTP answer as received.
struct Answer
{
    QByteArray raw;
    bool closed = false; // the server closed the connection

    QByteArray statusLine() const { return raw.left(raw.indexOf("\r\n")); }
    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : raw.left(raw.indexOf("\r\n\r\n")).split('\n')) {
            if (line.startsWith(name + ": "))
                return line.mid(name.size() + 2).trimmed();
        }
        return {};
    }
    QByteArray body() const
    {
        const qsizetype end = raw.indexOf("\r\n\r\n");
        return end < 0 ? QByteArray() : raw.mid(end + 4);
    }
    QJsonObject json() const { return QJsonDocument::fromJson(body()).object(); }
};

// Sends `pieces` one after another (`pauseMs` between them) and collects all the server sends
// until it closes or `waitMs` pass, with the event loop running.
inline Answer exchange(quint16 port, const QList<QByteArray> &pieces, int waitMs = 5000,
                       int pauseMs = 0)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000))
        return {"no connection", false};
    for (const QByteArray &piece : pieces) {
        socket.write(piece);
        socket.flush();
        if (pauseMs > 0)
            QTest::qWait(pauseMs);
    }
    Answer answer;
    answer.closed = QTest::qWaitFor(
        [&] {
            answer.raw += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        waitMs);
    answer.raw += socket.readAll();
    return answer;
}

inline Answer exchange(quint16 port, const QByteArray &request, int waitMs = 5000)
{
    return exchange(port, QList<QByteArray> {request}, waitMs);
}

} // namespace GatewayTest
