#include "nodes/image/QJImageDecoder.h"

#include "foundation/QJLog.h"
#include "nodes/image/QJPixelBuffers.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>
#include <memory>

// A reader keeps reading from where the last read stopped, so every decode
// opens a fresh one; the buffer a reader of bytes reads from lives beside it.
struct QJImageDecoder::Source
{
    std::unique_ptr<QBuffer> buffer;
    std::unique_ptr<QImageReader> reader;
};

namespace {

QSize uprightOf(const QSize &stored, QImageIOHandler::Transformations transformation)
{
    return transformation.testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
}

// Whether the reader would make a 32-bit picture of this size itself: it
// refuses any above its allocation limit (none when the limit is 0).
bool withinReaderLimit(const QSize &size)
{
    const qint64 limit = QImageReader::allocationLimit();
    return limit == 0 || qint64(size.width()) * size.height() * 4 <= limit * 1024 * 1024;
}

// Opaque pixels are premultiplied as they stand: setting each alpha byte in
// place is the whole conversion (Qt's own converter does just that), and the
// picture needs no second buffer as large to convert into.
void makeOpaquePremultiplied(QImage &image)
{
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] |= 0xff000000u;
    }
    image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
}

// Premultiplied sRGB, converted from the picture's own profile when it has one
// (before the conversion to 8 bits, so 16-bit pictures keep their precision
// through it).
QImage normalized(QImage image)
{
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace::SRgb);
    if (image.format() == QImage::Format_RGB32)
        makeOpaquePremultiplied(image);
    else if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

} // namespace

void QJImageDecoder::setUpAllocationLimit()
{
    QImageReader::setAllocationLimit(allocationLimitMegabytes);
}

QJImageDecoder::QJImageDecoder(const QString &path, const QByteArray &data, bool fromData)
    : m_path(path), m_data(data), m_fromData(fromData)
{
}

QJImageDecoder QJImageDecoder::forFile(const QString &path)
{
    return QJImageDecoder(path, QByteArray(), false);
}

QJImageDecoder QJImageDecoder::forData(const QByteArray &data)
{
    return QJImageDecoder(QString(), data, true);
}

QJImageDecoder::Source QJImageDecoder::openSource() const
{
    Source source;
    if (m_fromData) {
        source.buffer = std::make_unique<QBuffer>();
        source.buffer->setData(m_data);
        source.buffer->open(QIODevice::ReadOnly);
        source.reader = std::make_unique<QImageReader>(source.buffer.get());
    } else {
        source.reader = std::make_unique<QImageReader>(m_path);
    }
    // A reader guessing by file name would take a ".png" holding JPEG bytes for
    // a broken PNG; the content decides.
    source.reader->setDecideFormatFromContent(true);
    source.reader->setAutoTransform(true);
    return source;
}

QString QJImageDecoder::sourceName() const
{
    return m_fromData ? QStringLiteral("picture data of %1 bytes").arg(m_data.size()) : m_path;
}

bool QJImageDecoder::hasSource() const
{
    if (!m_fromData && !QFileInfo(m_path).isFile())
        return false;
    return openSource().reader->canRead();
}

QSize QJImageDecoder::uprightSize() const
{
    const Source source = openSource();
    if (!source.reader->canRead())
        return QSize();
    return uprightOf(source.reader->size(), source.reader->transformation());
}

int QJImageDecoder::reductionFor(QSize uprightSize, QSizeF drawnSize)
{
    if (uprightSize.isEmpty() || drawnSize.isEmpty())
        return 1;
    int reduction = 1;
    // A reduced JPEG decode rounds its sides up (libjpeg's own rule).
    for (int next : {2, 4, 8}) {
        const int width = (uprightSize.width() + next - 1) / next;
        const int height = (uprightSize.height() + next - 1) / next;
        if (width < drawnSize.width() || height < drawnSize.height())
            break;
        reduction = next;
    }
    return reduction;
}

std::optional<QJDecodedImage> QJImageDecoder::decode(QSizeF drawnSize, QString *failure) const
{
    // The log line names the source and Qt's reason; the caller's text says
    // what is wrong with the picture.
    const auto fail = [&](const QString &logLine, const QString &why) -> std::optional<QJDecodedImage> {
        if (failure)
            *failure = why;
        else
            QJLog::log("QJImageDecoder", logLine);
        return std::nullopt;
    };
    if (!m_fromData && !QFileInfo(m_path).isFile())
        return fail(QStringLiteral("no picture file at %1").arg(m_path), QStringLiteral("there is no picture file"));
    Source source = openSource();
    QImageReader &reader = *source.reader;
    if (!reader.canRead()) {
        return fail(QStringLiteral("%1 is not a picture: %2").arg(sourceName(), reader.errorString()),
                    QStringLiteral("it is no picture the framework can read"));
    }
    const QSize stored = reader.size();
    const QString pixels = QStringLiteral("%1 x %2 pixels").arg(stored.width()).arg(stored.height());
    if (stored.isValid() && qint64(stored.width()) * stored.height() > maximumPixels) {
        return fail(QStringLiteral("could not decode %1: it claims %2").arg(sourceName(), pixels),
                    QStringLiteral("it claims %1, more than the framework decodes").arg(pixels));
    }
    QSize upright = uprightOf(stored, reader.transformation());
    // Only JPEG decodes smaller for less work; other formats would decode
    // whole and then scale.
    const bool jpeg = reader.format() == "jpeg";
    const int reduction = jpeg ? reductionFor(upright, drawnSize) : 1;
    if (reduction > 1)
        reader.setScaledSize(QSize((stored.width() + reduction - 1) / reduction,
                                   (stored.height() + reduction - 1) / reduction));
    // The JPEG reader writes into the picture it is given when that has the
    // size and format it decodes to (any other it replaces): a kept buffer,
    // which need not be faulted in afresh as a new one of 48 MB would be. The
    // reader checks its allocation limit only for pictures it makes itself, so
    // a larger one is left to it, to refuse.
    QImage image;
    const QSize decoded = reduction > 1 ? reader.scaledSize() : stored;
    if (jpeg && decoded.isValid() && withinReaderLimit(decoded))
        image = QJPixelBuffers::image(decoded, QImage::Format_RGB32);
    if (!reader.read(&image))
        image = QImage();
    if (image.isNull()) {
        const QString reason = reader.errorString();
        // Too large to decode whole: a thumbnail of at most 2048 pixels a
        // side, which is then the picture itself. A picture already that
        // small failed for another reason and would fail again.
        const QSize thumbnail = stored.scaled(thumbnailSide, thumbnailSide, Qt::KeepAspectRatio);
        if (stored.isValid() && thumbnail.width() < stored.width()) {
            Source thumbnailSource = openSource();
            thumbnailSource.reader->setScaledSize(thumbnail);
            image = thumbnailSource.reader->read();
        }
        if (image.isNull()) {
            // Four bytes a pixel once decoded.
            const bool tooLarge = stored.isValid()
                && qint64(stored.width()) * stored.height() * 4 > qint64(allocationLimitMegabytes) * 1024 * 1024;
            return fail(QStringLiteral("could not decode %1: %2").arg(sourceName(), reason),
                        tooLarge ? QStringLiteral("at %1 it is too large to decode").arg(pixels)
                                 : QStringLiteral("its picture data cannot be decoded (it is damaged or cut short)"));
        }
        upright = image.size();
    } else if (!upright.isValid()) {
        upright = image.size();
    }
    return QJDecodedImage{normalized(std::move(image)), upright};
}
