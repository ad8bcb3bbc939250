/*
 * Runs a cpp-httplib server for tests on a background thread, with one handler for GET and POST
 * alike. Each request is recorded under the lock, and a copy of the Answer set for its path is
 * taken (404 "not here" when none). The handler then picks exactly one way to reply, in a fixed
 * order: redirect, cut short, endless, drip, plain, then chunked or stalled. Every wait goes
 * through waitUnlessStopping, so stop(), which sets the flag, stops the server and joins the
 * thread, ends any reply still in progress.
 */
#include "QJLocalHttpServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

QJLocalHttpServer::QJLocalHttpServer()
    : m_server(std::make_unique<httplib::Server>())
{
    const auto handler = [this](const httplib::Request &request, httplib::Response &response) {
        const QString path = QString::fromStdString(request.path);
        Answer answer;
        {
            std::lock_guard guard(m_lock);
            m_requests.append({path, QString::fromStdString(request.target)});
            if (request.method == "POST")
                m_posts.insert(path, {QByteArray::fromStdString(request.body),
                                      QByteArray::fromStdString(request.get_header_value("Content-Type"))});
            // The Answer is copied under the lock, so a later call to answer() never changes a
            // reply already under way.
            answer = m_answers.value(path, {.status = 404, .body = "not here"});
        }
        if (!waitUnlessStopping(answer.delayMs))
            return;
        // Checked first, so redirectTo overrides every other field; an empty but non-null string
        // still redirects.
        if (!answer.redirectTo.isNull()) {
            response.status = 302;
            response.set_header("Location", answer.redirectTo.toStdString());
            // With a length, so that the client knows the answer is complete.
            response.set_content("moved", "text/plain");
            return;
        }
        response.status = answer.status;
        const std::string type = answer.contentType.toStdString();
        if (answer.cutShort) {
            const QByteArray body = answer.body;
            // The length announced is one byte more than the body: a 10-byte body is announced as
            // 11. The provider sends from the offset onward, and once the offset reaches 10 it
            // returns false, so the eleventh byte never arrives.
            response.set_content_provider(size_t(body.size()) + 1, type,
                                          [body](size_t offset, size_t, httplib::DataSink &sink) {
                                              // Declining the rest closes the connection.
                                              if (offset >= size_t(body.size()))
                                                  return false;
                                              return sink.write(body.constData() + offset, size_t(body.size()) - offset);
                                          });
            return;
        }
        if (answer.endless) {
            const QByteArray body = answer.body;
            response.set_chunked_content_provider(type, [this, body](size_t, httplib::DataSink &sink) {
                // sink.write failing, when the client leaves, also ends the loop.
                return !m_stopping && sink.write(body.constData(), size_t(body.size()));
            });
            return;
        }
        if (answer.dripMs > 0) {
            const QByteArray body = answer.body;
            const int dripMs = answer.dripMs;
            // One byte per call: a 3-byte body sends a byte, waits, sends a byte, waits, sends the
            // last byte, then finishes.
            response.set_chunked_content_provider(type, [this, body, dripMs](size_t offset, httplib::DataSink &sink) {
                if (offset >= size_t(body.size())) {
                    sink.done();
                    return true;
                }
                if (offset > 0 && !waitUnlessStopping(dripMs))
                    return false;
                return sink.write(body.constData() + offset, 1);
            });
            return;
        }
        if (!answer.chunked && answer.stallMs == 0) {
            response.set_content(answer.body.toStdString(), type);
            return;
        }
        const QByteArray body = answer.body;
        const int stallMs = answer.stallMs;
        response.set_chunked_content_provider(type, [this, body, stallMs](size_t offset, httplib::DataSink &sink) {
            // With a stall the body goes in halves of at least one byte; every call after the
            // first waits, including the one that ends the body. A 10-byte body therefore goes out
            // as 5, a wait, 5, another wait, then the end. Without a stall it goes in 64 KiB
            // chunks.
            const qsizetype chunk = stallMs > 0 ? qMax<qsizetype>(1, body.size() / 2) : 64 * 1024;
            if (offset > 0 && stallMs > 0 && !waitUnlessStopping(stallMs))
                return false;
            const qsizetype at = qsizetype(offset);
            if (at >= body.size()) {
                sink.done();
                return true;
            }
            const qsizetype size = qMin(chunk, body.size() - at);
            return sink.write(body.constData() + at, size_t(size));
        });
    };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    // A non-positive port is taken as failure to bind.
    const int port = m_server->bind_to_any_port("127.0.0.1");
    if (port <= 0)
        throw std::runtime_error("the test server cannot bind to 127.0.0.1");
    m_port = quint16(port);
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Answers only once listening, so the first request never races the start.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

QJLocalHttpServer::~QJLocalHttpServer()
{
    stop();
}

void QJLocalHttpServer::stop()
{
    // The flag is set before the server is stopped, so handlers in waits or provider loops return
    // and the join can finish.
    m_stopping = true;
    m_server->stop();
    // Guards the second call, since the destructor calls stop again after an explicit stop().
    if (m_thread.joinable())
        m_thread.join();
}

bool QJLocalHttpServer::waitUnlessStopping(int ms) const
{
    // Sleeps in 5 ms steps, so 12 ms is about three steps. It answers false as soon as stopping is
    // seen, even right at the end; with zero or less it does not sleep and only reports the flag.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (m_stopping)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !m_stopping;
}

void QJLocalHttpServer::answer(const QString &path, Answer answer)
{
    std::lock_guard guard(m_lock);
    m_answers.insert(path, std::move(answer));
}

QString QJLocalHttpServer::url(const QString &path) const
{
    // The path is appended as given, so it should start with a slash.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

int QJLocalHttpServer::requests(const QString &path) const
{
    std::lock_guard guard(m_lock);
    // Matches on the request's path without its query, so "/a?x=1" counts toward "/a".
    return int(std::count_if(m_requests.cbegin(), m_requests.cend(),
                             [&](const Request &request) { return request.path == path; }));
}

int QJLocalHttpServer::totalRequests() const
{
    std::lock_guard guard(m_lock);
    return int(m_requests.size());
}

QStringList QJLocalHttpServer::requestTargets() const
{
    std::lock_guard guard(m_lock);
    QStringList targets;
    for (const Request &request : m_requests)
        targets << request.target;
    return targets;
}

QByteArray QJLocalHttpServer::postedBody(const QString &path) const
{
    std::lock_guard guard(m_lock);
    // With no POST to the path, value() gives an empty pair.
    return m_posts.value(path).first;
}

QByteArray QJLocalHttpServer::postedContentType(const QString &path) const
{
    std::lock_guard guard(m_lock);
    return m_posts.value(path).second;
}
