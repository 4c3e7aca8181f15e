#pragma once

#include <QIcon>
#include <QObject>
#include <memory>

class QMenu;
class QSystemTrayIcon;

// The program's icon in the desktop's system tray (StatusNotifierItem, or the XEmbed tray on
// older panels) with its menu. The caller fills menu(); a click on the icon opens the same menu,
// as a status-bar item does. Without a tray host the program runs on without the icon and says
// so once on stderr: the island and Settings stay reachable from the command line, the D-Bus
// actions and the launcher entry.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    explicit TrayIcon(const QIcon &icon, const QString &toolTip, QObject *parent = nullptr);
    ~TrayIcon() override;

    QMenu *menu() const;
    // Shows the icon; returns whether a tray host was there to show it.
    bool show();
    // Whether show() was called (the icon waits for a tray host if none is there).
    bool isShown() const;
    bool isTrayAvailable() const;

private:
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    bool m_reportedMissingTray = false;
};
