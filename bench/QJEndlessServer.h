/*
 * Runs a blocking HTTP server on a thread of its own, on a loopback port the system picks. The
 * destructor sets m_stopping before shutting the listening socket down, so the accept() that wakes
 * fails and serve() returns before join(). Clients are served one at a time: a second one waits in
 * the backlog until the first hangs up.
 */
#pragma once

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

// A server on 127.0.0.1 for the benchmarks of reads that must stop at a cap:
// "/small" answers two bytes, every other path a chunked body of 1 MiB chunks,
// sent as fast as loopback carries it, for ever, until the reader hangs up.
class QJEndlessServer
{
public:
    QJEndlessServer()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed port lets bind() pick a free one, which getsockname() reads back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // Any set-up failure aborts the run.
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) != 0
            || listen(m_socket, 4) != 0 || getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            std::abort();
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~QJEndlessServer()
    {
        m_stopping = true;
        shutdown(m_socket, SHUT_RDWR);
        close(m_socket);
        m_thread.join();
    }
    QJEndlessServer(const QJEndlessServer &) = delete;
    QJEndlessServer &operator=(const QJEndlessServer &) = delete;

    QString url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

private:
    void serve()
    {
        // The hexadecimal size line: 100000 is 0x100000, the 1 << 20 bytes that follow.
        const std::string chunk = "100000\r\n" + std::string(1 << 20, 'x') + "\r\n";
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                 "Transfer-Encoding: chunked\r\n\r\n";
        while (!m_stopping) {
            const int client = accept(m_socket, nullptr, nullptr);
            if (client < 0)
                return;
            char request[4096];
            const ssize_t got = recv(client, request, sizeof request, 0);
            // Only the first recv() is looked at; the trailing space keeps a longer path such as
            // /smaller on the endless answer.
            if (got > 0 && std::string_view(request, size_t(got)).starts_with("GET /small ")) {
                const std::string small = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
                send(client, small.data(), small.size(), MSG_NOSIGNAL);
            } else if (got > 0 && send(client, head.data(), head.size(), MSG_NOSIGNAL) > 0) {
                // MSG_NOSIGNAL makes a hang-up fail send(), ending the loop, rather than raise
                // SIGPIPE.
                while (!m_stopping && send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
                }
            }
            close(client);
        }
    }

    int m_socket = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};
