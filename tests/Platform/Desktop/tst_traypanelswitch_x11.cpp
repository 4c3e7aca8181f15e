#include "FakeTrayManager.h"
#include "FakeTrayWatcher.h"
#include "Platform/Desktop/TrayIcon.h"
#include "Platform/Desktop/TrayMenuModel.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QPixmap>
#include <QWindow>
#include <QtTest>

// The tray icon with both trays on the desktop: an X tray, and a panel's watcher that may have
// no panel drawing from it yet.
class TestTrayPanelSwitch : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeTrayWatcher> m_watcher;
    std::unique_ptr<FakeTrayManager> m_manager;

    // The program's tray icon with its menu.
    static std::unique_ptr<TrayIcon> trayWithMenu()
    {
        auto tray = std::make_unique<TrayIcon>(icon(), QStringLiteral("Brimlet"));
        tray->menu()->addItem(QStringLiteral("Quit"), [] {});
        return tray;
    }

    static QIcon icon()
    {
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    }

    static bool hasWindow(uint32_t id)
    {
        const QWindowList windows = QGuiApplication::allWindows();
        return std::any_of(windows.cbegin(), windows.cend(),
                           [id](QWindow *window) { return window->winId() == id; });
    }

private Q_SLOTS:
    void init()
    {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs an X server");
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no D-Bus session bus");
        if (FakeTrayWatcher::otherWatcherOnBus())
            QSKIP("a real tray watcher runs on this bus");
        m_watcher = std::make_unique<FakeTrayWatcher>();
        QVERIFY(m_watcher->putUpObject());
        m_manager = std::make_unique<FakeTrayManager>();
        m_manager->start();
    }

    void cleanup()
    {
        if (m_manager)
            m_manager->stop();
        m_manager.reset();
        m_watcher.reset();
    }

    // A watcher that no panel draws from would show nothing: the X tray takes the icon. When a
    // panel starts drawing the watcher's items, the icon moves there and leaves the X tray.
    void theXTrayHasTheIconUntilAPanelDraws()
    {
        m_watcher->host = false;
        QVERIFY(m_watcher->takeName());
        const auto tray = trayWithMenu();
        QVERIFY(tray->show());
        QTRY_COMPARE(tray->host(), TrayIcon::Host::XEmbed);
        QList<uint32_t> requests;
        QTRY_VERIFY((requests += m_manager->dockRequests()).size() == 1);
        const uint32_t iconWindow = requests.first();
        QVERIFY(hasWindow(iconWindow));
        QVERIFY(m_watcher->items.isEmpty());

        m_watcher->host = true;
        Q_EMIT m_watcher->StatusNotifierHostRegistered();
        QTRY_COMPARE(tray->host(), TrayIcon::Host::StatusNotifier);
        QTRY_COMPARE(m_watcher->items.size(), 1);
        QVERIFY(!hasWindow(iconWindow));
    }

    // With a panel drawing from the watcher, the icon goes there and never to the X tray.
    void aDrawingPanelComesFirst()
    {
        QVERIFY(m_watcher->takeName());
        const auto tray = trayWithMenu();
        QVERIFY(tray->show());
        QTRY_COMPARE(tray->host(), TrayIcon::Host::StatusNotifier);
        QTRY_COMPARE(m_watcher->items.size(), 1);
        QTest::qWait(200);
        QVERIFY(m_manager->dockRequests().isEmpty());
    }

    // When the panel goes for good (its watcher quits, or no panel draws from the watcher any
    // more), the X tray takes the icon; a panel that draws again takes it back.
    void thePanelGoingHandsTheIconToTheXTray_data()
    {
        QTest::addColumn<bool>("watcherQuits");
        QTest::newRow("the watcher quits") << true;
        QTest::newRow("the panel stops drawing") << false;
    }

    void thePanelGoingHandsTheIconToTheXTray()
    {
        QFETCH(bool, watcherQuits);
        QVERIFY(m_watcher->takeName());
        const auto tray = trayWithMenu();
        QVERIFY(tray->show());
        QTRY_COMPARE(m_watcher->items.size(), 1);
        QCOMPARE(tray->host(), TrayIcon::Host::StatusNotifier);
        const QString item = m_watcher->items.first();

        m_watcher->host = false;
        if (watcherQuits)
            QVERIFY(m_watcher->dropName());
        else
            Q_EMIT m_watcher->StatusNotifierHostUnregistered();
        // a moment for the panel to come back first
        QTest::qWait(TrayIcon::PanelGoneGraceMs / 2);
        QCOMPARE(tray->host(), TrayIcon::Host::StatusNotifier);
        QVERIFY(m_manager->dockRequests().isEmpty());

        QTRY_COMPARE_WITH_TIMEOUT(tray->host(), TrayIcon::Host::XEmbed,
                                  TrayIcon::PanelGoneGraceMs * 2);
        QList<uint32_t> requests;
        QTRY_VERIFY((requests += m_manager->dockRequests()).size() == 1);
        QVERIFY(hasWindow(requests.first()));
        // the item left the bus, so a watcher keeps no icon that shows nowhere
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(item));

        // (a watcher takes the same item twice as once: only that it is taken again counts)
        m_watcher->items.clear();
        m_watcher->host = true;
        if (watcherQuits)
            QVERIFY(m_watcher->takeName());
        else
            Q_EMIT m_watcher->StatusNotifierHostRegistered();
        QTRY_COMPARE(tray->host(), TrayIcon::Host::StatusNotifier);
        QTRY_VERIFY(m_watcher->items.contains(item));
        QVERIFY(!hasWindow(requests.first()));
    }

    // A panel that restarts is back before the grace is over: the icon stays with it.
    void aRestartingPanelKeepsTheIcon()
    {
        QVERIFY(m_watcher->takeName());
        const auto tray = trayWithMenu();
        QVERIFY(tray->show());
        QTRY_COMPARE(m_watcher->items.size(), 1);
        const QString item = m_watcher->items.first();

        QVERIFY(m_watcher->dropName());
        QTest::qWait(300);
        m_watcher->items.clear();
        QVERIFY(m_watcher->takeName());
        QTRY_VERIFY(m_watcher->items.contains(item)); // taken again by the new watcher
        QTest::qWait(TrayIcon::PanelGoneGraceMs + 500);
        QCOMPARE(tray->host(), TrayIcon::Host::StatusNotifier);
        QVERIFY(m_manager->dockRequests().isEmpty());
    }
};

QTEST_MAIN(TestTrayPanelSwitch)
#include "tst_traypanelswitch_x11.moc"
