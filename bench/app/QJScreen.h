#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// The X display as a person at it: input sent through the server with the
// XTEST extension, as a real mouse and keyboard send it, and what the screen
// shows read back from the server (GetImage), so that a figure holds
// everything between the two: the server, the program's event loop, the web
// engine's frame and the window's repaint. The XTEST request is written here
// with libxcb's generic request call: the extension's own client headers are
// not needed for its one request. Windows are found by title with
// QJTopLevelWindows.
class QJScreen
{
public:
    QJScreen() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const char name[] = "XTEST";
        const Reply<xcb_query_extension_reply_t> extension(
            xcb_query_extension_reply(m_connection, xcb_query_extension(m_connection, sizeof name - 1, name), nullptr),
            &std::free);
        m_hasXTest = extension && extension->present;
    }
    ~QJScreen() { xcb_disconnect(m_connection); }
    QJScreen(const QJScreen &) = delete;
    QJScreen &operator=(const QJScreen &) = delete;

    // Connected to a server that takes XTEST input.
    bool isReady() const { return xcb_connection_has_error(m_connection) == 0 && m_hasXTest; }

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

    void moveTo(QPoint screenPoint) { fake(MotionNotify, 0, screenPoint); }
    // A press and release of a mouse button (1 the left, 4 and 5 the wheel's
    // steps up and down) where the pointer is.
    void button(int number)
    {
        fake(ButtonPress, number);
        fake(ButtonRelease, number);
    }
    // A press and release of the key that types the character (a plain ASCII
    // letter or digit, typed without Shift).
    bool type(char character)
    {
        const xcb_keycode_t code = keycodeFor(xcb_keysym_t(character));
        if (!code)
            return false;
        fake(KeyPress, code);
        fake(KeyRelease, code);
        return true;
    }

private:
    template <typename T>
    using Reply = std::unique_ptr<T, decltype(&std::free)>;

    enum Event : uint8_t { KeyPress = 2, KeyRelease = 3, ButtonPress = 4, ButtonRelease = 5, MotionNotify = 6 };

    // XTEST's FakeInput, request 2 of the extension: 36 bytes.
    struct FakeInput
    {
        uint8_t majorOpcode;
        uint8_t minorOpcode;
        uint16_t length;
        uint8_t type;
        uint8_t detail;
        uint16_t unused0;
        uint32_t time;
        xcb_window_t root;
        uint32_t unused1[2];
        int16_t rootX;
        int16_t rootY;
        uint8_t unused2[7];
        uint8_t deviceId;
    };
    static_assert(sizeof(FakeInput) == 36);

    void fake(Event type, uint8_t detail, QPoint point = QPoint())
    {
        static xcb_extension_t extension = {"XTEST", 0};
        static const xcb_protocol_request_t request = {1, &extension, 2, 1};
        FakeInput input;
        std::memset(&input, 0, sizeof input);
        input.type = type;
        input.detail = detail;
        input.root = type == MotionNotify ? m_root : XCB_WINDOW_NONE;
        input.rootX = int16_t(point.x());
        input.rootY = int16_t(point.y());
        // libxcb's generic call wants two parts in front of the request's own.
        struct iovec parts[3];
        parts[2].iov_base = &input;
        parts[2].iov_len = sizeof input;
        xcb_send_request(m_connection, 0, parts + 2, &request);
        xcb_flush(m_connection);
    }

    xcb_keycode_t keycodeFor(xcb_keysym_t keysym)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        const Reply<xcb_get_keyboard_mapping_reply_t> mapping(
            xcb_get_keyboard_mapping_reply(
                m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr),
            &std::free);
        if (!mapping)
            return 0;
        const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
        for (int key = 0; key < count; ++key) {
            if (mapping->keysyms_per_keycode > 0 && symbols[key * mapping->keysyms_per_keycode] == keysym)
                return xcb_keycode_t(setup->min_keycode + key);
        }
        return 0;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    bool m_hasXTest = false;
};
