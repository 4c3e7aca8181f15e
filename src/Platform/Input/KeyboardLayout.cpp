/*
 * Finds the active keyboard layout by asking the X server directly. current() opens a short-lived
 * connection, reads the configured names from the root window and the active group from XKB, and
 * passes both to fromRulesNames(), which does the parsing without needing a server. Nothing is
 * cached, so each call waits for several round trips and sees the state of that moment.
 */
#include "Platform/Input/KeyboardLayout.h"

#include <QByteArray>
#include <QList>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
// xkb.h names a field `explicit`, which C++ reserves.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

namespace {

// xcb hands out replies allocated with malloc, so they are released with free() and not delete.
struct FreeDeleter
{
    void operator()(void *pointer) const { std::free(pointer); }
};
template<typename T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

// xcb_connect() returns an object even when it fails, and that too is released by disconnecting.
struct ConnectionDeleter
{
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};

QByteArray rulesNamesProperty(xcb_connection_t *connection, xcb_window_t root)
{
    static constexpr char name[] = "_XKB_RULES_NAMES";
    // The true asks only for an existing atom. If no client has ever named it, the property cannot
    // be set either, and the answer is none. The length leaves out the closing NUL.
    const XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, true, sizeof name - 1, name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return {};
    // The value is five short names; 1 KiB (in 32-bit units) is far more than any holds.
    const XcbReply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        connection, xcb_get_property(connection, false, root, atom->atom, XCB_ATOM_STRING, 0, 256),
        nullptr));
    // A property that is missing on the window comes back as a reply with format 0, not as a null
    // reply.
    if (!property || property->format != 8)
        return {};
    // The length is passed because the value contains NULs between its names; without it the copy
    // would end after the first one.
    return QByteArray(static_cast<const char *>(xcb_get_property_value(property.get())),
                      xcb_get_property_value_length(property.get()));
}

// The effective XKB group, or 0 when the server has no XKB.
int currentGroup(xcb_connection_t *connection)
{
    // The server expects this handshake before any other XKB request on the connection.
    const XcbReply<xcb_xkb_use_extension_reply_t> extension(xcb_xkb_use_extension_reply(
        connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
        nullptr));
    if (!extension || !extension->supported)
        return 0;
    const XcbReply<xcb_xkb_get_state_reply_t> state(xcb_xkb_get_state_reply(
        connection, xcb_xkb_get_state(connection, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    return state ? state->group : 0;
}

} // namespace

std::optional<KeyboardLayout> KeyboardLayout::current()
{
    int screenNumber = 0;
    const std::unique_ptr<xcb_connection_t, ConnectionDeleter> connection(
        xcb_connect(nullptr, &screenNumber));
    if (!connection || xcb_connection_has_error(connection.get()))
        return std::nullopt;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    // Walks to the screen the display name selects, stopping early if the list is shorter.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return std::nullopt;

    const QByteArray rulesNames = rulesNamesProperty(connection.get(), screens.data->root);
    if (rulesNames.isEmpty())
        return std::nullopt;
    return fromRulesNames(rulesNames, currentGroup(connection.get()));
}

// With layouts "us,ru" and variants ",phonetic", group 0 gives "us" without a variant, group 1
// gives "ru" with "phonetic", and group 3 wraps to 3 % 2 = 1, "ru" again.
std::optional<KeyboardLayout> KeyboardLayout::fromRulesNames(const QByteArray &rulesNames,
                                                             int group)
{
    // rules, model, layouts, variants, options
    const QList<QByteArray> fields = rulesNames.split('\0');
    if (fields.size() < 3)
        return std::nullopt;
    const QList<QByteArray> layouts = fields.at(2).split(',');
    const QList<QByteArray> variants
        = fields.size() > 3 ? fields.at(3).split(',') : QList<QByteArray>();
    // split() returns at least one element, so the divisor is never zero. A negative group counts
    // as the first.
    const qsizetype index = group >= 0 ? group % layouts.size() : 0;
    const QString layout = QString::fromLatin1(layouts.at(index)).trimmed();
    if (layout.isEmpty())
        return std::nullopt;
    // The variant list may be shorter than the layout list; a missing entry means no variant.
    const QString variant
        = index < variants.size() ? QString::fromLatin1(variants.at(index)).trimmed() : QString();
    return KeyboardLayout {layout, variant};
}
