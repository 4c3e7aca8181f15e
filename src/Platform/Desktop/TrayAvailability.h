#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <functional>

// Whether the desktop shows tray icons: a StatusNotifierItem host (KDE, most panels, GNOME with
// an extension) registered with the watcher on the session bus, or an XEmbed tray manager owning
// the X screen's tray selection. Plain GNOME shows none, and then the tray menu is out of
// reach; texts that send the user to that menu read this to name a way that exists instead.
class TrayAvailability : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool available READ isAvailable NOTIFY availableChanged)

public:
    // A fixed answer that only setAvailable() changes (tests).
    explicit TrayAvailability(bool available, QObject *parent = nullptr);

    // The desktop's answer, asked again whenever a tray host comes or goes on the session bus.
    static TrayAvailability &shared();
    static void setShared(TrayAvailability *availability); // tests; nullptr restores the desktop's

    bool isAvailable() const { return m_available; }
    void setAvailable(bool available);

    // Asks the tray watcher whether a panel draws its items, without blocking: the answer comes
    // from another program's event loop. No watcher, or one that cannot tell, answers false.
    // The answer is dropped if `context` is gone by then.
    static void askHostRegistered(QDBusConnection bus, QObject *context,
                                  std::function<void(bool drawn)> answer);

Q_SIGNALS:
    void availableChanged(bool available);

private Q_SLOTS:
    void refresh();

private:
    TrayAvailability();
    static bool hasXEmbedTray();
    static bool hasStatusNotifierHost(QDBusConnection bus);
    static QDBusMessage hostRegisteredQuery();

    bool m_available = false;
};
