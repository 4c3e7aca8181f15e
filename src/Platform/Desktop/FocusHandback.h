#pragma once

#include <QtGlobal>
#include <memory>
#include <optional>

// Who had the keyboard before the island took it, and giving it back. On X11 the focused
// top-level is the window manager's _NET_ACTIVE_WINDOW; handing focus back is a
// _NET_ACTIVE_WINDOW request for that window. Elsewhere nothing is known and nothing is done.
class FocusHandback
{
public:
    struct ActiveWindow
    {
        // the application's own window, never the frame a window manager put around it
        quint64 id = 0;
        // The window belongs to this process (the settings window, the panel itself).
        bool isOwn = false;
        bool operator==(const ActiveWindow &) const = default;
    };

    // Where the keyboard is now, as the window system has it (not as the toolkit last heard).
    struct KeyboardHolder
    {
        // the X input focus and the window manager's active window; 0 for none
        quint64 inputFocus = 0;
        quint64 activeWindow = 0;
        // The program's own top-level window that holds the input focus, itself or through a
        // window inside it (the web engine's, say); 0 when the focus is not in one of ours.
        quint64 ownWindow = 0;
        // A keyboard grab holds the keys away from that window of ours until it ends (another
        // program's menu or launcher, a key binding held down); the focus stays where it is.
        bool grabbed = false;
        bool operator==(const KeyboardHolder &) const = default;
    };

    virtual ~FocusHandback() = default;

    virtual std::optional<ActiveWindow> activeWindow() = 0;
    // The window still exists and shows (its application has not quit or closed it).
    virtual bool isAlive(quint64 window) = 0;
    virtual void activate(quint64 window) = 0;
    // Let go of the keyboard when there is nobody to give it back to.
    virtual void deactivateSelf() = 0;
    // Nothing where the window system does not say.
    virtual std::optional<KeyboardHolder> keyboardHolder() = 0;

    static std::unique_ptr<FocusHandback> create();

    // Gives the keyboard to a window on the user's behalf, now (X11; nothing elsewhere). Used
    // for the panel too: Qt's own request carries the time of the last event it saw, and the X
    // server ignores a focus request older than the last focus change.
    static void activateWindow(quint64 window);
};
