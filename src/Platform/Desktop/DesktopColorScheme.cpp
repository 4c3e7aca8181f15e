/*
 * Merges two hints about the desktop's tone into one scheme. The GTK theme is parsed once at
 * construction; the portal's setting arrives later through valueChanged, and update() then works
 * the result out again from both, emitting only when it differs from the stored one. A portal that
 * states no preference leaves the GTK hint in force.
 */
#include "DesktopColorScheme.h"

#include "DesktopPortalSetting.h"

using namespace std::chrono_literals;

namespace {

const QString AppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString ColorSchemeKey = QStringLiteral("color-scheme");

// the portal answers in milliseconds; one that has not answered by then is not there
constexpr auto PortalTimeout = 2s;

} // namespace

DesktopColorScheme::DesktopColorScheme(const QDBusConnection &bus, const QString &gtkTheme,
                                       QObject *parent)
    : QObject(parent)
    , m_gtkScheme(fromGtkTheme(gtkTheme))
    , m_portal(new DesktopPortalSetting(bus, AppearanceGroup, ColorSchemeKey, PortalTimeout, this))
{
    connect(m_portal, &DesktopPortalSetting::valueChanged, this, &DesktopColorScheme::update);
    // Takes the GTK theme's answer at once, as the portal's cannot have been read yet. Nobody can
    // be connected to schemeChanged during construction, so an owner reads scheme() afterwards.
    update();
}

bool DesktopColorScheme::followsChanges() const
{
    return m_portal && m_portal->followsChanges();
}

DesktopColorScheme::Scheme DesktopColorScheme::fromPortalValue(const QVariant &value)
{
    bool ok = false;
    const uint number = DesktopPortalSetting::unwrapped(value).toUInt(&ok);
    // A value that does not convert to a number counts as no preference.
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

void DesktopColorScheme::update()
{
    // the portal's preference, once it has one; GTK_THEME's answer until then and without one
    const Scheme portal = m_portal && m_portal->state() == DesktopPortalSetting::State::Answered
        ? fromPortalValue(m_portal->value())
        : Scheme::NoPreference;
    const Scheme scheme = portal != Scheme::NoPreference ? portal : m_gtkScheme;
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    Q_EMIT schemeChanged();
}
