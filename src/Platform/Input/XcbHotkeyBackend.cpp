/*
 * Grabs keys on the X11 root window over a connection of its own and reports their presses by id.
 * grab() turns the Qt key into a keysym, the keysym into the keycodes that type it, and grabs each
 * of them once per state of the lock keys, since X matches modifiers exactly. readEvents() does
 * the reverse: it strips the lock bits from an event and compares the rest with the recorded
 * grabs. It runs when the socket has data and also inside grab(), whose checks may pull events
 * into xcb's queue.
 */
#include "XcbHotkeyBackend.h"

#include "Platform/Process/Logging.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

constexpr uint8_t XcbAccessError = 10; // BadAccess
constexpr uint32_t KeysymNumLock = 0xff7f;
// The modifiers a shortcut can ask for. Other bits of an event's state, such as held mouse
// buttons, are dropped before comparing.
constexpr uint16_t RelevantModifiers
    = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

struct KeysymEntry
{
    Qt::Key key;
    uint32_t keysym;
};

// Keys outside Latin-1 whose keysyms do not follow from their Qt code.
constexpr KeysymEntry SpecialKeys[] = {
    {Qt::Key_Escape, 0xff1b},    {Qt::Key_Tab, 0xff09},    {Qt::Key_Backtab, 0xff09},
    {Qt::Key_Backspace, 0xff08}, {Qt::Key_Return, 0xff0d}, {Qt::Key_Enter, 0xff8d},
    {Qt::Key_Insert, 0xff63},    {Qt::Key_Delete, 0xffff}, {Qt::Key_Pause, 0xff13},
    {Qt::Key_Print, 0xff61},     {Qt::Key_Home, 0xff50},   {Qt::Key_End, 0xff57},
    {Qt::Key_Left, 0xff51},      {Qt::Key_Up, 0xff52},     {Qt::Key_Right, 0xff53},
    {Qt::Key_Down, 0xff54},      {Qt::Key_PageUp, 0xff55}, {Qt::Key_PageDown, 0xff56},
    {Qt::Key_Menu, 0xff67},
};

// Alt is taken to be Mod1 and Super Mod4, their customary places. Ctrl+Alt becomes 4 | 8 = 12.
uint16_t x11Modifiers(Qt::KeyboardModifiers modifiers)
{
    uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

} // namespace

// Returns 0 for a key it has no keysym for, which grab() turns into an error for the user.
uint32_t XcbHotkeyBackend::keysymFor(Qt::Key key)
{
    // The function keys are consecutive in both numberings: F5 gives 0xffbe + 4 = 0xffc2.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return 0xffbe + uint32_t(key - Qt::Key_F1);
    for (const KeysymEntry &entry : SpecialKeys) {
        if (entry.key == key)
            return entry.keysym;
    }
    // Latin-1 keys: the keysym is the character itself, letters in lower case.
    if (key >= 0x20 && key <= 0xff && key != 0x7f) {
        // Qt names letter keys by their capitals, so K (0x4b) becomes 0x6b, the lower-case k.
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return uint32_t(key) + 0x20;
        return uint32_t(key);
    }
    return 0;
}

XcbHotkeyBackend::XcbHotkeyBackend(const char *display, QObject *parent)
    : HotkeyBackend(parent)
{
    int screenNumber = 0;
    m_connection = xcb_connect(display, &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        m_unavailableReason
            = QStringLiteral("Brimlet cannot reach the X11 display for its hot key.");
        // A failed connection still has to be released; the null pointer set after it is what the
        // other methods test for.
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    m_root = it.data->root;
    m_symbols = xcb_key_symbols_alloc(m_connection);
    m_notifier
        = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &XcbHotkeyBackend::readEvents);
    // Has to follow the allocation of m_symbols, which it searches for the NumLock key.
    m_numLock = numLockMask();
}

XcbHotkeyBackend::~XcbHotkeyBackend()
{
    if (!m_connection)
        return;
    for (const Grab &grab : std::as_const(m_grabs))
        ungrabKeys(grab);
    xcb_flush(m_connection);
    xcb_key_symbols_free(m_symbols);
    xcb_disconnect(m_connection);
}

bool XcbHotkeyBackend::isAvailable() const
{
    return m_connection != nullptr;
}

QString XcbHotkeyBackend::unavailableReason() const
{
    return m_unavailableReason;
}

// Finds which of the eight modifier bits NumLock sits on by looking for its keycodes in the
// server's modifier map.
uint16_t XcbHotkeyBackend::numLockMask()
{
    uint16_t mask = 0;
    xcb_keycode_t *numLockCodes = xcb_key_symbols_get_keycode(m_symbols, KeysymNumLock);
    xcb_get_modifier_mapping_reply_t *reply = xcb_get_modifier_mapping_reply(
        m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
    if (reply && numLockCodes) {
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8 && !mask; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                // The map holds eight rows of perModifier keycodes, one row per modifier, with 0
                // for an unused slot. A match in row 4 gives 1 << 4 = 16, which is Mod2.
                const xcb_keycode_t code = codes[modifier * perModifier + i];
                for (const xcb_keycode_t *n = numLockCodes; code && *n != XCB_NO_SYMBOL; ++n) {
                    if (*n == code)
                        mask = uint16_t(1u << modifier);
                }
            }
        }
    }
    free(reply);
    free(numLockCodes);
    return mask ? mask : uint16_t(XCB_MOD_MASK_2); // the usual place of NumLock
}

