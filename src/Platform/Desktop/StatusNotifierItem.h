#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPoint>

// One image of the icon for a StatusNotifierItem host: (iiay), ARGB32 in network byte order.
struct StatusNotifierPixmap
{
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using StatusNotifierPixmaps = QList<StatusNotifierPixmap>;

// The tool tip: (sa(iiay)ss), icon name, icon images, title, description.
struct StatusNotifierToolTip
{
    QString iconName;
    StatusNotifierPixmaps images;
    QString title;
    QString description;
};

QDBusArgument &operator<<(QDBusArgument &argument, const StatusNotifierPixmap &pixmap);
const QDBusArgument &operator>>(const QDBusArgument &argument, StatusNotifierPixmap &pixmap);
QDBusArgument &operator<<(QDBusArgument &argument, const StatusNotifierToolTip &toolTip);
const QDBusArgument &operator>>(const QDBusArgument &argument, StatusNotifierToolTip &toolTip);

Q_DECLARE_METATYPE(StatusNotifierPixmap)
Q_DECLARE_METATYPE(StatusNotifierToolTip)

// The program's icon as a StatusNotifierItem on the session bus (org.kde.StatusNotifierItem),
// the tray protocol of KDE and of most panels today. It registers with the panel's watcher, and
// again whenever a watcher comes back (a restarted panel forgets its items). The menu is a D-Bus
// menu at menuPath() that another object exports; the item says it is a menu, and a host that
// activates it anyway gets the menu opened by the program where the host points.
class StatusNotifierItem : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(StatusNotifierPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyName)
    Q_PROPERTY(StatusNotifierPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyName)
    Q_PROPERTY(StatusNotifierPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(StatusNotifierToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)

public:
    static const QString WatcherService;
    static const QString WatcherPath;
    static const QString ItemPath;
    static const QString MenuPath;
    // The sizes a host picks from.
    static constexpr int PixmapSizes[] = {16, 22, 32, 48};

    StatusNotifierItem(const QString &id, const QIcon &icon, const QString &toolTip,
                       QObject *parent = nullptr);
    ~StatusNotifierItem() override;

    // Exports the item on the session bus and registers it with the watcher; false without a bus.
    bool start();
    // The name hosts know the item by (the watcher gets it).
    QString serviceName() const { return m_serviceName; }
    bool isRegistered() const { return m_registered; }

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return m_id; }
    QString title() const { return m_toolTip; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString iconName() const { return m_icon.name(); }
    StatusNotifierPixmaps iconPixmap() const { return m_pixmaps; }
    QString emptyName() const { return {}; }
    StatusNotifierPixmaps noPixmaps() const { return {}; }
    StatusNotifierToolTip toolTip() const { return {QString(), m_pixmaps, m_toolTip, QString()}; }
    bool itemIsMenu() const { return true; }
    QDBusObjectPath menu() const { return QDBusObjectPath(MenuPath); }

    // The icon's images in the host's format, largest last.
    static StatusNotifierPixmaps pixmapsOf(const QIcon &icon);

public Q_SLOTS:
    Q_SCRIPTABLE void Activate(int x, int y);
    Q_SCRIPTABLE void SecondaryActivate(int x, int y);
    Q_SCRIPTABLE void ContextMenu(int x, int y);
    Q_SCRIPTABLE void Scroll(int delta, const QString &orientation);

Q_SIGNALS:
    Q_SCRIPTABLE void NewTitle();
    Q_SCRIPTABLE void NewIcon();
    Q_SCRIPTABLE void NewToolTip();
    Q_SCRIPTABLE void NewStatus(const QString &status);

    // A host asks for the menu at a point on the screen (in the screen's pixels).
    void menuRequested(const QPoint &screenPos);
    // The watcher took the item (again).
    void registered();

private:
    // Asks the watcher on the bus now to take the item, as one newly there.
    void registerWithWatcher();
    // One request to the watcher; asks again a few times, ever later, while it refuses.
    void askWatcher();

    static constexpr int MaxRetries = 6;
    static constexpr int FirstRetryMs = 100; // doubled each time: 6.3 s in all

    QString m_id;
    QIcon m_icon;
    QString m_toolTip;
    StatusNotifierPixmaps m_pixmaps;
    QString m_serviceName;
    bool m_exported = false;
    bool m_registered = false;
    int m_generation = 0; // counts the watchers asked, so an old answer is left alone
    int m_retries = 0;
};
