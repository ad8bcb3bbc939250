/*
 * Reads a picture from a bundle path into memory and decodes it with an image reader that follows
 * the file's stored orientation. When the stored size is known and exceeds the side, it asks the
 * reader for a scaled decode.
 */
#include "editor/flexlist/QJIconDecoder.h"

#include "foundation/QJLog.h"
#include "kit/QJBundleFile.h"

#include <QBuffer>
#include <QImageReader>

QImage QJIconDecoder::decodeFitting(const QString &path, int side)
{
    if (path.isEmpty())
        return QImage();
    QJBundleFile::Opened file = QJBundleFile::openPath(path, QJBundleFile::Use::Asset);
    QByteArray bytes = file.isOpen() ? file.readAll(QJBundleFile::Use::Asset) : QByteArray();
    if (bytes.isNull()) {
        QJLog::log("decodeFitting", QStringLiteral("cannot read the picture %1: %2").arg(path, file.problem));
        return QImage();
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // A 4000 x 3000 photo with side 100 decodes at 100 x 75. expandedTo keeps a very thin strip
    // from scaling to a zero side.
    if (size.isValid() && (size.width() > side || size.height() > side))
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        QJLog::log("decodeFitting", QStringLiteral("cannot decode the picture %1: %2").arg(path, reader.errorString()));
    return image;
}
