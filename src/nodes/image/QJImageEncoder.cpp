/*
 * Writes a QImage as a JPEG or PNG file, or encodes it as PNG bytes in memory. Both file writers
 * go through write, which keeps the first failure reason it meets (a null image, the open, the
 * encode or the commit) and logs it once with the format and path. The file is opened through
 * QSaveFile, and a failed encode cancels it so it is not committed.
 */
#include "nodes/image/QJImageEncoder.h"

#include "foundation/QJLog.h"
#include "foundation/QJSaveFile.h"

#include <QBuffer>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>

namespace {

// Qt's PNG writer turns a quality into a zlib level as (100 - quality) * 9 / 91:
// 89 is the highest quality that still asks for level 1, zlib's fastest level
// that compresses at all.
constexpr int fastPNGQuality = 89;

} // namespace

bool QJImageEncoder::writeJPEG(const QImage &image, const QString &path, int quality)
{
    // The quality is clamped before it reaches the writer; e.g. 150 becomes 100 and -5 becomes 0.
    return write(image, path, "jpeg", std::clamp(quality, 0, 100));
}

bool QJImageEncoder::writePNG(const QImage &image, const QString &path)
{
    // A quality of -1 leaves the PNG writer at its default compression.
    return write(image, path, "png", -1);
}

bool QJImageEncoder::write(const QImage &image, const QString &path, const char *format, int quality)
{
    QSaveFile file(path);
    QString reason;
    if (image.isNull()) {
        reason = QStringLiteral("there is no picture");
    } else if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
    } else {
        QImageWriter writer(&file, format);
        writer.setQuality(quality);
        if (!writer.write(image)) {
            reason = writer.errorString();
            // Cancelling keeps the partial output from being committed over the path.
            file.cancelWriting();
        } else if (!QJSaveFile::commit(file)) {
            reason = file.errorString();
        }
    }
    // An empty reason means every step succeeded, since each branch sets a reason only when it
    // fails.
    if (reason.isEmpty())
        return true;
    QJLog::log("QJImageEncoder", QStringLiteral("could not write %1 to %2: %3")
                                     .arg(QString::fromLatin1(format), path, reason));
    return false;
}

QByteArray QJImageEncoder::fastPNG(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The writer encodes into bytes in memory; on failure the reason is logged and an empty array
    // is returned.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(fastPNGQuality);
    if (!writer.write(image)) {
        QJLog::log("QJImageEncoder", QStringLiteral("could not encode a PNG: %1").arg(writer.errorString()));
        return QByteArray();
    }
    return bytes;
}
