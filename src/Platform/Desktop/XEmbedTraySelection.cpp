/*
 * Talks to the system tray's manager through xcb, on the X connection Qt already has. The
 * constructor looks up connection, root window and atoms once; without X11 m_connection stays
 * null, and the requests below then do nothing or report that there is no manager. An icon's
 * window needs its properties from setEmbedInfo() before requestDock() sends the message that has
 * the manager take it in. News of a manager comes the other way: the root window's event reaches
 * nativeEventFilter(), which turns it into managerAppeared().
 */
#include "XEmbedTraySelection.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace {

constexpr uint32_t XEmbedVersion = 0;
constexpr uint32_t XEmbedMapped = 1;
// WM_NORMAL_HINTS: 18 words, the flags first; minimum size at 5-6, base size at 15-16.
constexpr int SizeHintsWords = 18;
constexpr uint32_t ProgramMinimumSize = 1 << 4;
constexpr uint32_t ProgramBaseSize = 1 << 8;

template<typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

// The screen the display names (":0.1" is screen 1), as Xlib's DefaultScreen reads it.
int screenFromDisplayName()
{
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    const int dot = display.indexOf('.', colon + 1);
    return colon >= 0 && dot > colon ? display.mid(dot + 1).toInt() : 0;
}

} // namespace

XEmbedTraySelection &XEmbedTraySelection::shared()
{
    // Never deleted, so no destructor runs at exit, when the application and its connection may be
    // gone already.
    static auto *selection = new XEmbedTraySelection;
    return *selection;
}

XEmbedTraySelection::XEmbedTraySelection()
{
    // Asked only once: a first call to shared() before the QGuiApplication exists would leave the
    // object without a connection for good.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    m_connection = x11->connection();
    const int screen = screenFromDisplayName();
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Stops at the last screen when the number is too high, so that roots.data stays valid for the
    // line below.
    for (int i = 0; i < screen && roots.rem > 1; ++i)
        xcb_screen_next(&roots);
    m_root = roots.data->root;
    m_selectionAtom
        = atom(QByteArray("_NET_SYSTEM_TRAY_S" + QByteArray::number(screen)).constData());
    m_managerAtom = atom("MANAGER");
    m_opcodeAtom = atom("_NET_SYSTEM_TRAY_OPCODE");

    // The manager announces itself to the root window's structure listeners; keep what Qt
    // already listens for there.
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_connection,
                                        xcb_get_window_attributes(m_connection, m_root), nullptr),
        &std::free);
    // Setting a mask replaces the one this connection had on the window, so the old bits have to
    // go in with the new one.
    const uint32_t mask
        = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
    qGuiApp->installNativeEventFilter(this);
}

uint32_t XEmbedTraySelection::atom(const char *name) const
{
    // The false has the server create an atom that does not exist yet, so 0 means only that the
    // request failed. Each call waits for the server's answer, which is why the constructor keeps
    // the atoms used again and again.
    XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, false, uint16_t(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : 0;
}

uint32_t XEmbedTraySelection::managerWindow() const
{
    if (!m_connection)
        return 0;
    XcbReply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, m_selectionAtom), nullptr),
        &std::free);
    return reply ? reply->owner : 0;
}

uint32_t XEmbedTraySelection::managerVisual() const
{
    const uint32_t manager = managerWindow();
    if (!manager)
        return 0;
    const uint32_t visualAtom = atom("_NET_SYSTEM_TRAY_VISUAL");
    XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, false, manager, visualAtom, XCB_ATOM_VISUALID, 0, 1),
            nullptr),
        &std::free);
    // A manager without the property, or with one of another type, yields an empty value; reading
    // on would go past its end.
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
}

bool XEmbedTraySelection::managerVisualHasAlpha() const
{
    const uint32_t visual = managerVisual();
    if (!visual)
        return false;
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // A visual's id does not tell its depth; that comes from the list the visual stands in. So the
    // search goes through each screen's depths until the id turns up: found under depth 24 it
    // gives false, under 32 true.
    for (; roots.rem; xcb_screen_next(&roots)) {
        xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(roots.data);
        for (; depths.rem; xcb_depth_next(&depths)) {
            xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data);
            for (; visuals.rem; xcb_visualtype_next(&visuals)) {
                if (visuals.data->visual_id == visual)
                    return depths.data->depth == 32;
            }
        }
    }
    return false;
}

// Nothing is flushed here. The requests may wait in xcb's buffer until requestDock() flushes, and
// the server handles one connection's requests in order, so the properties are set before the
// manager hears of the window.
void XEmbedTraySelection::setEmbedInfo(uint32_t window, int pixelSize) const
{
    if (!m_connection)
        return;
    const uint32_t info[] = {XEmbedVersion, XEmbedMapped};
    const uint32_t infoAtom = atom("_XEMBED_INFO");
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, infoAtom, infoAtom, 32, 2,
                        info);
    uint32_t hints[SizeHintsWords] = {};
    // The flags say which fields count; the words left at zero are not taken as sizes. A 22 pixel
    // icon at a pixel ratio of 2 puts 44 into all four words below.
    hints[0] = ProgramMinimumSize | ProgramBaseSize;
    hints[5] = hints[6] = hints[15] = hints[16] = uint32_t(pixelSize);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, SizeHintsWords, hints);
}

void XEmbedTraySelection::useParentBackground(uint32_t window) const
{
    if (!m_connection)
        return;
    // The server accepts this only for a window of the same depth as its parent.
    const uint32_t background = XCB_BACK_PIXMAP_PARENT_RELATIVE;
    xcb_change_window_attributes(m_connection, window, XCB_CW_BACK_PIXMAP, &background);
}

void XEmbedTraySelection::clearToBackground(uint32_t window) const
{
    if (!m_connection)
        return;
    // Zero width and height reach to the window's far edges. The false asks for no expose events,
    // so clearing during a paint does not cause another paint.
    xcb_clear_area(m_connection, false, window, 0, 0, 0, 0);
}

bool XEmbedTraySelection::requestDock(uint32_t window) const
{
    const uint32_t manager = managerWindow();
    if (!manager)
        return false;
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = manager;
    event.type = m_opcodeAtom;
    event.data.data32[0] = XCB_CURRENT_TIME;
    event.data.data32[1] = RequestDock;
    event.data.data32[2] = window;
    // With an empty event mask the message goes to the client that created the manager's window.
    // True from this method means the request was sent, not that the icon was taken in.
    xcb_send_event(m_connection, false, manager, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(m_connection);
    return true;
}

bool XEmbedTraySelection::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client, as the manager's announcement is; it is
    // masked off to compare the type alone.
    if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
    // Managers of other selections announce themselves with the same message type; the second word
    // names the selection, so only this screen's tray counts.
    if (client->type == m_managerAtom && client->data.data32[1] == m_selectionAtom)
        Q_EMIT managerAppeared();
    // False even for the announcement, so that Qt and other filters still get the event.
    return false;
}
