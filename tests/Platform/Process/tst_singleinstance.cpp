#include "Platform/Process/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Two instances in one process: each talks over its own bus connection, as two processes would.
// CTest runs under a private session bus (dbus-run-session); without one the bus cases skip.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    // A name of its own, so a Brimlet running on the same bus is never disturbed.
    const QString m_service = QStringLiteral("app.brimlet.BrimletTest%1").arg(QCoreApplication::applicationPid());
    QTemporaryDir m_lockFolder;

    SingleInstance::Options busOptions(const QString &connection) const
    {
        SingleInstance::Options options;
        options.serviceName = m_service;
        options.busConnectionName = connection;
        options.lockDirectory = m_lockFolder.path();
        return options;
    }

    static SingleInstance::Options lockOptions(const QString &folder)
    {
        SingleInstance::Options options;
        options.useSessionBus = false;
        options.lockDirectory = folder;
        return options;
    }

private Q_SLOTS:
    void secondLaunchHandsTheActionOverTheBus()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no D-Bus session bus");
        SingleInstance first(busOptions(QStringLiteral("first")));
        QCOMPARE(first.claim(), SingleInstance::Role::Primary);
        QCOMPARE(first.channel(), SingleInstance::Channel::DBus);
        QSignalSpy actions(&first, &SingleInstance::actionRequested);

        {
            SingleInstance second(busOptions(QStringLiteral("second")));
            QCOMPARE(second.claim(), SingleInstance::Role::Secondary);
            QVERIFY(second.sendAction(QStringLiteral("toggleIsland")));
        }
        QTRY_COMPARE(actions.count(), 1);
        QCOMPARE(actions.first().first().toString(), QStringLiteral("toggleIsland"));

        // Any program may call the standard interface.
        QSignalSpy activations(&first, &SingleInstance::activateRequested);
        QDBusMessage activate = QDBusMessage::createMethodCall(
            m_service, SingleInstance::ObjectPath, SingleInstance::InterfaceName,
            QStringLiteral("Activate"));
        activate << QVariantMap{};
        QDBusConnection::sessionBus().call(activate, QDBus::BlockWithGui, 5000);
        QTRY_COMPARE(activations.count(), 1);
    }

    void nameIsFreedWhenTheInstanceEnds()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no D-Bus session bus");
        {
            SingleInstance first(busOptions(QStringLiteral("first")));
            QCOMPARE(first.claim(), SingleInstance::Role::Primary);
        }
        SingleInstance next(busOptions(QStringLiteral("next")));
        QCOMPARE(next.claim(), SingleInstance::Role::Primary);
    }

    // The running instance holds the lock as well as the name: a launch that sees no session
    // bus (or another one) is still the second instance, and its request reaches the first.
    void aLaunchWithoutTheBusReachesTheInstanceOnIt()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no D-Bus session bus");
        SingleInstance first(busOptions(QStringLiteral("first")));
        QCOMPARE(first.claim(), SingleInstance::Role::Primary);
        QCOMPARE(first.channel(), SingleInstance::Channel::DBus);
        QSignalSpy actions(&first, &SingleInstance::actionRequested);

        SingleInstance second(lockOptions(m_lockFolder.path()));
        QCOMPARE(second.claim(), SingleInstance::Role::Secondary);
        QCOMPARE(second.channel(), SingleInstance::Channel::LocalSocket);
        QVERIFY(second.sendAction(QStringLiteral("openSettings")));
        QTRY_COMPARE(actions.count(), 1);
        QCOMPARE(actions.first().first().toString(), QStringLiteral("openSettings"));
    }

    void lockFileWithoutABus()
    {
        QTemporaryDir dir;
        SingleInstance first(lockOptions(dir.path()));
        QCOMPARE(first.claim(), SingleInstance::Role::Primary);
        QCOMPARE(first.channel(), SingleInstance::Channel::LocalSocket);
        QSignalSpy actions(&first, &SingleInstance::actionRequested);

        SingleInstance second(lockOptions(dir.path()));
        QCOMPARE(second.claim(), SingleInstance::Role::Secondary);
        QVERIFY(second.sendAction(QStringLiteral("toggleIsland")));
        QTRY_COMPARE(actions.count(), 1);
        QCOMPARE(actions.first().first().toString(), QStringLiteral("toggleIsland"));

        // A stray line on the socket is ignored, not taken for an action.
        QLocalSocket stray;
        stray.connectToServer(dir.path() + QStringLiteral("/instance.socket"));
        QVERIFY(stray.waitForConnected(2000));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unknown request")));
        stray.write("rm -rf /\n");
        QTRY_VERIFY(stray.state() == QLocalSocket::UnconnectedState);
        QCOMPARE(actions.count(), 1);
    }

    void unusableLockFolderStillRuns()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A folder path that runs through a plain file cannot be created.
        SingleInstance instance(lockOptions(dir.filePath(QStringLiteral("file/lock"))));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("without a guard")));
        QCOMPARE(instance.claim(), SingleInstance::Role::Primary);
        QCOMPARE(instance.channel(), SingleInstance::Channel::None);
        QVERIFY(!instance.sendAction(QStringLiteral("toggleIsland")));
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
