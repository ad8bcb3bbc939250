/*
 * Opens one connection to the default X display when constructed and reaches other programs'
 * windows through it. find and titles both list the root window's direct children again on each
 * call, with a query-tree round trip, and read each child's _NET_WM_NAME. requestClose sends the
 * delete request to a window found that way. Check isConnected before use, because xcb_connect
 * returns a connection object even when connecting fails.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// Another program's top-level windows on the X display, reached as a window
// manager reaches them: found by title and asked to close (WM_DELETE_WINDOW),
// so the program closes them through its own close handling.
class QJTopLevelWindows
{
public:
    QJTopLevelWindows() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~QJTopLevelWindows() { xcb_disconnect(m_connection); }
    // Copying is refused because each copy's destructor would disconnect the same connection.
    QJTopLevelWindows(const QJTopLevelWindows &) = delete;
    QJTopLevelWindows &operator=(const QJTopLevelWindows &) = delete;

    bool isConnected() const { return xcb_connection_has_error(m_connection) == 0; }

    // The first child of the root window with this title, or XCB_WINDOW_NONE.
    xcb_window_t find(const QString &title)
    {
        for (const xcb_window_t window : topLevel()) {
            if (titleOf(window) == title)
                return window;
        }
        return XCB_WINDOW_NONE;
    }

    // Every top-level window's title, for a failure's message.
    QStringList titles()
    {
        QStringList all;
        for (const xcb_window_t window : topLevel())
            all << titleOf(window);
        return all;
    }

    void requestClose(xcb_window_t window)
    {
        xcb_client_message_event_t event;
        // Zeroing leaves the sequence number and the unused data words at zero.
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With no propagation and an empty event mask, the X server delivers the event to the
        // client that created the window, which is the program that must handle the delete
        // request.
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
    }

private:
    // xcb allocates its replies with malloc, so each one is released with std::free.
    template <typename T>
    using Reply = std::unique_ptr<T, decltype(&std::free)>;

    std::vector<xcb_window_t> topLevel()
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root), nullptr), &std::free);
        // Errors are not collected, so a failed query gives a null reply and an empty list.
        if (!tree)
            return {};
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        // The children point into the reply, so they are copied out before the reply is freed.
        return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
    }

    xcb_atom_t atom(const char *name)
    {
        const Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    QString titleOf(xcb_window_t window)
    {
        // The length is counted in 32-bit units, so at most 4096 bytes of the title are read; a
        // window without the property comes back with an empty title.
        const Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, window, atom("_NET_WM_NAME"),
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                   nullptr),
            &std::free);
        if (!reply)
            return QString();
        return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())),
                                 xcb_get_property_value_length(reply.get()));
    }

    xcb_connection_t *m_connection;
};
