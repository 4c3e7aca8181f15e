/*
 * Puts a tray icon on the session bus and checks it from the other side, as a desktop panel would
 * see it. A fake watcher records the service name the item registers, and the tests use that name
 * to read the item's properties and call its menu over a second connection. The item, the watcher
 * and the test share one thread, so replies and signals get through while the event loop turns:
 * hence the blocking mode in call() and the QTRY_ checks. Two more tests take the watcher's name
 * or object away and bring it back, to see the item register again.
 */
#include "FakeTrayWatcher.h"
#include "Platform/Desktop/DBusMenuTypes.h"
#include "Platform/Desktop/StatusNotifierItem.h"
#include "Platform/Desktop/TrayIcon.h"
#include "Platform/Desktop/TrayMenuModel.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QtTest>

// What the panel hears from the menu.
class MenuListener : public QObject
{
    Q_OBJECT

public:
    // One entry per signal received, so the size tells how many announcements came, and each entry
    // holds the rows that one announced.
    QList<DBusMenuItemPropertiesList> updates;
    QList<uint> layoutRevisions;

public Q_SLOTS:
    // Takes the raw message because the row list is a custom D-Bus type, which still has to be
    // unpacked. qdbus_cast can do that once registerDBusMenuTypes() has run, as init() sees to.
    void propertiesUpdated(const QDBusMessage &message)
    {
        updates << qdbus_cast<DBusMenuItemPropertiesList>(message.arguments().at(0));
    }
    void layoutUpdated(uint revision, int) { layoutRevisions << revision; }
};

// Qt Test runs init() before each test function and cleanup() after it, so every test starts with
// a watcher of its own that has recorded nothing yet.
class TestStatusNotifierItem : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeTrayWatcher> m_watcher;
    QDBusConnection m_panel {QString()}; // the panel's own calls

    // Calls one of the item's objects as the panel does (the item answers from this thread's
    // event loop, which the call keeps running).
    QDBusMessage call(const QString &service, const QString &path, const QString &interface,
                      const QString &method, const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        // A plain QDBus::Block would stop the event loop the item answers from, and the call would
        // end in a timeout after 5 seconds. The loop it runs also delivers other events, so slots
        // and menu actions may run before this returns. A failed call comes back as an error
        // message, which callers can tell by its type.
        return m_panel.call(message, QDBus::BlockWithGui, 5000);
    }

    QVariant property(const QString &service, const QString &name)
    {
        const QDBusMessage reply
            = call(service, QStringLiteral("/StatusNotifierItem"),
                   QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                   {QStringLiteral("org.kde.StatusNotifierItem"), name});
        // An error reply gives an invalid QVariant, which turns into an empty string or false, so
        // the caller's comparison fails in plain sight. A good reply wraps the value in a D-Bus
        // variant, which is taken off here.
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {};
        return reply.arguments().constFirst().value<QDBusVariant>().variant();
    }

    // A 64 × 64 icon with a clear border of 8 pixels, so its corners and its middle differ. Scaled
    // to 48 × 48 the red runs from 6 to 42, which is what the pixel checks rely on.
    static QIcon redSquare()
    {
        QPixmap pixmap(64, 64);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.fillRect(8, 8, 48, 48, QColor(255, 0, 0));
        return QIcon(pixmap);
    }

