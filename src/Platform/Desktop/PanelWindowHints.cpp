/*
 * Talks to the X server over Qt's own connection to set what the panel needs beyond Qt: window
 * manager states, the shapes for mouse and drawing, and the colormap. No state is kept between
 * calls; each function fetches the connection anew and, without one, returns early or gives a
 * fixed answer, so callers need no platform check. The setters turn the QWindow into its X id,
 * queue their requests and end with a flush, since xcb otherwise holds them in its buffer.
 */
#include "PanelWindowHints.h"

#include <QGuiApplication>
#include <QRegion>
#include <QTransform>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Null before the application object exists and on platforms other than X11. The connection
// belongs to Qt, so it must not be closed here.
xcb_connection_t *connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Waits for the server's answer, so each call costs a round trip. The 0 asks the server to create
// a name it does not know yet; XCB_ATOM_NONE comes back only when there is no reply.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    auto *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name),
                                        nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // xcb hands replies over as malloc'ed memory that the caller frees; free() accepts null.
    std::free(reply);
    return result;
}

// X carries positions as signed and sizes as unsigned 16-bit numbers, so the rectangle must
// already be in pixels and fit those ranges.
xcb_rectangle_t xcbRect(const QRect &r)
{
    return {int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())};
}

// The window system's pixels of a rectangle in the window's points: every pixel it touches.
QRect nativeRect(const QWindow *window, const QRect &rect)
{
    const qreal scale = window->devicePixelRatio();
    // Rounds outwards: at scale 1.5 the rectangle 1,1 3x3 becomes 1.5,1.5 4.5x4.5, whose edges 1.5
    // and 6 widen to 1 and 6, giving 1,1 5x5.
    return QRectF(QPointF(rect.topLeft()) * scale, QSizeF(rect.size()) * scale).toAlignedRect();
}

} // namespace

void PanelWindowHints::applyPanelStates(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t netWmState = atom(c, "_NET_WM_STATE");
    const xcb_atom_t states[]
        = {atom(c, "_NET_WM_STATE_ABOVE"), atom(c, "_NET_WM_STATE_STICKY"),
           atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // Every desktop.
    const uint32_t allDesktops = 0xffffffff;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL,
                        32, 1, &allDesktops);

    // The two ways are not interchangeable: before mapping the client writes the state list
    // itself, while for a mapped window the list is the window manager's and the client has to
    // request changes.
    if (!window->isVisible()) {
        // Unmapped: the window manager reads the property when the window is mapped.
        xcb_change_property(c, XCB_PROP_MODE_APPEND, id, netWmState, XCB_ATOM_ATOM, 32,
                            sizeof(states) / sizeof(states[0]), states);
        xcb_flush(c);
        return;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // One message per state. The zeroed data32[2] says that there is no second state in the
    // message.
    for (xcb_atom_t state : states) {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof(event));
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = netWmState;
        event.data.data32[0] = 1; // _NET_WM_STATE_ADD
        event.data.data32[1] = state;
        event.data.data32[3] = 1; // source: application
        // Sent to the root window with the substructure masks, because that is where the window
        // manager listens; the window concerned is named inside the event.
        xcb_send_event(c, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&event));
    }
    xcb_flush(c);
}

void PanelWindowHints::setInputRegion(QWindow *window, const QRect &region)
{
    if (!window)
        return;
    xcb_connection_t *c = connection();
    if (!c) // no input shapes here; the panel still ignores the mouse through its window flag
        return;
    const auto id = xcb_window_t(window->winId());
    // Setting zero rectangles leaves an input shape that is empty. Removing the shape would do the
    // opposite and give the whole window the mouse again.
    if (region.isEmpty()) {
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                             id, 0, 0, 0, nullptr);
    } else {
        const xcb_rectangle_t rect = xcbRect(nativeRect(window, region));
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                             id, 0, 0, 1, &rect);
    }
    xcb_flush(c);
}

void PanelWindowHints::setVisibleRegion(QWindow *window, const QPolygonF &outline)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return;
    // traced at the window's scale, so that a 2x outline is as smooth as a 1x one
    const qreal scale = window->devicePixelRatio();
    // Scaling comes before toPolygon() rounds to whole numbers: at 2x a corner at 10.5 lands on
    // pixel 21, whereas rounding first would make it 11 and then 22.
    const QRegion region(QTransform::fromScale(scale, scale).map(outline).toPolygon());
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(size_t(region.rectCount()));
    for (const QRect &r : region)
        rects.push_back(xcbRect(r));
    // The banded ordering is a promise to the server that the rectangles are sorted by y, then x,
    // in bands. QRegion iterates in that order; rectangles from another source would need the
    // unsorted ordering.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED,
                         xcb_window_t(window->winId()), 0, 0, uint32_t(rects.size()), rects.data());
    xcb_flush(c);
}

bool PanelWindowHints::supportsInputShape()
{
    return connection() != nullptr;
}

bool PanelWindowHints::hasCompositor()
{
    xcb_connection_t *c = connection();
    if (!c)
        return true; // not X11: the platform composites
    const int screenNumber = 0;
    const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber);
    const xcb_atom_t selection = atom(c, name.c_str());
    auto *reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    // A compositing manager announces itself by owning the selection _NET_WM_CM_S followed by the
    // screen number, here _NET_WM_CM_S0. A failed query counts as no compositor.
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

void PanelWindowHints::useScreenColormap(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return;
    const auto id = xcb_window_t(window->winId());
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto *attributes
        = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    // A failed query counts as a different visual, which leaves the window's colormap alone. The
    // server refuses a colormap whose visual is not the window's, so the test has to come before
    // the change.
    const bool sameVisual = attributes && attributes->visual == screen->root_visual;
    std::free(attributes);
    if (!sameVisual)
        return; // another depth needs a colormap of its own
    const uint32_t colormap = screen->default_colormap;
    xcb_change_window_attributes(c, id, XCB_CW_COLORMAP, &colormap);
    xcb_flush(c);
}
