#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QVariant>

class DesktopPortalSetting;

// Whether the desktop asks applications for a dark or a light look: the "color-scheme" setting
// of the desktop portal (org.freedesktop.appearance, which GNOME, Plasma and others publish),
// else a GTK_THEME ending in ":dark". The portal's changes are followed while the program runs.
// Without a session bus or a portal only GTK_THEME speaks.
class DesktopColorScheme : public QObject
{
    Q_OBJECT

public:
    enum class Scheme { NoPreference, Dark, Light };
    Q_ENUM(Scheme)

    // Asks the portal on `bus` (the answer comes later, as schemeChanged); `gtkTheme` is what
    // GTK_THEME says.
    DesktopColorScheme(const QDBusConnection &bus, const QString &gtkTheme,
                       QObject *parent = nullptr);

    Scheme scheme() const { return m_scheme; }
    // Whether the portal's changes reach this reader.
    bool followsChanges() const;

    // The portal's value (1 dark, 2 light, anything else no preference), however deeply the
    // answer wraps it in variants.
    static Scheme fromPortalValue(const QVariant &value);
    // "Adwaita:dark" is dark; a theme without a variant says nothing.
    static Scheme fromGtkTheme(const QString &theme);

Q_SIGNALS:
    void schemeChanged();

private:
    void update();

    Scheme m_gtkScheme = Scheme::NoPreference;
    Scheme m_scheme = Scheme::NoPreference;
    QPointer<DesktopPortalSetting> m_portal;
};
