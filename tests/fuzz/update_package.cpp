#include "kit/update/QJUpdatePackage.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

void ignoreMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

// The bytes are an update package, unpacked into a fresh staging folder with
// small limits; nothing may land outside it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (qInstallMessageHandler(ignoreMessages), true);
    (void)quiet;
    static QTemporaryDir root;
    const QString staging = root.path() + QStringLiteral("/staging");
    QDir(staging).removeRecursively();
    QDir().mkpath(staging);
    QString error;
    QJUpdatePackage::unpack(data, qint64(size), staging, {200, 1 << 20}, &error);
    const QStringList outside = QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (outside != QStringList{QStringLiteral("staging")})
        __builtin_trap();
    QDir(staging).removeRecursively();
    return 0;
}
