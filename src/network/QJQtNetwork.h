#pragma once

#include "foundation/QJNetwork.h"

// The network on Qt Network: what the library hands the framework.
class QJQtNetwork : public QJNetwork
{
public:
    std::unique_ptr<Reader> reader(const QJCloudLimits &limits) override;
    std::unique_ptr<Downloader> downloader() override;
    bool canConnect(const QString &host, quint16 port, int timeoutMs) override;
    Answer post(const QUrl &url, const QByteArray &contentType, const QByteArray &body, int transferTimeoutMs,
                int overallTimeoutMs) override;
    bool end(int waitMs) override;

    // The name Qt gives the thread an access manager runs HTTP on.
    static constexpr const char *httpThreadName = "QNetworkAccessManager thread";
};
