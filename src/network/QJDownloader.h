#pragma once

#include "foundation/QJNetwork.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// Downloads into a device on the main thread with Qt's access manager, which
// follows redirects no less safe than the request; each target is still asked
// about first. The size is checked against the announced length as soon as it
// is known, and against the bytes as they arrive; the network layer buffers
// only a bounded amount, so memory does not grow with the sender's speed.
class QJDownloader : public QJNetwork::Downloader
{
public:
    QJDownloader();

    void get(const QJNetwork::Download &download, QIODevice *sink, Done done) override;
    void abort() override;

private:
    // Made on the first download; kept for the next (a package after its feed).
    std::unique_ptr<QNetworkAccessManager> m_network;
    QPointer<QNetworkReply> m_reply;
    // The receiver of every connection made for a download: destroyed before
    // the access manager and its replies, so that none calls back into a
    // downloader that is going away.
    QObject m_context;
    QTimer m_overallTimer;
};
