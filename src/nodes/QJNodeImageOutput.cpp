// The image element's output file: its format and its name.

#include "nodes/QJNodeImage.h"

#include "foundation/QJLog.h"
#include "host/RMString.h"

#include <QFileInfo>

namespace {

// Linux refuses a file name longer than this many bytes.
constexpr qsizetype maximumNameBytes = 255;

// The name part as one safe file-name component, cut at a character boundary
// so that it fits with the suffix: the escaper's own cut would leave no room.
QString fittedName(const QString &name, const QString &suffix)
{
    QString fitted = RMString::stringEscapedForFilename(name);
    const qsizetype room = maximumNameBytes - suffix.toUtf8().size();
    while (fitted.toUtf8().size() > room) {
        fitted.chop(1);
        if (!fitted.isEmpty() && fitted.back().isHighSurrogate())
            fitted.chop(1);
    }
    return fitted + suffix;
}

} // namespace

int QJNodeImage::inputFormat() const
{
    if (m_imageName.isNull())
        return 4;
    const QString extension = QFileInfo(m_imageName).suffix().toUpper();
    if (extension == QLatin1String("JPG") || extension == QLatin1String("JPEG"))
        return 1;
    if (extension == QLatin1String("PNG"))
        return 2;
    if (extension == QLatin1String("GIF"))
        return 3;
    return 4;
}

int QJNodeImage::outputFormat() const
{
    if (m_imageFormat == 1 || m_imageFormat == 2)
        return m_imageFormat;
    return inputFormat() == 1 ? 1 : 2;
}

QString QJNodeImage::outputExtension() const
{
    return outputFormat() == 1 ? QStringLiteral("jpg") : QStringLiteral("png");
}

QString QJNodeImage::outputFilename() const
{
    const QString suffix = QLatin1Char('.') + outputExtension();
    if (!m_imageFilename.isEmpty()) {
        const QString last = m_imageFilename.section(QLatin1Char('/'), -1);
        const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
        const QString stem = dot > 0 ? last.left(dot) : last;
        if (!stem.isEmpty())
            return fittedName(stem, suffix);
    }
    return fittedName(QStringLiteral("cairns_image_") + nid(), suffix);
}

QString QJNodeImage::imageTempPath() const
{
    const QString folder = tempFilesDirectory();
    const QString path = folder.isEmpty() ? QString() : folder + QLatin1Char('/') + outputFilename();
    logToDocument("QJNodeImage::imageTempPath", QStringLiteral("Image temp path: %1").arg(path));
    return path;
}
