/*
 * Copies a picture for publishing. copy checks its arguments and that the source is readable, then
 * takes one of two routes. A non-web format is decoded and written as PNG beside the destination.
 * A web format is copied byte for byte through a save file. isWebFormat decides the route by
 * content, pngPath names the PNG target, and digestOf lets an identical existing file stand.
 */
#include "nodes/image/QJUntouchedCopy.h"

#include "foundation/QJSaveFile.h"
#include "nodes/image/QJImageDecoder.h"
#include "nodes/image/QJImageEncoder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

namespace {

QByteArray digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

} // namespace

bool QJUntouchedCopy::isWebFormat(const QString &path)
{
    QImageReader reader(path);
    // Content decides, so a PNG file named ".jpg" still counts as png.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    return format == "jpeg" || format == "png" || format == "gif" || format == "webp";
}

QString QJUntouchedCopy::pngPath(const QString &destination)
{
    const QFileInfo info(destination);
    // completeBaseName drops only the last suffix: "/out/a.b.tiff" becomes "/out/a.b.png".
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".png");
}

QString QJUntouchedCopy::copy(const QString &source, const QString &destination, const Log &log)
{
    if (source.isEmpty()) {
        log(QStringLiteral("attempting to write an image file, but the source was nil"));
        return QString();
    }
    if (destination.isEmpty()) {
        log(QStringLiteral("attempting to write an image file, but the destination was nil"));
        return QString();
    }
    QFile input(source);
    if (!QFileInfo(source).isFile() || !input.open(QIODevice::ReadOnly)) {
        log(QStringLiteral("Cairns Error: source path was not readable: %1").arg(source));
        return QString();
    }
    const bool asItIs = isWebFormat(source);
    const QString target = asItIs ? destination : pngPath(destination);
    if (!asItIs) {
        const auto picture = QJImageDecoder::forFile(source).decode();
        if (!picture || !QJImageEncoder::writePNG(picture->pixels, target)) {
            log(QStringLiteral("could not copy %1 to %2 : %3").arg(source, target, QStringLiteral("not a picture")));
            return QString();
        }
        return target;
    }
    // Identical bytes are already at the target, so nothing is rewritten.
    if (QFileInfo::exists(target) && digestOf(target) == digestOf(source))
        return target;
    // Written beside and renamed: an earlier export's file is replaced whole or not at all.
    QSaveFile output(target);
    bool written = output.open(QIODevice::WriteOnly);
    // Copies in 1 MiB chunks. An empty read before the end, or a short write, ends the loop as a
    // failure.
    while (written && !input.atEnd()) {
        const QByteArray chunk = input.read(1 << 20);
        written = !chunk.isEmpty() && output.write(chunk) == chunk.size();
    }
    // On failure the temporary file is discarded, so the earlier target stays whole.
    if (!written || !QJSaveFile::commit(output)) {
        log(QStringLiteral("could not copy %1 to %2 : %3").arg(source, target, output.errorString()));
        output.cancelWriting();
        return QString();
    }
    return target;
}
