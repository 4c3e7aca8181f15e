/*
 * Puts the program's icon on the session bus and keeps it registered with the tray's watcher.
 * start() exports the object once, picks a bus name and asks the watcher; the same request is made
 * anew whenever a watcher appears. Requests are asynchronous, so a generation number ties each
 * answer and each delayed retry to the watcher it was meant for. Hosts then read the properties
 * and call the slots, which pass the menu request on as menuRequested().
 */
#include "StatusNotifierItem.h"

#include "Platform/Process/Logging.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QImage>
#include <QTimer>
#include <QtEndian>

const QString StatusNotifierItem::WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString StatusNotifierItem::WatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString StatusNotifierItem::ItemPath = QStringLiteral("/StatusNotifierItem");
const QString StatusNotifierItem::MenuPath = QStringLiteral("/MenuBar");

// The D-Bus signature (iiay) follows from the order of these writes, so the order must stay as it
// is and match the reading operator below.
QDBusArgument &operator<<(QDBusArgument &argument, const StatusNotifierPixmap &pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, StatusNotifierPixmap &pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

// Writes (sa(iiay)ss); the nested images go through the pixmap operator above, so that type has to
// be registered as well.
QDBusArgument &operator<<(QDBusArgument &argument, const StatusNotifierToolTip &toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.images << toolTip.title << toolTip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, StatusNotifierToolTip &toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.images >> toolTip.title >> toolTip.description;
    argument.endStructure();
    return argument;
}

namespace {

void registerTypes()
{
    // A static initialiser runs once, however many items are created.
    static const bool registered = [] {
        qDBusRegisterMetaType<StatusNotifierPixmap>();
        qDBusRegisterMetaType<StatusNotifierPixmaps>();
        qDBusRegisterMetaType<StatusNotifierToolTip>();
        // Properties are looked up by the type names they are declared with.
        qRegisterMetaType<StatusNotifierPixmaps>("StatusNotifierPixmaps");
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

StatusNotifierItem::StatusNotifierItem(const QString &id, const QIcon &icon, const QString &toolTip,
                                       QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_icon(icon)
    , m_toolTip(toolTip)
    , m_pixmaps(pixmapsOf(icon))
{
    // Has to happen before start() exports the object, since QtDBus can only marshal the pixmap
    // and tool tip properties once their types are known.
    registerTypes();
}

StatusNotifierItem::~StatusNotifierItem()
{
    if (!m_exported)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(ItemPath);
    // The connection's unique name was never requested, so there is nothing to give back when the
    // item went by it.
    if (m_serviceName != bus.baseService())
        bus.unregisterService(m_serviceName);
}

StatusNotifierPixmaps StatusNotifierItem::pixmapsOf(const QIcon &icon)
{
    StatusNotifierPixmaps pixmaps;
    for (int size : PixmapSizes) {
        // QIcon does not enlarge small images and may return larger ones on a high-density screen,
        // so the result is scaled to the size asked for. The aspect ratio is kept: a 2:1 icon at
        // 32 becomes 32x16, which is why width and height are read from the image and its data
        // takes 32 * 16 * 4 = 2048 bytes.
        const QImage image = icon.pixmap(QSize(size, size))
                                 .toImage()
                                 .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_ARGB32);
        // An icon without images ends up with an empty list.
        if (image.isNull())
            continue;
        StatusNotifierPixmap pixmap {image.width(), image.height(), {}};
        pixmap.argb.resize(qsizetype(image.width()) * image.height() * 4);
        auto *out = reinterpret_cast<quint32 *>(pixmap.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            // A pixel is one native 32-bit number; big-endian order puts its bytes out as A, R, G,
            // B on any machine.
            for (int x = 0; x < image.width(); ++x)
                *out++ = qToBigEndian(line[x]);
        }
        pixmaps.append(pixmap);
    }
    return pixmaps;
}

// May be called again: the export is skipped and only the registration repeated. True means that
// the request was sent, not that the watcher accepted; registered() and isRegistered() tell that.
bool StatusNotifierItem::start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    if (!m_exported) {
        // On failure m_exported stays false, so a later start() tries the export again.
        if (!bus.registerObject(ItemPath, this,
                                QDBusConnection::ExportScriptableContents
                                    | QDBusConnection::ExportAllProperties))
            return false;
        // The name hosts expect; the connection's own name when another item holds it.
        const QString name = QStringLiteral("org.kde.StatusNotifierItem-%1-1")
                                 .arg(QCoreApplication::applicationPid());
        // Must be settled before registerWithWatcher(), which sends this name.
        m_serviceName = bus.registerService(name) ? name : bus.baseService();
        m_exported = true;
        // A panel that restarts forgets its items: register with every watcher that appears.
        auto *watcher = new QDBusServiceWatcher(WatcherService, bus,
                                                QDBusServiceWatcher::WatchForRegistration, this);
        connect(watcher, &QDBusServiceWatcher::serviceRegistered, this,
                &StatusNotifierItem::registerWithWatcher);
    }
    registerWithWatcher();
    return true;
}

void StatusNotifierItem::registerWithWatcher()
{
    m_registered = false;
    // Makes answers and retry timers of earlier requests stale; the reset count then gives this
    // watcher a full set of retries.
    ++m_generation;
    m_retries = 0;
    askWatcher();
}

void StatusNotifierItem::askWatcher()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        WatcherService, WatcherPath, WatcherService, QStringLiteral("RegisterStatusNotifierItem"));
    call << m_serviceName;
    auto *pending
        = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    // Copied now, because m_generation may have moved on by the time the answer comes.
    const int generation = m_generation;
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                if (generation != m_generation)
                    return; // a watcher that came since is asked anew
                if (!w->isError()) {
                    m_registered = true;
                    Q_EMIT registered();
                    return;
                }
                // A watcher takes its name before it has put up its object, and answers a
                // call in between as if it had none: ask again a little later, while a watcher
                // holds the name (one that comes later is asked when it comes).
                const QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
                if (m_retries < MaxRetries && bus && bus->isServiceRegistered(WatcherService)) {
                    // The shift uses the count before it is raised, so the delays are 100, 200,
                    // 400, 800, 1600 and 3200 ms. If the request after the last one fails too, the
                    // warning below is logged.
                    const int delay = FirstRetryMs << m_retries++;
                    qCDebug(lcTray)
                        << "the tray watcher did not take the icon yet:" << w->error().name()
                        << "- asking again in" << delay << "ms";
                    QTimer::singleShot(delay, this, [this, generation] {
                        // Checked again because another watcher may have appeared during the delay
                        // and been sent its own request.
                        if (generation == m_generation)
                            askWatcher();
                    });
                    return;
                }
                // Also reached when nothing holds the watcher's name. That is not final: the
                // service watcher set up in start() asks again once one appears.
                qCWarning(lcTray).noquote()
                    << "Brimlet: the tray did not take the icon:" << w->error().name()
                    << w->error().message();
            });
}

// Does the same as ContextMenu(), as the item has no action besides its menu.
void StatusNotifierItem::Activate(int x, int y)
{
    Q_EMIT menuRequested(QPoint(x, y));
}

// Exported although empty, so that a host calling it gets a normal reply instead of an
// unknown-method error.
void StatusNotifierItem::SecondaryActivate(int, int)
{
    // A middle click: nothing of its own.
}

void StatusNotifierItem::ContextMenu(int x, int y)
{
    Q_EMIT menuRequested(QPoint(x, y));
}

void StatusNotifierItem::Scroll(int, const QString &)
{
}
