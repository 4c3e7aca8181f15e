/*
 * Checks that a server can tell, from the two ends of an accepted connection, whether this process
 * opened it. madeHere() puts the question from the server's side, where the peer is the client. A
 * socket of the test's own and one opened by a bash child reach the same server and must give
 * opposite answers.
 */
#include "Platform/Process/LoopbackPeer.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// Whose connection a loopback server is holding: this process's own, or another program's.
class TestLoopbackPeer : public QObject
{
    Q_OBJECT

private:
    static bool madeHere(QTcpSocket *accepted)
    {
        return LoopbackPeer::isThisProcess(accepted->peerAddress(), accepted->peerPort(),
                                           accepted->localAddress(), accepted->localPort());
    }

private Q_SLOTS:
    void tellsThisProcessFromAnother_data()
    {
        QTest::addColumn<QHostAddress>("address");
        QTest::newRow("IPv4") << QHostAddress(QHostAddress::LocalHost);
        QTest::newRow("IPv6") << QHostAddress(QHostAddress::LocalHostIPv6);
    }
    void tellsThisProcessFromAnother()
    {
        QFETCH(QHostAddress, address);
        QTcpServer server;
        if (!server.listen(address))
            QSKIP("no such loopback address here");

        QTcpSocket own;
        own.connectToHost(address, server.serverPort());
        QVERIFY(own.waitForConnected(2000));
        QVERIFY(server.waitForNewConnection(2000));
        QVERIFY(madeHere(server.nextPendingConnection()));

        QProcess other;
        // bash opens the connection itself through /dev/tcp on descriptor 3, and the sleep keeps
        // it open, so the socket still has an owner when it is looked up.
        other.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"),
                     QStringLiteral("exec 3<>/dev/tcp/%1/%2 && sleep 5")
                         .arg(address.toString())
                         .arg(server.serverPort())});
        QVERIFY(server.waitForNewConnection(5000));
        QVERIFY(!madeHere(server.nextPendingConnection()));
        other.kill();
        other.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestLoopbackPeer)
#include "tst_loopbackpeer.moc"
