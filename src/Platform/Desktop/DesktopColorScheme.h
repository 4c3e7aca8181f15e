#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QVariant>

// Whether the desktop asks applications for a dark or a light look: the "color-scheme" setting
// of the desktop portal (org.freedesktop.appearance, which GNOME, Plasma and others publish),
// else a GTK_THEME ending in ":dark". Followed while the program runs. Without a session bus or
// a portal it says nothing.
class DesktopColorScheme : public QObject
{
    Q_OBJECT

public:
    enum class Scheme { NoPreference, Dark, Light };
    Q_ENUM(Scheme)

    explicit DesktopColorScheme(QObject *parent = nullptr);

    Scheme scheme() const { return m_scheme; }
    // Reads the setting (the answer comes later, as schemeChanged) and follows its changes.
    void start();

    // The portal's value (1 dark, 2 light, anything else no preference), however deeply the
    // answer wraps it in variants.
    static Scheme fromPortalValue(const QVariant &value);
    // "Adwaita:dark" is dark; a theme without a variant says nothing.
    static Scheme fromGtkTheme(const QString &theme);

Q_SIGNALS:
    void schemeChanged();

private Q_SLOTS:
    void portalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void setScheme(Scheme scheme);

    Scheme m_scheme = Scheme::NoPreference;
};