// A grab fires only for the exact modifier state, so Caps Lock or NumLock would silence it. With
// NumLock on Mod2, Alt+Space is grabbed as 8, 10, 24 and 26.
QList<uint16_t> XcbHotkeyBackend::lockVariants() const
{
    return {0, XCB_MOD_MASK_LOCK, m_numLock, uint16_t(XCB_MOD_MASK_LOCK | m_numLock)};
}

// Takes the keycodes recorded by grab() instead of looking them up again, as the mapping may have
// changed since. The requests are only queued; the caller flushes them or makes a round trip.
void XcbHotkeyBackend::ungrabKeys(const Grab &grab)
{
    for (const uint8_t code : grab.keycodes) {
        for (const uint16_t variant : lockVariants())
            xcb_ungrab_key(m_connection, code, m_root, grab.modifiers | variant);
    }
}

HotkeyBackend::GrabResult XcbHotkeyBackend::grab(int id, const KeyCombination &keys)
{
    if (!m_connection)
        return {false, m_unavailableReason};
    // An id holds one set of keys at most. If the new grab then fails the id is left with none,
    // and GlobalHotkey has to grab the previous keys again.
    ungrab(id);

    const QString name = keys.displayText();
    const uint32_t keysym = keysymFor(keys.key);
    if (!keysym)
        return {false, QStringLiteral("%1 cannot be used as a hot key.").arg(name)};
    // One symbol may sit on several keys, so this is a list ended by XCB_NO_SYMBOL, or null when
    // no key types it.
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
    Grab grab;
    grab.modifiers = x11Modifiers(keys.modifiers);
    for (const xcb_keycode_t *code = codes; code && *code != XCB_NO_SYMBOL; ++code) {
        if (!grab.keycodes.contains(*code))
            grab.keycodes.append(*code);
    }
    free(codes);
    if (grab.keycodes.isEmpty())
        return {false, QStringLiteral("No key on this keyboard types %1.").arg(name)};

    // The requests are sent together and checked afterwards, so two keycodes with four variants
    // cost about one wait instead of eight.
    QList<xcb_void_cookie_t> cookies;
    for (const uint8_t code : std::as_const(grab.keycodes)) {
        for (const uint16_t variant : lockVariants()) {
            cookies.append(xcb_grab_key_checked(m_connection, 1, m_root, grab.modifiers | variant,
                                                code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    bool taken = false;
    bool failed = false;
    for (const xcb_void_cookie_t cookie : std::as_const(cookies)) {
        // The loop goes on after a failure so that each error is collected and freed, and so that
        // an access error among them is noticed; that one means another client holds the keys.
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            failed = true;
            taken = taken || error->error_code == XcbAccessError;
            free(error);
        }
    }
    readEvents(); // events the checks read off the socket
    if (failed) {
        // Some variants may have been granted while others were refused. Releasing the whole set
        // makes the grab all or nothing; ungrabbing a key that is not held does no harm.
        ungrabKeys(grab);
        xcb_flush(m_connection);
        if (taken)
            return {false,
                    QStringLiteral("%1 is already used by the desktop or another program. "
                                   "Choose other keys.")
                        .arg(name)};
        return {false, QStringLiteral("The X server refused the hot key %1.").arg(name)};
    }
    m_grabs.insert(id, grab);
    return {true, {}};
}

// An id without a grab is ignored, so callers may release without asking first.
void XcbHotkeyBackend::ungrab(int id)
{
    const auto it = m_grabs.constFind(id);
    if (!m_connection || it == m_grabs.constEnd())
        return;
    ungrabKeys(*it);
    // A round trip, so the keys are free for other clients once this returns.
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    m_grabs.erase(it);
}

void XcbHotkeyBackend::readEvents()
{
    const uint16_t locks = XCB_MOD_MASK_LOCK | m_numLock;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            const auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
            // Alt+Space with NumLock on arrives as 8 | 16 = 24; removing the locks leaves 8, the
            // value kept in the grab.
            const uint16_t state = key->state & ~locks & RelevantModifiers;
            for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it) {
                if (!it->keycodes.contains(key->detail) || it->modifiers != state)
                    continue;
                if (type == XCB_KEY_RELEASE) {
                    // Kept per id so that the next press can be compared with it: a release and a
                    // press both at 5000 are a repeat and stay silent, while a press at 5120 is
                    // reported.
                    m_lastReleaseTime.insert(it.key(), key->time);
                } else if (m_lastReleaseTime.value(it.key(), 0) != key->time) {
                    // Auto-repeat sends a release and a press with the same time stamp.
                    Q_EMIT pressed(it.key());
                }
            }
        } else if (type == XCB_MAPPING_NOTIFY) {
            // The symbol table is rebuilt before the NumLock bit is worked out again, because
            // numLockMask() reads the table.
            xcb_key_symbols_free(m_symbols);
            m_symbols = xcb_key_symbols_alloc(m_connection);
            m_numLock = numLockMask();
        }
        free(event);
    }
}
