#include "FocusHandback.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// how far up or down the window tree a window is followed: a window manager's frame holds its
// client a level or two down, a toolkit's focus window sits a level or two inside its top-level
constexpr int treeDepth = 8;

class NullFocusHandback : public FocusHandback
{
public:
    std::optional<ActiveWindow> activeWindow() override { return std::nullopt; }
    bool isAlive(quint64) override { return false; }
    void activate(quint64) override { }
    void deactivateSelf() override { }
    std::optional<KeyboardHolder> keyboardHolder() override { return std::nullopt; }
};

class X11FocusHandback : public FocusHandback, public QAbstractNativeEventFilter
{
public:
    X11FocusHandback(xcb_connection_t *connection, xcb_window_t root)
        : m_connection(connection)
        , m_root(root)
    {
        m_netActiveWindow = atom("_NET_ACTIVE_WINDOW");
        m_netWmPid = atom("_NET_WM_PID");
        m_wmState = atom("WM_STATE");
        m_netSupportingWmCheck = atom("_NET_SUPPORTING_WM_CHECK");
        // the focus events Qt receives for our windows tell when a grab takes the keys away
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~X11FocusHandback() override
    {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    std::optional<ActiveWindow> activeWindow() override
    {
        std::optional<quint32> id = windowProperty(m_root, m_netActiveWindow, XCB_ATOM_WINDOW);
        if (!id) // no window manager keeps the property: ask the server who has the focus
            id = inputFocus();
        if (!id || *id == 0)
            return std::nullopt;
        // A window manager may name its frame around the application's window, which ignores
        // a focus handed to it: the application's window inside is the one.
        const xcb_window_t client = clientWindow(*id);
        // It may also hold the focus in a window of its own while no application has it.
        if (!hasWmState(client) && windowManagerRuns())
            return std::nullopt;
        ActiveWindow window;
        window.id = client;
        window.isOwn = ownTopLevel(client) != 0;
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

    // A frame ignores the focus: its client takes it.
    void activate(quint64 window) override { activateWindow(clientWindow(xcb_window_t(window))); }

    void deactivateSelf() override
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT,
                            XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }

    std::optional<KeyboardHolder> keyboardHolder() override
    {
        KeyboardHolder holder;
        holder.inputFocus = inputFocus().value_or(0);
        holder.activeWindow
            = windowProperty(m_root, m_netActiveWindow, XCB_ATOM_WINDOW).value_or(0);
        holder.ownWindow = ownTopLevel(xcb_window_t(holder.inputFocus));
        holder.grabbed = holder.ownWindow != 0 && m_grabbed;
        return holder;
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind != XCB_FOCUS_IN && kind != XCB_FOCUS_OUT)
            return false;
        // FocusIn and FocusOut share their layout
        const auto *focus = reinterpret_cast<const xcb_focus_in_event_t *>(event);
        // sent only because the pointer is over a window: the focus is elsewhere
        if (focus->detail == XCB_NOTIFY_DETAIL_POINTER)
            return false;
        switch (focus->mode) {
        case XCB_NOTIFY_MODE_GRAB:
            // the keys go to the grabbing window; a window of ours that grabs takes them
            m_grabbed = kind == XCB_FOCUS_OUT;
            break;
        case XCB_NOTIFY_MODE_WHILE_GRABBED:
            m_grabbed = true;
            break;
        case XCB_NOTIFY_MODE_UNGRAB:
        case XCB_NOTIFY_MODE_NORMAL:
        default:
            m_grabbed = false;
            break;
        }
        return false;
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

    // A window the window manager manages (an application's top-level) carries WM_STATE.
    bool hasWmState(xcb_window_t window)
    {
        auto cookie = xcb_get_property(m_connection, 0, window, m_wmState, XCB_ATOM_ANY, 0, 1);
        auto *reply = xcb_get_property_reply(m_connection, cookie, nullptr);
        const bool managed = reply && reply->type != XCB_ATOM_NONE;
        std::free(reply);
        return managed;
    }

    bool windowManagerRuns()
    {
        return windowProperty(m_root, m_netSupportingWmCheck, XCB_ATOM_WINDOW).value_or(0) != 0;
    }

    std::optional<quint32> inputFocus()
    {
        auto *reply
            = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        std::optional<quint32> focus;
        // None (0) and PointerRoot (1) name no window
        if (reply && reply->focus > XCB_INPUT_FOCUS_POINTER_ROOT)
            focus = reply->focus;
        std::free(reply);
        return focus;
    }

    xcb_window_t parentOf(xcb_window_t window)
    {
        auto *reply
            = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        const xcb_window_t parent = reply ? reply->parent : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        return parent;
    }

    std::optional<xcb_window_t> clientBelow(xcb_window_t window, int depth)
    {
        auto *reply
            = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        if (!reply)
            return std::nullopt;
        const xcb_window_t *children = xcb_query_tree_children(reply);
        const QList<xcb_window_t> below(children, children + xcb_query_tree_children_length(reply));
        std::free(reply);
        for (xcb_window_t child : below) {
            if (hasWmState(child))
                return child;
        }
        if (depth <= 1)
            return std::nullopt;
        for (xcb_window_t child : below) {
            if (const auto client = clientBelow(child, depth - 1))
                return client;
        }
        return std::nullopt;
    }

    // The application's window for a window the focus or the window manager names: the window
    // itself, the application's top-level it lies in, or the one inside a window manager's frame.
    xcb_window_t clientWindow(xcb_window_t window)
    {
        if (window == XCB_WINDOW_NONE || hasWmState(window))
            return window;
        xcb_window_t up = window;
        for (int depth = 0; depth < treeDepth; ++depth) {
            up = parentOf(up);
            if (up == XCB_WINDOW_NONE || up == m_root)
                break;
            if (hasWmState(up))
                return up;
        }
        return clientBelow(window, treeDepth).value_or(window);
    }

    // Our top-level window that is `window` or holds it; 0 when it is none of ours.
    quint64 ownTopLevel(xcb_window_t window)
    {
        for (int depth = 0; window != XCB_WINDOW_NONE && window != m_root && depth < treeDepth;
             ++depth) {
            if (const QWindow *own = qtWindow(window)) {
                while (own->parent())
                    own = own->parent();
                return own->winId();
            }
            const auto pid = windowProperty(window, m_netWmPid, XCB_ATOM_CARDINAL);
            if (pid && qint64(*pid) == QCoreApplication::applicationPid())
                return window;
            window = parentOf(window);
        }
        return 0;
    }

    static const QWindow *qtWindow(xcb_window_t window)
    {
        const auto windows = QGuiApplication::allWindows();
        for (const QWindow *own : windows) {
            if (own->handle() && own->winId() == window)
                return own;
        }
        return nullptr;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_netActiveWindow = XCB_ATOM_NONE;
    xcb_atom_t m_netWmPid = XCB_ATOM_NONE;
    xcb_atom_t m_wmState = XCB_ATOM_NONE;
    xcb_atom_t m_netSupportingWmCheck = XCB_ATOM_NONE;
    bool m_grabbed = false;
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
