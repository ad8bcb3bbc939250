#pragma once

#include <QString>

#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

// The system log. Every line goes to the system console (stderr, through Qt's
// message handler) and to each installed sink; the document log and the
// developer log are sinks.
//
//   QJLog::log("addImage", text)  writes "addImage: <text>"  ("%s: %@")
//   QJLog::banner(text)           writes "########  <text>  ########"
class QJLog
{
public:
    using Sink = std::function<void(const QString &line)>;
    using SinkId = quint64;

    static void log(const char *operation, const QString &message);
    static void banner(const QString &title);
    // A line exactly as given.
    static void line(const QString &text);

    static QString formatLine(const char *operation, const QString &message);
    static QString formatBanner(const QString &title);
    // One stable text for an address in a log line; none is "(null)".
    static QString describe(const QUrl &url);

    // Sinks may be added and removed from any thread; a sink runs on the thread
    // that logs. Removing answers only after no call into that sink is running.
    static SinkId addSink(Sink sink);
    static void removeSink(SinkId id);
};

// Collects log lines for the lifetime of the object (tests assert on them).
class QJLogCapture
{
public:
    QJLogCapture();
    ~QJLogCapture();
    QJLogCapture(const QJLogCapture &) = delete;
    QJLogCapture &operator=(const QJLogCapture &) = delete;

    QStringList lines() const;
    bool contains(const QString &fragment) const;
    void clear();

private:
    struct State;
    std::shared_ptr<State> m_state;
    QJLog::SinkId m_id;
};