private Q_SLOTS:
    void init()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no D-Bus session bus");
        // Asked before the fake starts, because a bus name has one owner at a time and the item
        // would register with the real watcher instead.
        if (FakeTrayWatcher::otherWatcherOnBus())
            QSKIP("a real tray watcher runs on this bus");
        // Without this, qdbus_cast can't unpack the menu's and the icon's structures.
        registerDBusMenuTypes();
        m_watcher = std::make_unique<FakeTrayWatcher>();
        QVERIFY(m_watcher->start());
        // A connection of its own, so the calls cross the bus as another program's would. It stays
        // open after a test, and asking for the same name again returns the same connection.
        m_panel
            = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("panel"));
    }

    // The tray icon is local to the test function and is gone by now, so the watcher outlives it.
    void cleanup() { m_watcher.reset(); }

    // The item registers, describes itself, and its menu lists our rows; a click on a row
    // chooses it; enabling a row is announced.
    void theHostSeesTheItemAndItsMenu()
    {
        TrayIcon tray(redSquare(), QStringLiteral("Brimlet"));
        QStringList chosen;
        TrayMenuModel *menu = tray.menu();
        menu->addItem(QStringLiteral("Open Island"), [&] { chosen << "open"; });
        // The id returned here is the one the row carries on the bus: setEnabled(), the events and
        // the announcements below all use it.
        const int updates
            = menu->addItem(QStringLiteral("Check for Updates…"), [&] { chosen << "updates"; });
        menu->setEnabled(updates, false);
        menu->addSeparator();
        menu->addItem(QStringLiteral("Quit"), [&] { chosen << "quit"; });

        // The host is settled once show() returns, but the registration reaches the watcher
        // through the event loop, so that check has to wait.
        QVERIFY(tray.show());
        QCOMPARE(tray.host(), TrayIcon::Host::StatusNotifier);
        QTRY_COMPARE(m_watcher->items.size(), 1);
        const QString service = m_watcher->items.first();
        QVERIFY(service.startsWith(QStringLiteral("org.kde.StatusNotifierItem-")));

        QCOMPARE(property(service, QStringLiteral("Category")).toString(),
                 QStringLiteral("ApplicationStatus"));
        QCOMPARE(property(service, QStringLiteral("Status")).toString(), QStringLiteral("Active"));
        QCOMPARE(property(service, QStringLiteral("Title")).toString(), QStringLiteral("Brimlet"));
        QVERIFY(property(service, QStringLiteral("ItemIsMenu")).toBool());
        const QString menuPath
            = qdbus_cast<QDBusObjectPath>(property(service, QStringLiteral("Menu"))).path();
        QCOMPARE(menuPath, QStringLiteral("/MenuBar"));

        // Big-endian ARGB: the square's middle is opaque red (bytes FF FF 00 00), the corner clear.
        const auto pixmaps
            = qdbus_cast<StatusNotifierPixmaps>(property(service, QStringLiteral("IconPixmap")));
        QList<int> sizes;
        for (const StatusNotifierPixmap &pixmap : pixmaps) {
            sizes << pixmap.width;
            // Four bytes a pixel and no padding at the end of a line: 48 × 48 gives 9216 bytes.
            QCOMPARE(pixmap.argb.size(), pixmap.width * pixmap.height * 4);
        }
        QCOMPARE(sizes, (QList<int> {16, 22, 32, 48}));
        const StatusNotifierPixmap &big = pixmaps.last();
        const int middle = (24 * 48 + 24) * 4;
        QCOMPARE(big.argb.mid(middle, 4), QByteArray::fromHex("ffff0000"));
        QCOMPARE(quint8(big.argb.at(0)), quint8(0));

        // The layout: four children with their labels, the divider, the disabled row.
        const QString dbusmenu = QStringLiteral("com.canonical.dbusmenu");
        // Parent 0 is the root, depth -1 asks for all levels and the empty list for all
        // properties. The reply holds the revision first and the layout second.
        QDBusMessage reply = call(service, menuPath, dbusmenu, QStringLiteral("GetLayout"),
                                  {0, -1, QStringList()});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        const auto layout = qdbus_cast<DBusMenuLayoutItem>(reply.arguments().at(1));
        QCOMPARE(layout.children.size(), 4);
        QStringList rows;
        for (const DBusMenuLayoutItem &child : layout.children) {
            // A row that leaves out "enabled" counts as enabled, since true is the protocol's
            // default and need not be sent.
            if (child.properties.value(QStringLiteral("type")).toString() == u"separator")
                rows << QStringLiteral("—");
            else
                rows << child.properties.value(QStringLiteral("label")).toString()
                        + (child.properties.value(QStringLiteral("enabled"), true).toBool()
                               ? QString()
                               : QStringLiteral(" (off)"));
        }
        QCOMPARE(
            rows,
            (QStringList {QStringLiteral("Open Island"), QStringLiteral("Check for Updates… (off)"),
                          QStringLiteral("—"), QStringLiteral("Quit")}));

        // A click on a row chooses it; one on a disabled row or an unknown id does nothing.
        const int openId = layout.children.at(0).id;
        // The row that works comes last: had either of the others chosen something, the list would
        // hold more than "open" and the check below would never match. The event's time is written
        // 0u because the protocol wants an unsigned number there.
        for (int id : {updates, 999, openId})
            call(service, menuPath, dbusmenu, QStringLiteral("Event"),
                 {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
        QTRY_COMPARE(chosen, QStringList {"open"});
        // Events sent as a group are answered with the ids that were not found, here the 999.
        reply = call(service, menuPath, dbusmenu, QStringLiteral("EventGroup"),
                     {QVariant::fromValue(DBusMenuEventList {
                         {999, QStringLiteral("clicked"), QDBusVariant(0), 0}})});
        QCOMPARE(qdbus_cast<QList<int>>(reply.arguments().at(0)), QList<int> {999});

        // Enabling the update row is announced with its new value and a new layout revision.
        MenuListener listener;
        // Both signals are connected before the row changes, or the announcements could pass
        // unheard. Connecting this late also leaves the changes made while building the menu out
        // of the lists.
        QVERIFY(m_panel.connect(service, menuPath, dbusmenu,
                                QStringLiteral("ItemsPropertiesUpdated"), &listener,
                                SLOT(propertiesUpdated(QDBusMessage))));
        QVERIFY(m_panel.connect(service, menuPath, dbusmenu, QStringLiteral("LayoutUpdated"),
                                &listener, SLOT(layoutUpdated(uint, int))));
        menu->setEnabled(updates, true);
        QTRY_COMPARE(listener.updates.size(), 1);
        QCOMPARE(listener.updates.first().first().id, updates);
        QCOMPARE(listener.updates.first().first().properties.value(QStringLiteral("enabled")),
                 QVariant(true));
        QTRY_COMPARE(listener.layoutRevisions.size(), 1);
        reply = call(service, menuPath, dbusmenu, QStringLiteral("GetProperty"),
                     {updates, QStringLiteral("enabled")});
        QCOMPARE(reply.arguments().constFirst().value<QDBusVariant>().variant(), QVariant(true));
        // The same click that did nothing while the row was disabled now chooses it.
        call(service, menuPath, dbusmenu, QStringLiteral("Event"),
             {updates, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
        QTRY_COMPARE(chosen, (QStringList {"open", "updates"}));
    }

    // A panel that restarts gets the item again.
    void registersAgainWhenTheWatcherComesBack()
    {
        TrayIcon tray(redSquare(), QStringLiteral("Brimlet"));
        tray.menu()->addItem(QStringLiteral("Quit"), [] {});
        QVERIFY(tray.show());
        QTRY_COMPARE(m_watcher->items.size(), 1);

        QVERIFY(m_watcher->dropName());
        // Emptied while the name is free, so the one entry found later must come from a new
        // registration.
        m_watcher->items.clear();
        QVERIFY(m_watcher->takeName());
        QTRY_COMPARE(m_watcher->items.size(), 1);
        QCOMPARE(tray.host(), TrayIcon::Host::StatusNotifier);
    }

    // A watcher that starts takes its name a moment before it puts up its object, and the item's
    // first request finds no object: the item asks again until it is taken.
    void registersWithAWatcherThatIsNotReadyYet()
    {
        TrayIcon tray(redSquare(), QStringLiteral("Brimlet"));
        tray.menu()->addItem(QStringLiteral("Quit"), [] {});
        QVERIFY(tray.show());
        QTRY_COMPARE(m_watcher->items.size(), 1);

        QVERIFY(m_watcher->dropName());
        // With the name back but no object behind it, the item's request reaches the watcher's
        // connection and fails there.
        m_watcher->takeDownObject();
        m_watcher->items.clear();
        QVERIFY(m_watcher->takeName());
        QTest::qWait(300); // the item has asked, and been told there is no such object
        QVERIFY(m_watcher->items.isEmpty());
        QVERIFY(m_watcher->putUpObject());
        // The item asks again in its own time, so this waits up to 5 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(m_watcher->items.size(), 1, 5000);
        QTest::qWait(1000); // and once taken, it stops asking
        QCOMPARE(m_watcher->items.size(), 1);
    }
};

// redSquare() paints on a QPixmap, which needs a GUI application.
QTEST_MAIN(TestStatusNotifierItem)
#include "tst_statusnotifieritem.moc"
