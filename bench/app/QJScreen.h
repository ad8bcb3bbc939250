#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include "QJXTestInput.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// The X display as a person at it: input sent through the server with the
// XTEST extension, as a real mouse and keyboard send it, and what the screen
// shows read back from the server (GetImage), so that a figure holds
// everything between the two: the server, the program's event loop, the web
// engine's frame and the window's repaint. The input goes through
// QJXTestInput, as the display tests send theirs. Windows are found by title
// with QJTopLevelWindows.
class QJScreen
{
public:
    QJScreen() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (!xcb_connection_has_error(m_connection))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~QJScreen() { xcb_disconnect(m_connection); }
    QJScreen(const QJScreen &) = delete;
    QJScreen &operator=(const QJScreen &) = delete;

    // Connected to a server that takes XTEST input.
    bool isReady() const { return xcb_connection_has_error(m_connection) == 0 && m_input.isAvailable(); }

    // The window's place on the screen; empty when it is gone.
    QRect geometry(xcb_window_t window)
    {
        const Reply<xcb_get_geometry_reply_t> size(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr), &std::free);
        const Reply<xcb_translate_coordinates_reply_t> place(
            xcb_translate_coordinates_reply(m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0),
                                            nullptr),
            &std::free);
        if (!size || !place)
            return QRect();
        return QRect(place->dst_x, place->dst_y, size->width, size->height);
    }

    // What the screen shows in a rectangle of screen coordinates (RGB32);
    // null when the server refuses (the area is off the screen).
    QImage grab(const QRect &area)
    {
        const Reply<xcb_get_image_reply_t> image(
            xcb_get_image_reply(m_connection,
                                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, area.x(), area.y(),
                                              area.width(), area.height(), ~0u),
                                nullptr),
            &std::free);
        if (!image || image->depth != 24
            || xcb_get_image_data_length(image.get()) < area.width() * area.height() * 4)
            return QImage();
        return QImage(xcb_get_image_data(image.get()), area.width(), area.height(), area.width() * 4,
                      QImage::Format_RGB32)
            .copy();
    }

    void moveTo(QPoint screenPoint) { m_input.moveTo(screenPoint); }
    // A press and release of a mouse button (1 the left, 4 and 5 the wheel's
    // steps up and down) where the pointer is.
    void button(int number) { m_input.button(uint8_t(number)); }
    // A press and release of the key that types the character (a plain ASCII
    // letter or digit, typed without Shift); false when the keyboard has none.
    bool type(char character)
    {
        m_input.keyClick(xcb_keysym_t(character));
        return m_input.isAvailable();
    }

private:
    template <typename T>
    using Reply = std::unique_ptr<T, decltype(&std::free)>;

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    QJXTestInput m_input;
};
