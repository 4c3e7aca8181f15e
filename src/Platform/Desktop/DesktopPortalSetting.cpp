/*
 * Reads one portal setting asynchronously and keeps its latest value. The constructor subscribes
 * to changes and sends the read; the reply comes in through takeReply(), called by the watcher or
 * by waitForAnswer(), and whichever comes first consumes m_read. A change signal writes the same
 * value and state, and it wins over a reply that arrives after it.
 */
#include "DesktopPortalSetting.h"

#include "Platform/Process/Logging.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString SettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// deeper than any portal wraps its answers
constexpr int MaxVariantDepth = 4;

} // namespace

DesktopPortalSetting::DesktopPortalSetting(const QDBusConnection &bus, const QString &group,
                                           const QString &key, std::chrono::milliseconds timeout,
                                           QObject *parent)
    : QObject(parent)
    , m_group(group)
    , m_key(key)
{
    if (!bus.isConnected()) {
        // unavailable() is not emitted, as nobody can be connected yet: an owner checks state()
        // after construction.
        m_state = State::Unavailable;
        return;
    }
    QDBusConnection connection(bus);
    // The bus matches a signal's arguments to the slot's by their registered types: until
    // QDBusVariant is registered the subscription fails, and no change would ever arrive.
    qRegisterMetaType<QDBusVariant>();
    // Subscribing before the read leaves no gap in which a change could be missed.
    m_followsChanges = connection.connect(
        PortalService, PortalPath, SettingsInterface, QStringLiteral("SettingChanged"), this,
        SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    if (!m_followsChanges)
        qCWarning(lcApp,
                  "Brimlet: the bus refused to pass on the desktop portal's changes of %s "
                  "%s; they are not followed.",
                  qPrintable(group), qPrintable(key));
    // Read rather than ReadOne: every portal version has it.
    QDBusMessage read = QDBusMessage::createMethodCall(PortalService, PortalPath, SettingsInterface,
                                                       QStringLiteral("Read"));
    read << group << key;
    m_read = connection.asyncCall(read, int(timeout.count()));
    auto *watcher = new QDBusPendingCallWatcher(*m_read, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                takeReply();
            });
}

void DesktopPortalSetting::waitForAnswer()
{
    if (!m_read)
        return;
    m_read->waitForFinished();
    // Takes the reply here instead of leaving it to the event loop, so state() is settled on
    // return. The signals are therefore emitted from inside this call.
    takeReply();
}

void DesktopPortalSetting::takeReply()
{
    // the watcher's signal after a wait, or the wait after the signal, finds it taken
    if (!m_read || !m_read->isFinished())
        return;
    const QDBusPendingCall call = *m_read;
    // Cleared before any signal goes out, so a slot that calls waitForAnswer() returns at once.
    m_read.reset();
    if (m_state != State::Waiting)
        return; // a change came first and is newer
    const QDBusMessage reply = call.reply();
    // A call that timed out also ends up here, as an error.
    if (call.isError() || reply.arguments().isEmpty()) {
        setUnavailable();
        return;
    }
    m_value = unwrapped(reply.arguments().constFirst());
    m_state = State::Answered;
    Q_EMIT valueChanged();
}

void DesktopPortalSetting::setUnavailable()
{
    m_state = State::Unavailable;
    Q_EMIT unavailable();
}

void DesktopPortalSetting::portalSettingChanged(const QString &group, const QString &key,
                                                const QDBusVariant &value)
{
    if (group != m_group || key != m_key)
        return;
    m_value = unwrapped(value.variant());
    // Also brings back a reader that was Unavailable, for instance when the portal starts late.
    m_state = State::Answered;
    Q_EMIT valueChanged();
}

// Peels one layer per pass. A uint 1 inside two QDBusVariants takes two passes, and the third
// finds a plain value and stops. Layers beyond the limit stay on.
QVariant DesktopPortalSetting::unwrapped(QVariant value)
{
    for (int depth = 0; depth < MaxVariantDepth; ++depth) {
        if (value.userType() == qMetaTypeId<QDBusVariant>()) {
            value = value.value<QDBusVariant>().variant();
            continue;
        }
        if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            const QDBusArgument argument = value.value<QDBusArgument>();
            // An array or structure is a value in itself and is returned still packed.
            if (argument.currentType() != QDBusArgument::VariantType)
                break;
            QDBusVariant inner;
            argument >> inner;
            value = inner.variant();
            continue;
        }
        break;
    }
    return value;
}
