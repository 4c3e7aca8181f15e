#include "FakeTrayManager.h"
#include "FakeTrayWatcher.h"
#include "Platform/Desktop/TrayIcon.h"
#include "Platform/Desktop/TrayMenuModel.h"

#include <QDBusConnection>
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
    }

    void cleanup() { m_watcher.reset(); }

    // A watcher that no panel draws from would show nothing: the X tray takes the icon. When a
    // panel starts drawing the watcher's items, the icon moves there and leaves the X tray.
    void theXTrayHasTheIconUntilAPanelDraws()
    {
        FakeTrayManager manager;
        manager.start();
        m_watcher->host = false;
        QVERIFY(m_watcher->takeName());
        TrayIcon tray(icon(), QStringLiteral("Brimlet"));
        tray.menu()->addItem(QStringLiteral("Quit"), [] {});
        QVERIFY(tray.show());
        QTRY_COMPARE(tray.host(), TrayIcon::Host::XEmbed);
        QList<uint32_t> requests;
        QTRY_VERIFY((requests += manager.dockRequests()).size() == 1);
        const uint32_t iconWindow = requests.first();
        QVERIFY(hasWindow(iconWindow));
        QVERIFY(m_watcher->items.isEmpty());

        m_watcher->host = true;
        Q_EMIT m_watcher->StatusNotifierHostRegistered();
        QTRY_COMPARE(tray.host(), TrayIcon::Host::StatusNotifier);
        QTRY_COMPARE(m_watcher->items.size(), 1);
        QVERIFY(!hasWindow(iconWindow));
        manager.stop();
    }

    // With a panel drawing from the watcher, the icon goes there and never to the X tray.
    void aDrawingPanelComesFirst()
    {
        FakeTrayManager manager;
        manager.start();
        QVERIFY(m_watcher->takeName());
        TrayIcon tray(icon(), QStringLiteral("Brimlet"));
        tray.menu()->addItem(QStringLiteral("Quit"), [] {});
        QVERIFY(tray.show());
        QTRY_COMPARE(tray.host(), TrayIcon::Host::StatusNotifier);
        QTRY_COMPARE(m_watcher->items.size(), 1);
        QTest::qWait(200);
        QVERIFY(manager.dockRequests().isEmpty());
        manager.stop();
    }
};

QTEST_MAIN(TestTrayPanelSwitch)
#include "tst_traypanelswitch_x11.moc"
