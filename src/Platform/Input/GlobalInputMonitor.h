#pragma once

#include <QObject>
#include <memory>

// Input that reaches other applications: mouse-downs, pointer movement and key presses anywhere
// on the desktop. On X11 it listens to XInput2 raw events on the root window over its own
// connection; where no such source exists (Wayland without X, the offscreen platform) it reports
// nothing and isActive() is false.
class GlobalInputMonitor : public QObject
{
    Q_OBJECT

public:
    struct KeyEvent
    {
        quint32 keycode = 0;
        // Shift, Control, Alt/Option, Super/Command, Caps Lock and the other keys that only
        // modify another key.
        bool isModifier = false;
    };

    explicit GlobalInputMonitor(QObject *parent = nullptr);
    ~GlobalInputMonitor() override;

    virtual bool isActive() const { return false; }

    // The monitor of the running desktop, or one that reports nothing.
    static std::unique_ptr<GlobalInputMonitor> create(QObject *parent = nullptr);

    // Whether an X keysym only modifies other keys.
    static bool isModifierKeysym(quint32 keysym);

Q_SIGNALS:
    void mouseDown();
    // Coalesced: one signal for the movements read in one turn of the event loop.
    void mouseMoved();
    void keyDown(GlobalInputMonitor::KeyEvent event);
};
