#include "kit/update/QJUpdateFeed.h"

#include <QByteArray>
#include <QUrl>

#include <cstddef>
#include <cstdint>

namespace {

void ignoreMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

// The bytes are an update feed; the items read are compared as an install
// would compare them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (qInstallMessageHandler(ignoreMessages), true);
    (void)quiet;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const QList<QJUpdateItem> items
        = QJUpdateFeed::read(bytes, QUrl(QStringLiteral("https://example.com/feeds/feed.xml")), 1 << 20, &error);
    QJUpdateFeed::newestAbove(items, QStringLiteral("1.2"));
    QJUpdateFeed::newestAbove(items, QString());
    return 0;
}
