/*
 * Starts several SingleInstance objects inside one process and checks who becomes primary and
 * whether a later one's request reaches it. claim() or findRunning() comes before sendAction();
 * the request then arrives as a signal on the first object, which needs the event loop, so the
 * tests wait with QTRY macros. Bus cases use busOptions() and a name of their own; the rest use
 * lockOptions() on a temporary folder, where a lock and a local socket do the work. An object
 * gives up its claim when destroyed, so scopes mark when an instance ends.
 */
#include "Platform/Process/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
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
    const QString m_service
        = QStringLiteral("app.brimlet.BrimletTest%1").arg(QCoreApplication::applicationPid());
    // Shared by the bus cases: an instance on the bus holds the lock here too, so a launch without
    // the bus can meet it.
    QTemporaryDir m_lockFolder;

    // Two objects that live at once need different connection names: in Qt the same name means the
    // same connection, and the bus would see one owner, not two.
    SingleInstance::Options busOptions(const QString &connection) const
    {
        SingleInstance::Options options;
        options.serviceName = m_service;
        options.busConnectionName = connection;
        options.dataDirectory = m_lockFolder.path();
        return options;
    }

    // Turning the bus off stands for a launch that sees none; the folder then decides whom it
    // meets.
    static SingleInstance::Options lockOptions(const QString &folder)
    {
        SingleInstance::Options options;
        options.useSessionBus = false;
        options.dataDirectory = folder;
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
            // The scope ends the second launch right after it has sent, so the action has to
            // arrive though its sender is gone.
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
        activate << QVariantMap {};
        // The called object lives in this same thread. BlockWithGui keeps the event loop turning
        // during the call, so the object can answer; a plain block would hold it up until the 5000
        // ms run out.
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
        // Asks for the same name and the same folder as the instance just destroyed, on a new
        // connection.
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
        // The channels differ: the first reports DBus, yet it is also reached through the socket
        // that goes with the folder.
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
        // Connects without a SingleInstance, as a foreign program would, so the line arrives raw.
        stray.connectToServer(dir.path() + QStringLiteral("/instance.socket"));
        QVERIFY(stray.waitForConnected(2000));
        // Has to be set before the line is written. It also makes the test fail if the warning
        // does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unknown request")));
        stray.write("rm -rf /\n");
        // The first instance drops the connection after the bad line; waiting for that makes sure
        // the line has been handled before the count is checked.
        QTRY_VERIFY(stray.state() == QLocalSocket::UnconnectedState);
        QCOMPARE(actions.count(), 1);
    }

    // Launches on the same data folder meet at its lock whatever runtime folder their
    // environment names (or none): the second one finds the first and hands it its request.
    // Launches on different data folders each run.
    void oneInstancePerDataFolder_data()
    {
        // Folder names are taken below the test's temporary root; an empty runtime name means
        // XDG_RUNTIME_DIR is unset. secondRuns is true where the second launch must become primary
        // in its own right.
        QTest::addColumn<QString>("firstRuntime");
        QTest::addColumn<QString>("secondRuntime");
        QTest::addColumn<QString>("secondData");
        QTest::addColumn<bool>("secondRuns");

        QTest::newRow("same data, same runtime folder") << "a"
                                                        << "a"
                                                        << "same" << false;
        QTest::newRow("same data, another runtime folder") << "a"
                                                           << "b"
                                                           << "same" << false;
        QTest::newRow("same data, no runtime folder") << "a"
                                                      << ""
                                                      << "same" << false;
        QTest::newRow("same data, first without a runtime folder") << ""
                                                                   << "b"
                                                                   << "same" << false;
        QTest::newRow("same data through a link") << "a"
                                                  << "b"
                                                  << "link" << false;
        QTest::newRow("other data, same runtime folder") << "a"
                                                         << "a"
                                                         << "other" << true;
    }

    void oneInstancePerDataFolder()
    {
        QFETCH(QString, firstRuntime);
        QFETCH(QString, secondRuntime);
        QFETCH(QString, secondData);
        QFETCH(bool, secondRuns);

        QTemporaryDir root;
        QDir(root.path()).mkpath(QStringLiteral("a"));
        QDir(root.path()).mkpath(QStringLiteral("b"));
        const QString data = root.filePath(QStringLiteral("data/Brimlet"));
        // The test has not created data at this point, so the link is made ahead of its target.
        // linked/Brimlet and data/Brimlet then name one folder, which comparing the path texts
        // would miss.
        QVERIFY(QFile::link(root.filePath(QStringLiteral("data")),
                            root.filePath(QStringLiteral("linked"))));
        const QString seconds = secondData == u"same"_qs ? data
            : secondData == u"link"_qs ? root.filePath(QStringLiteral("linked/Brimlet"))
                                       : root.filePath(QStringLiteral("other/Brimlet"));
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        const auto runtimeFolder = [&](const QString &name) {
            if (name.isEmpty())
                qunsetenv("XDG_RUNTIME_DIR");
            else
                qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath(name)));
        };

        // The variable is switched before each object is built, so both its construction and its
        // claim() run under that launch's environment.
        runtimeFolder(firstRuntime);
        SingleInstance first(lockOptions(data));
        QCOMPARE(first.claim(), SingleInstance::Role::Primary);
        QSignalSpy actions(&first, &SingleInstance::actionRequested);

        runtimeFolder(secondRuntime);
        SingleInstance second(lockOptions(seconds));
        // Kept in a variable, as the checks come after the environment has been put back.
        const SingleInstance::Role role = second.claim();
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        // Another data folder: both launches run, and there is nobody to hand a request to.
        if (secondRuns) {
            QCOMPARE(role, SingleInstance::Role::Primary);
            return;
        }
        QCOMPARE(role, SingleInstance::Role::Secondary);
        QVERIFY(second.sendAction(QStringLiteral("openSettings")));
        QTRY_COMPARE(actions.count(), 1);
    }

    // A launch that cannot run (no display) finds the running instance without taking its
    // place, and finds none once it is gone.
    void findingTheRunningInstanceTakesNothing()
    {
        QTemporaryDir dir;
        // The looker does not call claim(). It is asked before, during and after the first
        // instance's life, so its answer has to be found afresh each time.
        SingleInstance looker(lockOptions(dir.path()));
        QVERIFY(!looker.findRunning());
        {
            SingleInstance first(lockOptions(dir.path()));
            QCOMPARE(first.claim(), SingleInstance::Role::Primary);
            QSignalSpy actions(&first, &SingleInstance::actionRequested);
            QVERIFY(looker.findRunning());
            QVERIFY(looker.sendAction(QStringLiteral("toggleIsland")));
            QTRY_COMPARE(actions.count(), 1);
            // the looker took no lock: the next launch is still the second one
            SingleInstance next(lockOptions(dir.path()));
            QCOMPARE(next.claim(), SingleInstance::Role::Secondary);
        }
        QVERIFY(!looker.findRunning());
    }

    // With no folder to lock there is nothing to guard with, so the instance runs as primary
    // without a channel, and sendAction() returns false, having nobody to reach.
    void unusableLockFolderStillRuns()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("file")));
        // Opening it for writing is what creates the file.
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
