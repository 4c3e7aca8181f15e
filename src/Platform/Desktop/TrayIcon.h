#pragma once

#include <QIcon>
#include <QObject>
#include <QTimer>
#include <memory>

class DBusMenuExporter;
class StatusNotifierItem;
class TrayMenuModel;
class TrayMenuWindow;
class XEmbedTrayIcon;

// The program's icon in the desktop's system tray with its menu: a StatusNotifierItem with a
// D-Bus menu when a panel's watcher is on the session bus, else a window docked in an XEmbed
// tray; with both, the X tray until a panel draws from the watcher, and back to the X tray when
// that panel goes for good. The caller fills menu(); a click on the icon opens the same menu, as
// a status-bar item does (the program draws it when the host does not). Without a tray host the
// program runs on without the icon and says so once on stderr: the island and Settings stay
// reachable from the command line, the D-Bus actions and the launcher entry. A tray that appears
// later gets the icon then.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    enum class Host { None, StatusNotifier, XEmbed };

    explicit TrayIcon(const QIcon &icon, const QString &toolTip, QObject *parent = nullptr);
    ~TrayIcon() override;

    TrayMenuModel *menu() const { return m_menu.get(); }
    // Shows the icon; returns whether a tray host was there to show it.
    bool show();
    // Whether show() was called (the icon waits for a tray host if none is there).
    bool isShown() const { return m_shown; }
    bool isTrayAvailable() const;
    Host host() const { return m_host; }

    // Opens the program's own drawing of the menu at a point on the screen (Qt's coordinates).
    void openMenu(const QPoint &globalPos);
    TrayMenuWindow *menuWindow() const { return m_menuWindow.get(); }

    // How long the icon waits for a panel that went away to come back before it moves to the
    // X tray.
    static constexpr int PanelGoneGraceMs = 2000;

private Q_SLOTS:
    void attach();
    void panelMayBeGone();

private:
    // Puts the icon in a tray that is there: the panel's watcher first, or the X tray first.
    void choose(bool statusNotifierFirst);
    bool attachStatusNotifier();
    bool attachXEmbed();
    void fallBackIfUndrawn();

    QIcon m_icon;
    QString m_toolTip;
    std::unique_ptr<TrayMenuModel> m_menu;
    std::unique_ptr<TrayMenuWindow> m_menuWindow;
    std::unique_ptr<DBusMenuExporter> m_dbusMenu;
    std::unique_ptr<StatusNotifierItem> m_statusNotifier;
    std::unique_ptr<XEmbedTrayIcon> m_xembed;
    Host m_host = Host::None;
    bool m_shown = false;
    bool m_watching = false;
    bool m_reportedMissingTray = false;
    QTimer m_panelGoneCheck;
};
