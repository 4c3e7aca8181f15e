#include "DesktopColorScheme.h"

#include "DesktopPortalSetting.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString SettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString AppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString ColorSchemeKey = QStringLiteral("color-scheme");

} // namespace

DesktopColorScheme::DesktopColorScheme(QObject *parent)
    : QObject(parent)
{
}

DesktopColorScheme::Scheme DesktopColorScheme::fromPortalValue(const QVariant &value)
{
    bool ok = false;
    const uint number = DesktopPortalSetting::unwrapped(value).toUInt(&ok);
    if (!ok)
        return Scheme::NoPreference;
    switch (number) {
    case 1:
        return Scheme::Dark;
    case 2:
        return Scheme::Light;
    default:
        return Scheme::NoPreference;
    }
}

DesktopColorScheme::Scheme DesktopColorScheme::fromGtkTheme(const QString &theme)
{
    return theme.trimmed().endsWith(QLatin1String(":dark"), Qt::CaseInsensitive)
        ? Scheme::Dark
        : Scheme::NoPreference;
}

void DesktopColorScheme::setScheme(Scheme scheme)
{
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    Q_EMIT schemeChanged();
}

void DesktopColorScheme::start()
{
    setScheme(fromGtkTheme(qEnvironmentVariable("GTK_THEME")));

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(PortalService, PortalPath, SettingsInterface, QStringLiteral("SettingChanged"),
                this, SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(PortalService, PortalPath, SettingsInterface,
                                                       QStringLiteral("Read"));
    read << AppearanceGroup << ColorSchemeKey;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                const QDBusPendingReply<QVariant> reply = *call;
                // no portal, or one without the setting: GTK_THEME's answer stands
                if (reply.isError())
                    return;
                const Scheme scheme = fromPortalValue(reply.argumentAt(0));
                if (scheme != Scheme::NoPreference)
                    setScheme(scheme);
            });
}

void DesktopColorScheme::portalSettingChanged(const QString &group, const QString &key,
                                              const QDBusVariant &value)
{
    if (group == AppearanceGroup && key == ColorSchemeKey)
        setScheme(fromPortalValue(value.variant()));
}
