#pragma once

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QObject>
#include <QVariant>

#include <chrono>
#include <optional>

// One setting the desktop portal publishes (org.freedesktop.portal.Settings: GNOME's
// org.gnome.desktop.interface keys, org.freedesktop.appearance, …): asked once when made, without
// blocking, and followed while the program runs. Reading it starts no process.
class DesktopPortalSetting : public QObject
{
    Q_OBJECT

public:
    enum class State {
        Waiting, // asked, no answer yet
        Answered, // value() holds the portal's answer or its latest change
        Unavailable // no session bus, no portal, or a portal without the setting
    };

    // The answer that has not come within `timeout` counts as none.
    DesktopPortalSetting(const QDBusConnection &bus, const QString &group, const QString &key,
                         std::chrono::milliseconds timeout, QObject *parent = nullptr);

    State state() const { return m_state; }
    // The portal's value, out of the variants its answer wraps it in.
    QVariant value() const { return m_value; }
    // Whether the portal's changes reach this reader (false without a bus, or when the bus
    // refused the subscription, which is logged).
    bool followsChanges() const { return m_followsChanges; }
    // Blocks until the first answer has come (or the time-out given at the start has passed); at
    // once when it has.
    void waitForAnswer();

    // The value inside however many variants the portal's answer wraps it in.
    static QVariant unwrapped(QVariant value);

Q_SIGNALS:
    void valueChanged();
    // The portal did not answer: readers fall back on another way.
    void unavailable();

private Q_SLOTS:
    void portalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void takeReply();
    void setUnavailable();

    QString m_group;
    QString m_key;
    std::optional<QDBusPendingCall> m_read;
    State m_state = State::Waiting;
    QVariant m_value;
    bool m_followsChanges = false;
};
