#pragma once

#include <QList>
#include <QRect>
#include <QRegion>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <cstring>

// Another program's connection to the X server: windows made here are not the program's own.
class OtherXClient
{
public:
    OtherXClient() { m_c = xcb_connect(nullptr, nullptr); }
    ~OtherXClient()
    {
        for (xcb_atom_t property : m_rootProperties)
            xcb_delete_property(m_c, screen()->root, property);
        for (auto window = m_windows.crbegin(); window != m_windows.crend(); ++window)
            xcb_destroy_window(m_c, *window);
        sync(); // what is not sent yet goes nowhere once the connection closes
        xcb_disconnect(m_c);
    }
    OtherXClient(const OtherXClient &) = delete;
    OtherXClient &operator=(const OtherXClient &) = delete;

    // A mapped window; under `parent` (the root by default) it is inside that window, as an
    // application's window lies in a window manager's frame or a toolkit's window in its
    // top-level. A managed one carries WM_STATE, as a window manager marks the windows it manages.
    xcb_window_t createWindow(xcb_window_t parent = XCB_WINDOW_NONE, bool managed = false)
    {
        const bool topLevel = parent == XCB_WINDOW_NONE;
        const xcb_window_t window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, topLevel ? screen()->root : parent,
                          topLevel ? 100 : 0, topLevel ? 600 : 0, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen()->root_visual, 0, nullptr);
        if (managed) {
            const uint32_t state[2] = {1, XCB_WINDOW_NONE}; // NormalState, no icon
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, atom("WM_STATE"),
                                atom("WM_STATE"), 32, 2, state);
        }
        xcb_map_window(m_c, window);
        m_windows.append(window);
        sync();
        return window;
    }

    void destroyWindow(xcb_window_t window)
    {
        xcb_destroy_window(m_c, window);
        m_windows.removeAll(window);
        sync();
    }

    // A window property of the root, as a window manager keeps them (_NET_ACTIVE_WINDOW...);
    // taken off again when the client goes.
    void setRootWindowProperty(const char *property, xcb_window_t value)
    {
        const xcb_atom_t name = atom(property);
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, screen()->root, name, XCB_ATOM_WINDOW, 32,
                            1, &value);
        m_rootProperties.append(name);
        sync();
    }

    // Takes the keyboard from whoever has the focus, as a menu or a launcher does.
    bool grabKeyboard()
    {
        auto *reply
            = xcb_grab_keyboard_reply(m_c,
                                      xcb_grab_keyboard(m_c, 0, screen()->root, XCB_CURRENT_TIME,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                      nullptr);
        const bool grabbed = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        free(reply);
        return grabbed;
    }

    void ungrabKeyboard()
    {
        xcb_ungrab_keyboard(m_c, XCB_CURRENT_TIME);
        sync();
    }

    // Waits until the server has done what was asked.
    void sync() { free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    void focus(xcb_window_t window)
    {
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        xcb_flush(m_c);
    }

    xcb_window_t focused()
    {
        auto *reply = xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
        const xcb_window_t focus = reply ? reply->focus : XCB_NONE;
        free(reply);
        return focus;
    }

    // The input shape's rectangles of a window, in its coordinates.
    QList<QRect> inputShape(xcb_window_t window)
    {
        auto *reply = xcb_shape_get_rectangles_reply(
            m_c, xcb_shape_get_rectangles(m_c, window, XCB_SHAPE_SK_INPUT), nullptr);
        QList<QRect> rects;
        if (reply) {
            const xcb_rectangle_t *r = xcb_shape_get_rectangles_rectangles(reply);
            for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
                rects.append(QRect(r[i].x, r[i].y, r[i].width, r[i].height));
        }
        free(reply);
        return rects;
    }

    // The bounding shape's rectangles of a window (what of it is drawn at all).
    QRegion boundingShape(xcb_window_t window)
    {
        auto *reply = xcb_shape_get_rectangles_reply(
            m_c, xcb_shape_get_rectangles(m_c, window, XCB_SHAPE_SK_BOUNDING), nullptr);
        QRegion region;
        if (reply) {
            const xcb_rectangle_t *r = xcb_shape_get_rectangles_rectangles(reply);
            for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
                region += QRect(r[i].x, r[i].y, r[i].width, r[i].height);
        }
        free(reply);
        return region;
    }

    // A window's rectangle as the X server has it (its parent is the root: no window manager).
    QRect geometry(xcb_window_t window)
    {
        auto *reply = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
        const QRect rect = reply ? QRect(reply->x, reply->y, reply->width, reply->height) : QRect();
        free(reply);
        return rect;
    }

    xcb_colormap_t colormap(xcb_window_t window)
    {
        auto *reply
            = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
        const xcb_colormap_t result = reply ? reply->colormap : xcb_colormap_t(XCB_NONE);
        free(reply);
        return result;
    }

    xcb_screen_t *screen() { return xcb_setup_roots_iterator(xcb_get_setup(m_c)).data; }

    // Paints the desktop (the root window) in one colour.
    void paintDesktop(uint32_t pixel)
    {
        xcb_change_window_attributes(m_c, screen()->root, XCB_CW_BACK_PIXEL, &pixel);
        xcb_clear_area(m_c, 1, screen()->root, 0, 0, 0, 0);
        xcb_flush(m_c);
    }

    // Draws over part of another client's window, as a client that misbehaves could: its owner is
    // not told.
    void fillRect(xcb_window_t window, const QRect &rect, uint32_t pixel)
    {
        const xcb_gcontext_t gc = xcb_generate_id(m_c);
        xcb_create_gc(m_c, gc, window, XCB_GC_FOREGROUND, &pixel);
        const xcb_rectangle_t r {int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
                                 uint16_t(rect.height())};
        xcb_poly_fill_rectangle(m_c, window, gc, 1, &r);
        xcb_free_gc(m_c, gc);
        sync();
    }

    // Asks a window's owner to draw part of it again, as the X server does when that part comes
    // into view (what the window shows there is left as it is until then).
    void expose(xcb_window_t window, const QRect &rect)
    {
        xcb_clear_area(m_c, 1, window, int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
                       uint16_t(rect.height()));
        sync();
    }

    // The colour on screen at a point, as 0xRRGGBB.
    uint32_t pixelAt(const QPoint &p)
    {
        auto *reply
            = xcb_get_image_reply(m_c,
                                  xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen()->root,
                                                int16_t(p.x()), int16_t(p.y()), 1, 1, ~0u),
                                  nullptr);
        uint32_t pixel = 0;
        if (reply && xcb_get_image_data_length(reply) >= 4)
            std::memcpy(&pixel, xcb_get_image_data(reply), 4);
        free(reply);
        return pixel & 0xffffff;
    }

    QList<xcb_atom_t> atoms(xcb_window_t window, const char *property)
    {
        auto *reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, atom(property), XCB_ATOM_ANY, 0, 64), nullptr);
        QList<xcb_atom_t> values;
        if (reply && reply->format == 32) {
            const auto *v = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                values.append(v[i]);
        }
        free(reply);
        return values;
    }

    xcb_atom_t atom(const char *name)
    {
        auto *reply = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return a;
    }

    // A key press as the X server hands it to whoever selected key events on the window.
    void sendKey(xcb_window_t window, xcb_keysym_t keysym)
    {
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_c);
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        for (uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t event;
            std::memset(&event, 0, sizeof(event));
            event.response_type = type;
            event.detail = codes ? codes[0] : 9;
            event.root = screen->root;
            event.event = window;
            event.child = XCB_NONE;
            event.same_screen = 1;
            const uint32_t mask
                = type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
            xcb_send_event(m_c, 0, window, mask, reinterpret_cast<const char *>(&event));
        }
        free(codes);
        xcb_key_symbols_free(symbols);
        xcb_flush(m_c);
    }

private:
    xcb_connection_t *m_c = nullptr;
    QList<xcb_window_t> m_windows;
    QList<xcb_atom_t> m_rootProperties;
};
