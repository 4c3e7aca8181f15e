#include "Platform/Desktop/TrayIcon.h"
#include "Platform/Desktop/TrayMenuModel.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

// The tray icon with a panel's real watcher on the session bus (status-notifier-watcher, from
// Debian's haskell-status-notifier-item-utils), started and stopped by the test as a panel
// starts, restarts and quits.
class TestRealTrayWatcher : public QObject
{
    Q_OBJECT

private:
    const QString m_watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
    QString m_program;
    std::unique_ptr<QProcess> m_watcher;

    bool watcherOnTheBus() const
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(m_watcherService);
    }

    // Starts the watcher and waits until it holds its name.
    bool startWatcher()
    {
        m_watcher = std::make_unique<QProcess>();
        m_watcher->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_watcher->start(m_program, {});
        if (!m_watcher->waitForStarted(5000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!watcherOnTheBus() && waited.elapsed() < 5000)
            QTest::qWait(10);
        return watcherOnTheBus();
    }

    void stopWatcher()
    {
        if (!m_watcher)
            return;
        m_watcher->terminate();
        if (!m_watcher->waitForFinished(3000)) {
            m_watcher->kill();
            m_watcher->waitForFinished(3000);
        }
        m_watcher.reset();
        QTRY_VERIFY(!watcherOnTheBus());
    }

    // The items the watcher lists, as a host reads them.
    QStringList registeredItems() const
    {
        QDBusMessage get = QDBusMessage::createMethodCall(
            m_watcherService, QStringLiteral("/StatusNotifierWatcher"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << m_watcherService << QStringLiteral("RegisteredStatusNotifierItems");
        const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 2000);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {};
        return reply.arguments().constFirst().value<QDBusVariant>().variant().toStringList();
    }

    static QIcon icon()
    {
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::white);
        return QIcon(pixmap);
    }

private Q_SLOTS:
    void init()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no D-Bus session bus");
        if (watcherOnTheBus())
            QSKIP("another tray watcher runs on this bus");
        m_program = QStandardPaths::findExecutable(QStringLiteral("status-notifier-watcher"));
        if (m_program.isEmpty())
            QSKIP("status-notifier-watcher is not installed (scripts/setup.sh installs it)");
        QVERIFY(startWatcher());
    }

    void cleanup() { stopWatcher(); }

    // The watcher lists the icon; it lists it again after the panel restarted (a new watcher
    // takes its name a moment before its object is up), and drops it when the program lets it
    // go.
    void theWatcherKeepsTheIconAcrossAPanelRestart()
    {
        auto tray = std::make_unique<TrayIcon>(icon(), QStringLiteral("Brimlet"));
        tray->menu()->addItem(QStringLiteral("Quit"), [] {});
        QVERIFY(tray->show());
        QCOMPARE(tray->host(), TrayIcon::Host::StatusNotifier);
        QTRY_COMPARE(registeredItems().size(), 1);
        QVERIFY(registeredItems().constFirst().startsWith(
            QStringLiteral("org.kde.StatusNotifierItem-")));

        for (int restart = 0; restart < 3; ++restart) {
            stopWatcher();
            QVERIFY(startWatcher());
            QTRY_COMPARE_WITH_TIMEOUT(registeredItems().size(), 1, 8000);
            QCOMPARE(tray->host(), TrayIcon::Host::StatusNotifier);
        }

        tray.reset();
        QTRY_VERIFY(registeredItems().isEmpty());
    }
};

QTEST_MAIN(TestRealTrayWatcher)
#include "tst_realtraywatcher.moc"
