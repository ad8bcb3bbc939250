#pragma once

#include "foundation/QJCloudLimits.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;

// What the framework does on the network. Qt Network and the libraries it
// brings (Kerberos, libproxy, the resolver) would cost every command their
// loading, and only a few commands go on the network; so this is done by a
// library of its own (src/network), opened beside the framework the first time
// it is needed. A program that has that code linked in (a test program) uses
// it as linked.
class QJNetwork
{
public:
    // What a read gave: the body (possibly empty) of an answer with a status
    // in 200-299, or none and why, in words a page's author reads ("answered
    // 404", "redirect to file: refused", "more than 10 MiB", "no data for 10 s").
    struct Read
    {
        std::optional<QByteArray> body;
        // The status of the last answer; 0 when none came.
        int status = 0;
        QString failure;
    };

    // Reads the body at an http or https address within the limits, blocking
    // its caller without running an event loop of its own. Any thread.
    class Reader
    {
    public:
        virtual ~Reader() = default;
        // None on any error, refused scheme or exceeded limit, or once the
        // network has ended.
        virtual Read read(const QUrl &url) = 0;
    };

    struct Download
    {
        QUrl url;
        qint64 maxBytes = 0;
        int maxRedirects = 0;
        // No byte for this long ends the transfer; it never takes longer than
        // the overall limit.
        int transferTimeoutMs = 0;
        int overallTimeoutMs = 0;
        // Asked before each redirect is followed; false ends the download.
        std::function<bool(const QUrl &target)> mayRedirectTo;
        // Told the bytes kept so far and the announced length (-1 when none)
        // as they arrive, on the main thread; may be empty.
        std::function<void(qint64 received, qint64 total)> progress;
    };

    // Downloads into a device, one at a time, on the main thread. Destroying
    // it ends a running download without calling back.
    class Downloader
    {
    public:
        using Done = std::function<void(const QString &problem)>;

        virtual ~Downloader() = default;
        // Writes the answer into `sink` as it arrives, holding no more than a
        // small buffer of it, and calls `done` once, on the main thread: with
        // no problem when the whole answer (status 200) was written, else with
        // why, in a person's words and without the address ("answered 404",
        // "no data for 30 s", the system's "Connection refused").
        virtual void get(const Download &download, QIODevice *sink, Done done) = 0;
        // Ends the running download; its `done` follows, with a problem.
        virtual void abort() = 0;
    };

    struct Answer
    {
        QByteArray body;
        // Why the exchange failed; empty when the server answered without error.
        QString failure;
    };

    virtual ~QJNetwork() = default;

    virtual std::unique_ptr<Reader> reader(const QJCloudLimits &limits) = 0;
    virtual std::unique_ptr<Downloader> downloader() = 0;
    // Whether a TCP connection to one of the host's addresses opens within the
    // timeout each; nothing is sent. Blocks; any thread.
    virtual bool canConnect(const QString &host, quint16 port, int timeoutMs) = 0;
    // Posts `body`, following no redirect, and waits for the answer in a local
    // event loop. Main thread.
    virtual Answer post(const QUrl &url, const QByteArray &contentType, const QByteArray &body, int transferTimeoutMs,
                        int overallTimeoutMs) = 0;

    // Ends the network work of the process, for good: aborts the open reads
    // (their callers get none), stops the threads that ran them and waits, at
    // most `waitMs` in all, until those threads have ended, their thread-exit
    // work included; false when some were left at the end of the wait. Later
    // reads get none. Main thread.
    virtual bool end(int waitMs) = 0;
    // end() on the network, when shared() has handed it out (logged when it
    // could not wait for every thread); nothing else.
    static void endIfUsed(int waitMs);

    // Whether a reader may read the address: http or https, with a host.
    static bool isWebAddress(const QUrl &url)
    {
        const QString scheme = url.scheme();
        return url.isValid() && !url.host().isEmpty()
               && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    }

    // The network, the library opened on the first call; none, with *error
    // naming the library's file and the loader's reason, when it cannot be
    // loaded (every call answers the same). Any thread.
    static QJNetwork *shared(QString *error);
};

// The network library's one entry point: its network, made on the first call.
extern "C" Q_DECL_EXPORT QJNetwork *QJCairnsKitNetwork();
