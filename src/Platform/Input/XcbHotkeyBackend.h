#pragma once

#include "GlobalHotkey.h"

#include <QHash>
#include <QList>
#include <cstdint>

struct xcb_connection_t;
struct _XCBKeySymbols;
class QSocketNotifier;

// Global key grabs on the X11 root window through a connection of its own, so the grabs do not
// depend on Qt's platform plugin. Each grab also covers the NumLock and CapsLock variants, since
// X11 matches modifier states exactly. A grab the server refuses (BadAccess: another client owns
// the keys) is reported, never ignored.
class XcbHotkeyBackend : public HotkeyBackend
{
    Q_OBJECT

public:
    // `display` as in $DISPLAY; null uses the environment.
    explicit XcbHotkeyBackend(const char *display = nullptr, QObject *parent = nullptr);
    ~XcbHotkeyBackend() override;

    bool isAvailable() const override;
    QString unavailableReason() const override;
    GrabResult grab(int id, const KeyCombination &keys) override;
    void ungrab(int id) override;

    // The X11 keysym of a Qt key, 0 when the key has none we can grab.
    static uint32_t keysymFor(Qt::Key key);

private:
    struct Grab
    {
        QList<uint8_t> keycodes;
        uint16_t modifiers = 0;
    };

    void readEvents();
    uint16_t numLockMask();
    QList<uint16_t> lockVariants() const;
    void ungrabKeys(const Grab &grab);

    xcb_connection_t *m_connection = nullptr;
    uint32_t m_root = 0;
    uint16_t m_numLock = 0;
    _XCBKeySymbols *m_symbols = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    QString m_unavailableReason;
    QHash<int, Grab> m_grabs;
    QHash<int, uint32_t> m_lastReleaseTime;
};
