#pragma once

#include "Platform/Desktop/XEmbedTraySelection.h"

#include <QList>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <xcb/xcb.h>

// An XEmbed tray manager on its own X connection, as a panel would be: it owns the screen's tray
// selection, announces itself with MANAGER and collects the dock requests sent to it.
class FakeTrayManager
{
public:
    FakeTrayManager()
    {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&roots);
        m_root = roots.data->root;
        m_selection = atom("_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
        m_opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
        m_manager = atom("MANAGER");
        m_embedInfo = atom("_XEMBED_INFO");
    }
    ~FakeTrayManager() { xcb_disconnect(m_connection); }

    // Takes the selection with a new window and tells the root window's listeners.
    void start()
    {
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(m_connection, m_window, m_selection, XCB_CURRENT_TIME);
        send(m_root, m_manager, XCB_EVENT_MASK_STRUCTURE_NOTIFY, {m_selection, m_window});
    }

    // Takes the icon in as a panel does: into its own window, mapped, and told so.
    void embed(uint32_t icon)
    {
        xcb_reparent_window(m_connection, icon, m_window, 0, 0);
        xcb_map_window(m_connection, icon);
        const uint32_t embeddedNotify = 0;
        send(icon, atom("_XEMBED"), XCB_EVENT_MASK_NO_EVENT, {embeddedNotify, 0, m_window});
        m_embedded = icon;
    }

    // Whether the window is mapped (by anyone).
    bool isMapped(uint32_t window)
    {
        xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool mapped = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
        std::free(reply);
        return mapped;
    }

    // The panel quits: the icon it holds goes back to the root window, its window and
    // selection go.
    void stop()
    {
        if (m_embedded) {
            xcb_unmap_window(m_connection, m_embedded);
            xcb_reparent_window(m_connection, m_embedded, m_root, 0, 0);
            m_embedded = 0;
        }
        xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
        m_window = 0;
    }

    // The windows that asked to be docked since the last call.
    QList<uint32_t> dockRequests()
    {
        QList<uint32_t> windows;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & ~0x80) == XCB_CLIENT_MESSAGE) {
                const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
                if (message->type == m_opcode
                    && message->data.data32[1] == XEmbedTraySelection::RequestDock)
                    windows << message->data.data32[2];
            }
            std::free(event);
        }
        return windows;
    }

    // Shows the tray's window as a slot `size` pixels square whose background is `background`,
    // with `shown` drawn all over it: the screen there shows something other than the tray's
    // background, as it does where a tray has not yet drawn a slot it has just made.
    void showSlot(uint16_t size, uint32_t background, uint32_t shown)
    {
        const uint32_t attributes[] = {background, 1}; // back pixel, override redirect
        xcb_change_window_attributes(m_connection, m_window,
                                     XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, attributes);
        const uint32_t extent[] = {size, size};
        xcb_configure_window(m_connection, m_window,
                             XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, extent);
        xcb_map_window(m_connection, m_window);
        const xcb_gcontext_t gc = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, gc, m_window, XCB_GC_FOREGROUND, &shown);
        const xcb_rectangle_t all {0, 0, size, size};
        xcb_poly_fill_rectangle(m_connection, m_window, gc, 1, &all);
        xcb_free_gc(m_connection, gc);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection),
                                            nullptr)); // all of it done
    }

    // The colour (0xRRGGBB on a 24-bit screen) of one pixel of a window as the screen holds it.
    uint32_t pixel(uint32_t window, int16_t x, int16_t y)
    {
        xcb_get_image_reply_t *reply = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 1, 1, ~0u),
            nullptr);
        uint32_t value = 0;
        if (reply && xcb_get_image_data_length(reply) >= 4)
            std::memcpy(&value, xcb_get_image_data(reply), 4);
        std::free(reply);
        return value & 0xffffff;
    }

    // The window's _XEMBED_INFO: version and flags.
    QList<uint32_t> embedInfo(uint32_t window)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, false, window, m_embedInfo, m_embedInfo, 0, 2), nullptr);
        QList<uint32_t> info;
        if (reply) {
            const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                info << values[i];
            std::free(reply);
        }
        return info;
    }

private:
    // A 32-bit client message to `window`, stamped with the current time, then the `data`.
    void send(uint32_t window, uint32_t type, uint32_t mask, std::initializer_list<uint32_t> data)
    {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        event.data.data32[0] = XCB_CURRENT_TIME;
        std::copy(data.begin(), data.end(), event.data.data32 + 1);
        xcb_send_event(m_connection, false, window, mask, reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
    }

    uint32_t atom(const std::string &name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, false, uint16_t(name.size()), name.c_str()),
            nullptr);
        const uint32_t atom = reply ? reply->atom : 0;
        std::free(reply);
        return atom;
    }

    xcb_connection_t *m_connection = nullptr;
    uint32_t m_root = 0;
    uint32_t m_window = 0;
    uint32_t m_selection = 0;
    uint32_t m_opcode = 0;
    uint32_t m_manager = 0;
    uint32_t m_embedInfo = 0;
    uint32_t m_embedded = 0;
};
