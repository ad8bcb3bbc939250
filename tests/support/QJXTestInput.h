#pragma once

#include <QPoint>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <X11/keysym.h>

#include <sys/uio.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>

// Keys and clicks sent through the X server's test extension (XTEST), as the
// user's keyboard and mouse send them: the server delivers them to the window
// that holds its input focus or lies under the pointer, so focus, activation
// and shortcut routing are those a person meets. (Qt's own event posting
// hands an event straight to a widget and skips all of that.) The extension's
// one request is sent over the core protocol library, as its generated binding
// would send it. Programs that include this link xcb.
class QJXTestInput
{
public:
    QJXTestInput() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const Reply<xcb_query_extension_reply_t> extension(
            xcb_query_extension_reply(m_connection, xcb_query_extension(m_connection, 5, "XTEST"), nullptr), &std::free);
        m_available = extension && extension->present;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        loadKeyboardMapping();
    }
    ~QJXTestInput() { xcb_disconnect(m_connection); }
    QJXTestInput(const QJXTestInput &) = delete;
    QJXTestInput &operator=(const QJXTestInput &) = delete;

    // The server offers the extension and every key asked for so far exists.
    bool isAvailable() const { return m_available && m_keysMissing == 0; }

    // Presses and releases the key of the keysym (XK_Tab, XK_z, ...) while the
    // modifier keys (XK_Control_L, XK_Shift_L) are held.
    void keyClick(xcb_keysym_t keysym, std::initializer_list<xcb_keysym_t> modifiers = {})
    {
        for (const xcb_keysym_t modifier : modifiers)
            fakeInput(XCB_KEY_PRESS, keycodeOf(modifier));
        fakeInput(XCB_KEY_PRESS, keycodeOf(keysym));
        fakeInput(XCB_KEY_RELEASE, keycodeOf(keysym));
        for (auto modifier = std::rbegin(modifiers); modifier != std::rend(modifiers); ++modifier)
            fakeInput(XCB_KEY_RELEASE, keycodeOf(*modifier));
        xcb_flush(m_connection);
    }

    // Moves the pointer to the screen point and clicks the left button there.
    void click(QPoint global)
    {
        moveTo(global);
        button(1);
    }

    // Presses and releases a mouse button where the pointer is: 1 the left
    // one, 4 and 5 a step of the wheel up and down.
    void button(uint8_t number)
    {
        fakeInput(XCB_BUTTON_PRESS, number);
        fakeInput(XCB_BUTTON_RELEASE, number);
        xcb_flush(m_connection);
    }

    void moveTo(QPoint global)
    {
        fakeInput(XCB_MOTION_NOTIFY, 0, global);
        xcb_flush(m_connection);
    }

private:
    template <typename T>
    using Reply = std::unique_ptr<T, decltype(&std::free)>;

    // The extension's FakeInput request (minor opcode 2), 36 bytes.
    struct FakeInputRequest
    {
        uint8_t majorOpcode;
        uint8_t minorOpcode;
        uint16_t length;
        uint8_t type;
        uint8_t detail;
        uint8_t pad0[2];
        uint32_t time;
        xcb_window_t root;
        uint8_t pad1[8];
        int16_t rootX;
        int16_t rootY;
        uint8_t pad2[7];
        uint8_t deviceId;
    };
    static_assert(sizeof(FakeInputRequest) == 36);

    void fakeInput(uint8_t type, uint8_t detail, QPoint at = QPoint())
    {
        if (!m_available || (detail == 0 && type != XCB_MOTION_NOTIFY))
            return;
        static xcb_extension_t extension = {"XTEST", 0};
        static const xcb_protocol_request_t request = {2, &extension, 2, 1};
        FakeInputRequest body{};
        body.type = type;
        body.detail = detail;
        body.time = XCB_CURRENT_TIME;
        body.root = type == XCB_MOTION_NOTIFY ? m_root : XCB_WINDOW_NONE;
        body.rootX = int16_t(at.x());
        body.rootY = int16_t(at.y());
        // The library fills the request's header; the two parts before the
        // ones given are its to use.
        iovec parts[4];
        parts[2].iov_base = &body;
        parts[2].iov_len = sizeof body;
        parts[3].iov_base = nullptr;
        parts[3].iov_len = 0;
        xcb_send_request(m_connection, 0, parts + 2, &request);
    }

    void loadKeyboardMapping()
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        m_minKeycode = setup->min_keycode;
        const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
        m_mapping.reset(xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr));
    }

    // The first key whose unshifted symbol is the keysym; 0 (counted as
    // missing) when the keyboard has none.
    uint8_t keycodeOf(xcb_keysym_t keysym)
    {
        if (m_mapping) {
            const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(m_mapping.get());
            const int perKey = m_mapping->keysyms_per_keycode;
            const int total = xcb_get_keyboard_mapping_keysyms_length(m_mapping.get());
            for (int index = 0; perKey > 0 && index < total; index += perKey) {
                if (symbols[index] == keysym)
                    return uint8_t(m_minKeycode + index / perKey);
            }
        }
        ++m_keysMissing;
        return 0;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    bool m_available = false;
    int m_keysMissing = 0;
    uint8_t m_minKeycode = 8;
    Reply<xcb_get_keyboard_mapping_reply_t> m_mapping{nullptr, &std::free};
};
