#pragma once

#include <QIcon>
#include <QImage>
#include <QRasterWindow>

// The program's icon docked in an XEmbed system tray: a small window the tray manager takes
// in (SYSTEM_TRAY_REQUEST_DOCK), drawing the icon at the size the tray gives it and at the
// screen's pixel density. It docks again when a tray manager comes back. A click reports where
// the pointer is, for the menu to open there.
class XEmbedTrayIcon : public QRasterWindow
{
    Q_OBJECT

public:
    // The size asked for before the tray sets its own.
    static constexpr int InitialSize = 22;

    XEmbedTrayIcon(const QIcon &icon, const QString &toolTip, QWindow *parent = nullptr);

    // Asks the tray manager to dock the icon (unless that manager has it already); false
    // without one.
    bool dock();
    bool isDocked() const { return m_docked; }

Q_SIGNALS:
    void clicked(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QIcon m_icon;
    // The tray's background under the icon, in a tray without transparency.
    QImage m_background;
    bool m_translucent = false;
    bool m_docked = false;
    uint32_t m_manager = 0;
};
