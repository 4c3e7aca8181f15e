#include "FakeTrayManager.h"
#include "Platform/Desktop/TrayIcon.h"
#include "Platform/Desktop/TrayMenuModel.h"
#include "Platform/Desktop/TrayMenuWindow.h"
#include "Platform/Desktop/XEmbedTrayIcon.h"
#include "Platform/Desktop/XEmbedTraySelection.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

namespace {

QIcon icon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

} // namespace

class TestXEmbedTray : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs an X server");
        // Tests run without a session bus here or with one that has no tray watcher.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    }

    // Without transparency the icon draws on the tray's background, not on what the screen
    // happens to show there when it first draws (a tray that has not drawn its new slot yet
    // still shows what was there before, such as a panel that just quit).
    void drawsOnTheTraysBackground()
    {
        FakeTrayManager manager;
        manager.start();
        const uint32_t trayBackground = 0x00ff00;
        manager.showSlot(64, trayBackground, 0xff00ff);
        QPixmap mark(32, 32);
        mark.fill(Qt::transparent);
        {
            QPainter painter(&mark);
            painter.fillRect(QRect(12, 12, 8, 8), Qt::blue);
        }
        XEmbedTrayIcon icon(QIcon(mark), QStringLiteral("Brimlet"));
        QVERIFY(icon.dock());
        QList<uint32_t> requests;
        QTRY_VERIFY((requests += manager.dockRequests()).size() == 1);
        const uint32_t window = requests.first();
        manager.embed(window);
        QVERIFY(QTest::qWaitForWindowExposed(&icon));
        const int side = XEmbedTrayIcon::InitialSize;
        QTRY_COMPARE(manager.pixel(window, 0, 0), trayBackground);
        QCOMPARE(manager.pixel(window, int16_t(side - 1), int16_t(side - 1)), trayBackground);
        QCOMPARE(manager.pixel(window, int16_t(side / 2), int16_t(side / 2)), 0x0000ffu);
        manager.stop();
    }

    // Docked with the tray that is there, and again with the next one after a restart; a click
    // opens the menu, and Down Return chooses its first item.
    void docksAndOpensTheMenu()
    {
        FakeTrayManager manager;
        manager.start();
        TrayIcon tray(icon(), QStringLiteral("Brimlet"));
        QStringList chosen;
        tray.menu()->addItem(QStringLiteral("Open Island"), [&] { chosen << "open"; });
        tray.menu()->addItem(QStringLiteral("Quit"), [&] { chosen << "quit"; });
        QVERIFY(tray.show());
        QCOMPARE(tray.host(), TrayIcon::Host::XEmbed);

        QList<uint32_t> requests;
        QTRY_VERIFY((requests += manager.dockRequests()).size() == 1);
        const uint32_t iconWindow = requests.first();
        QVERIFY(iconWindow != 0);
        QCOMPARE(manager.embedInfo(iconWindow), (QList<uint32_t> {0, 1})); // version 0, mapped
        // the tray maps the icon once it has taken it in: mapped before, a GTK tray races its
        // reparenting and gives the icon a slot one pixel wide
        QTest::qWait(200);
        QVERIFY(!manager.isMapped(iconWindow));

        manager.stop();
        manager.start();
        requests.clear();
        QTRY_VERIFY((requests += manager.dockRequests()).size() == 1);
        QCOMPARE(requests.first(), iconWindow);
        manager.embed(iconWindow);

        QWindow *iconView = nullptr;
        for (QWindow *window : QGuiApplication::allWindows()) {
            if (window->winId() == iconWindow)
                iconView = window;
        }
        QVERIFY(iconView);
        QVERIFY(QTest::qWaitForWindowExposed(iconView));
        QTest::mouseClick(iconView, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(tray.menuWindow() && tray.menuWindow()->isVisible());
        TrayMenuWindow *menu = tray.menuWindow();
        QCOMPARE(tray.menu()->currentRow(), -1);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QCOMPARE(chosen, QStringList {"open"});
        QVERIFY(!menu->isVisible());
        manager.stop();
    }
};

QTEST_MAIN(TestXEmbedTray)
#include "tst_xembedtray_x11.moc"
