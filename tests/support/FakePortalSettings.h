#pragma once

#include <QAtomicInt>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <optional>

// The desktop portal's settings, as GNOME's and Plasma's portals publish them: Read answers a
// value in two variants, SettingChanged follows a change. It answers on a thread of its own, as a
// portal in another process would while the program waits for its answer.
class FakePortalSettings : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    FakePortalSettings() = default;
    ~FakePortalSettings() override;

    // Registered on `bus` first: the registration's own objects go to the thread with it.
    bool serve(QDBusConnection &bus);

    // Before serve(): what Read answers.
    void set(const QString &group, const QString &key, const QVariant &value);
    // While serving: the value changes, and SettingChanged says so.
    void change(const QString &group, const QString &key, const QVariant &value);
    int reads() const { return m_reads.loadAcquire(); }

public Q_SLOTS:
    Q_SCRIPTABLE QDBusVariant Read(const QString &group, const QString &key);

Q_SIGNALS:
    Q_SCRIPTABLE void SettingChanged(const QString &group, const QString &key,
                                     const QDBusVariant &value);

private:
    std::optional<QDBusConnection> m_bus;
    QThread m_thread;
    QHash<QString, QVariant> m_values; // "group/key" -> value, set before serving or on its thread
    QAtomicInt m_reads;
};

// A session bus of the test's own (a dbus-daemon it starts), so no other test meets its services.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    QString address() const { return m_address; }
    // A connection to it under `name` (the connection's name in this process).
    QDBusConnection connect(const QString &name);

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};
