#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

// The XEmbed system tray of older panels (freedesktop's System Tray protocol): the window that
// owns the _NET_SYSTEM_TRAY_S<screen> selection is the tray manager. Watches the X root window
// for the manager's MANAGER announcement, so an icon docks again after the panel restarts.
// Outside X11 there is never a manager.
class XEmbedTraySelection : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // SYSTEM_TRAY_REQUEST_DOCK: the opcode an icon sends the manager to be docked.
    static constexpr uint32_t RequestDock = 0;

    static XEmbedTraySelection &shared();

    bool isX11() const { return m_connection != nullptr; }
    // The tray manager's window, or 0 when there is none (asked of the X server each time).
    uint32_t managerWindow() const;
    // The visual the manager asks icons to use (_NET_SYSTEM_TRAY_VISUAL), or 0.
    uint32_t managerVisual() const;
    // Whether that visual has an alpha channel (32 bits deep): icons can then be transparent.
    bool managerVisualHasAlpha() const;
    // Asks the manager to dock `window`; false without a manager.
    bool requestDock(uint32_t window) const;
    // Sets the _XEMBED_INFO an icon window must carry before it asks to be docked, and the size
    // it asks for (in the screen's pixels): trays size the slot when they take the window in,
    // before Qt would write the size hints as the window is shown.
    void setEmbedInfo(uint32_t window, int pixelSize) const;
    // Has the X server fill `window` with its parent's background (the tray's, once docked)
    // wherever the window is cleared.
    void useParentBackground(uint32_t window) const;
    // Clears the whole window to that background, for it to be read back before drawing on it.
    void clearToBackground(uint32_t window) const;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    // A tray manager took the selection (a panel started or restarted).
    void managerAppeared();

private:
    XEmbedTraySelection();
    uint32_t atom(const char *name) const;

    struct xcb_connection_t *m_connection = nullptr;
    uint32_t m_root = 0;
    uint32_t m_selectionAtom = 0;
    uint32_t m_managerAtom = 0;
    uint32_t m_opcodeAtom = 0;
};
