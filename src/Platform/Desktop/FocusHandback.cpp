#include "FocusHandback.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

class NullFocusHandback : public FocusHandback
{
public:
    std::optional<ActiveWindow> activeWindow() override { return std::nullopt; }
    bool isAlive(quint64) override { return false; }
    void activate(quint64) override {}
    void deactivateSelf() override {}
};

class X11FocusHandback : public FocusHandback
{
public:
    X11FocusHandback(xcb_connection_t *connection, xcb_window_t root)
        : m_connection(connection)
        , m_root(root)
    {
        m_netActiveWindow = atom("_NET_ACTIVE_WINDOW");
        m_netWmPid = atom("_NET_WM_PID");
    }

    std::optional<ActiveWindow> activeWindow() override
    {
        std::optional<quint32> id = windowProperty(m_root, m_netActiveWindow, XCB_ATOM_WINDOW);
        if (!id) // no window manager keeps the property: ask the server who has the focus
            id = inputFocus();
        if (!id || *id == 0)
            return std::nullopt;
        ActiveWindow window;
        window.id = *id;
        window.isOwn = isOwnWindow(*id);
        return window;
    }

    bool isAlive(quint64 window) override
    {
        auto cookie = xcb_get_window_attributes(m_connection, xcb_window_t(window));
        auto *reply = xcb_get_window_attributes_reply(m_connection, cookie, nullptr);
        const bool alive = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return alive;
    }

    void activate(quint64 window) override { activateWindow(window); }

    void deactivateSelf() override
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                            XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t atom(const char *name)
    {
        auto cookie = xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name);
        auto *reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    std::optional<quint32> windowProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        auto cookie = xcb_get_property(m_connection, 0, window, property, type, 0, 1);
        auto *reply = xcb_get_property_reply(m_connection, cookie, nullptr);
        std::optional<quint32> value;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            value = *static_cast<const quint32 *>(xcb_get_property_value(reply));
        std::free(reply);
        return value;
    }

    std::optional<quint32> inputFocus()
    {
        auto *reply = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection),
                                                nullptr);
        std::optional<quint32> focus;
        // None (0) and PointerRoot (1) name no window
        if (reply && reply->focus > XCB_INPUT_FOCUS_POINTER_ROOT)
            focus = reply->focus;
        std::free(reply);
        return focus;
    }

    bool isOwnWindow(xcb_window_t window)
    {
        const auto windows = QGuiApplication::allWindows();
        for (const QWindow *own : windows) {
            if (own->handle() && own->winId() == window)
                return true;
        }
        const auto pid = windowProperty(window, m_netWmPid, XCB_ATOM_CARDINAL);
        return pid && qint64(*pid) == QCoreApplication::applicationPid();
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_netActiveWindow = XCB_ATOM_NONE;
    xcb_atom_t m_netWmPid = XCB_ATOM_NONE;
};

} // namespace

void FocusHandback::activateWindow(quint64 window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c || window == 0)
        return;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto *atomReply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(std::strlen("_NET_ACTIVE_WINDOW")), "_NET_ACTIVE_WINDOW"),
        nullptr);
    const xcb_atom_t netActiveWindow = atomReply ? atomReply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atomReply);

    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window);
    event.type = netActiveWindow;
    event.data.data32[0] = 2; // source: acting on the user's behalf, so the WM honours it
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));

    // Without a window manager nobody answers the request: set the focus directly.
    auto *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, screen->root, netActiveWindow, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool managed = reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4;
    std::free(reply);
    if (!managed)
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window), XCB_CURRENT_TIME);
    xcb_flush(c);
}

std::unique_ptr<FocusHandback> FocusHandback::create()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return std::make_unique<NullFocusHandback>();
    xcb_connection_t *connection = x11->connection();
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return std::make_unique<NullFocusHandback>();
    return std::make_unique<X11FocusHandback>(connection, screen->root);
}
