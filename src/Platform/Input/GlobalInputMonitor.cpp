/*
 * Reports clicks, key presses and pointer movement from the whole X11 desktop as Qt signals.
 * create() tries to start the XInput2 monitor and falls back to the plain base class, which stays
 * silent. Once started, a socket notifier on a private X connection wakes drain(), which empties
 * the event queue through handle(); clicks and keys are signalled as they are read, movement once
 * at the end. The keysym table turns keycodes into symbols so that keys which only modify others
 * can be marked.
 */
#include "GlobalInputMonitor.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace {

Q_LOGGING_CATEGORY(lcInput, "app.brimlet.GlobalInputMonitor")

// XInput2 raw events on the root window, read on a connection of our own so that Qt's event
// handling of its windows is left alone.
class XInputGlobalMonitor : public GlobalInputMonitor
{
public:
    explicit XInputGlobalMonitor(QObject *parent)
        : GlobalInputMonitor(parent)
    {
    }

    // The notifier goes first because it watches the descriptor that xcb_disconnect() closes. The
    // checks matter: a start() that gave up early leaves some of these unset.
    ~XInputGlobalMonitor() override
    {
        delete m_notifier;
        if (m_symbols)
            xcb_key_symbols_free(m_symbols);
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    // Meant to be called once. On failure it simply returns false and leaves what it has opened to
    // the destructor, which runs when create() drops the monitor.
    bool start()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (!m_connection || xcb_connection_has_error(m_connection))
            return false;
        // This reply belongs to xcb's own cache and must not be freed, unlike the version reply
        // below.
        const xcb_query_extension_reply_t *ext
            = xcb_get_extension_data(m_connection, &xcb_input_id);
        if (!ext || !ext->present)
            return false;
        m_xiOpcode = ext->major_opcode;
        // XInput2 expects a client to announce its version before other requests; the server
        // answers with the one it will use.
        auto versionCookie = xcb_input_xi_query_version(m_connection, 2, 2);
        auto *version = xcb_input_xi_query_version_reply(m_connection, versionCookie, nullptr);
        const bool ok = version && version->major_version >= 2;
        std::free(version);
        if (!ok)
            return false;

        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        if (!screen)
            return false;
        // The request wants the header followed directly by its mask words, so the two are laid
        // out side by side and the address of the header is passed. The mask_len of 1 counts
        // 32-bit words, not bytes.
        struct
        {
            xcb_input_event_mask_t head;
            uint32_t mask;
        } mask;
        // Master devices only, so one press is not reported for the physical device and again for
        // the master it drives.
        mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
        mask.head.mask_len = 1;
        mask.mask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS
            | XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
        // The checked form waits for the server's verdict, so a refusal makes start() fail instead
        // of leaving a monitor that hears nothing.
        auto cookie = xcb_input_xi_select_events_checked(m_connection, screen->root, 1, &mask.head);
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            std::free(error);
            return false;
        }
        m_symbols = xcb_key_symbols_alloc(m_connection);
        xcb_flush(m_connection);

        m_notifier
            = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { drain(); });
        return true;
    }

    bool isActive() const override { return m_notifier != nullptr; }

private:
    void drain()
    {
        bool moved = false;
        // Polling moves whatever the socket holds into xcb's queue. An event left there would not
        // wake the notifier, so the loop runs until the queue is empty.
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            handle(event, moved);
            std::free(event);
        }
        if (xcb_connection_has_error(m_connection)) {
            qCWarning(lcInput) << "lost the X connection; outside input is no longer watched";
            // A broken connection leaves the descriptor readable, and an enabled notifier would
            // fire again on every turn of the event loop.
            m_notifier->setEnabled(false);
            return;
        }
        // Forty motion events in one batch give one signal, sent after the clicks and keys of that
        // batch even if the movement came first.
        if (moved)
            Q_EMIT mouseMoved();
    }

    void handle(xcb_generic_event_t *event, bool &moved)
    {
        // The top bit only marks events sent by another client and is masked off before comparing
        // types.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAPPING_NOTIFY) {
            // Without the refresh, keycodes would be looked up in the old table after a layout
            // change.
            xcb_refresh_keyboard_mapping(m_symbols,
                                         reinterpret_cast<xcb_mapping_notify_event_t *>(event));
            return;
        }
        if (type != XCB_GE_GENERIC)
            return;
        auto *ge = reinterpret_cast<xcb_ge_generic_event_t *>(event);
        // Extensions share the generic event type, and event_type has a meaning only within its
        // own extension, so the opcode is compared first.
        if (ge->extension != m_xiOpcode)
            return;
        switch (ge->event_type) {
        case XCB_INPUT_RAW_BUTTON_PRESS: {
            auto *raw = reinterpret_cast<xcb_input_raw_button_press_event_t *>(event);
            if (raw->detail == 1) // left button; wheel "buttons" 4-7 are not clicks
                Q_EMIT mouseDown();
            break;
        }
        case XCB_INPUT_RAW_MOTION:
            moved = true;
            break;
        case XCB_INPUT_RAW_KEY_PRESS: {
            auto *raw = reinterpret_cast<xcb_input_raw_key_press_event_t *>(event);
            KeyEvent key;
            key.keycode = raw->detail;
            // Column 0 is the symbol of the key without Shift, so the result depends on the key
            // alone and not on what else is held.
            const xcb_keysym_t sym
                = xcb_key_symbols_get_keysym(m_symbols, xcb_keycode_t(raw->detail), 0);
            key.isModifier = isModifierKeysym(sym);
            Q_EMIT keyDown(key);
            break;
        }
        default:
            break;
        }
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_key_symbols_t *m_symbols = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    // Assigned by the server at run time, hence read in start() rather than fixed.
    uint8_t m_xiOpcode = 0;
};

} // namespace

GlobalInputMonitor::GlobalInputMonitor(QObject *parent)
    : QObject(parent)
{
}

GlobalInputMonitor::~GlobalInputMonitor() = default;

// Never returns null: a monitor that failed to start is destroyed and replaced by one whose
// isActive() is false.
std::unique_ptr<GlobalInputMonitor> GlobalInputMonitor::create(QObject *parent)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto monitor = std::make_unique<XInputGlobalMonitor>(parent);
        if (monitor->start())
            return monitor;
        qCWarning(lcInput) << "XInput2 is not available; outside clicks and typing are not watched";
    }
    return std::make_unique<GlobalInputMonitor>(parent);
}

// A key without a symbol (keysym 0) counts as an ordinary key, as does 0x61, the letter a.
bool GlobalInputMonitor::isModifierKeysym(quint32 keysym)
{
    // Shift_L … Hyper_R (shifts, controls, Caps/Shift Lock, Meta, Alt, Super, Hyper)
    if (keysym >= 0xffe1 && keysym <= 0xffee)
        return true;
    switch (keysym) {
    case 0xfe03: // ISO_Level3_Shift (AltGr)
    case 0xfe11: // ISO_Level5_Shift
    case 0xff7e: // Mode_switch
    case 0xff7f: // Num_Lock
    case 0x1008ff2b: // XF86WakeUp, what many laptops send for Fn
        return true;
    default:
        return false;
    }
}
