// The image element's output file: its format and its name.

#include "nodes/QJNodeImage.h"

#include "host/RMHTML.h"
#include "host/RMString.h"
#include "host/RWPage.h"
#include "nodes/QJNodeTextExporterFactory.h"
#include "foundation/NSString.h"
#include "foundation/QJLog.h"
#include "nodes/QJCloudContent.h"
#include "nodes/QJPagePlugin.h"
#include "nodes/QJPreviewImageAddress.h"
#include "nodes/image/QJImageEncoder.h"
#include "nodes/image/QJOutputFileName.h"

#include <QFileInfo>


int QJNodeImage::inputFormat() const
{
    // An element with no image name counts as the catch-all 4, as does any suffix but JPG, JPEG,
    // PNG and GIF, compared without regard to case.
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
    // Only 1 and 2 are an explicit choice; 0 and any other stored value follow the source, where
    // only a JPEG stays JPEG.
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
        // Uses only the last path segment and drops its final extension, e.g.
        // "shots/Holiday.v2.PNG" gives "Holiday.v2"; a name like ".png" keeps its leading dot
        // because dot must exceed 0.
        const QString last = m_imageFilename.section(QLatin1Char('/'), -1);
        const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
        const QString stem = dot > 0 ? last.left(dot) : last;
        // An empty stem, e.g. from a filename ending in "/", falls back to the generated name.
        if (!stem.isEmpty())
            return QJOutputFileName::fitted(stem, suffix);
    }
    // E.g. node id "n7" with JPEG output gives "cairns_image_n7" fitted to ".jpg".
    return QJOutputFileName::fitted(QStringLiteral("cairns_image_") + nid(), suffix);
}

QString QJNodeImage::imageTempPath() const
{
    const QString folder = tempFilesDirectory();
    const QString path = folder.isEmpty() ? QString() : folder + QLatin1Char('/') + outputFilename();
    // The path is logged on every call, empty or not.
    logToDocument("QJNodeImage::imageTempPath", QStringLiteral("Image temp path: %1").arg(path));
    return path;
}

QString QJNodeImage::imageLocalPath() const
{
    // The files folder is used as it stands, with no base path as the key-based version can add.
    return NSString::stringByAppendingPathComponent(filesFolderName(), outputFilename());
}

bool QJNodeImage::isVirgin()
{
    // Without a stored name or a loaded image the element is never untouched, so writing goes
    // through a re-encode.
    if (m_imageName.isNull())
        return false;
    const auto picture = image();
    if (!picture)
        return false;
    // Compared as floats, strictly as the settings' rules state.
    const float width = float(picture->size.width());
    const float height = float(picture->size.height());
    // In mode 0 the picture is untouched only at exactly 100% and strictly under each enabled
    // limit, so a 2000-wide picture with a 2000 max width fails. Any other mode needs the size to
    // equal both maxima exactly.
    if (m_imageScaleMode == 0) {
        if (m_imageScale != 100.0f)
            return false;
        if (m_imageMaxWidthEnable && !(width < m_imageMaxWidth))
            return false;
        if (m_imageMaxHeightEnable && !(height < m_imageMaxHeight))
            return false;
    } else if (width != m_imageMaxWidth || height != m_imageMaxHeight) {
        return false;
    }
    // Any explicit output format, rotation, border or shadow opacity makes the output a rendered
    // transform.
    return m_imageFormat == 0 && m_imageRotation == 0 && m_imageBorderWidth == 0 && m_imageShadowOpacity == 0;
}

QString QJNodeImage::writeImageFile()
{
    // Copies only when untouched and the format is kept; an untouched GIF has input 3 but output
    // 2, so it is re-encoded as PNG.
    if (isVirgin() && outputFormat() == inputFormat())
        return writeUntouchedOriginal();
    const bool written = outputFormat() == 1 ? writeBitmapToJpg() : writeBitmapToPng();
    // The encoders write to imageTempPath, whose file name is outputFilename, so that name is
    // returned on success.
    return written ? outputFilename() : QString();
}

QString QJNodeImage::writeUntouchedOriginal()
{
    const QString written = writeUntouchedOriginalSource(imageURL().toLocalFile(), imageTempPath());
    return written.isNull() ? QString() : QFileInfo(written).fileName();
}

bool QJNodeImage::writeBitmapToJpg()
{
    const char *const operation = "QJNodeImage::writeBitmapToJpg";
    // A quality of 0 is replaced by 100 on the element itself and stays set after this call.
    if (m_imageQuality == 0)
        m_imageQuality = 100;
    const auto bitmap = transformedBitmap();
    if (!bitmap) {
        logToDocument(operation, QStringLiteral("No image found to write to image file.(imagenode:writebitmaptojpg)"));
        return false;
    }
    // imageTempPath is computed and logged again here; an empty path from a missing temp folder is
    // passed to the encoder as is.
    if (!QJImageEncoder::writeJPEG(bitmap->image, imageTempPath(), m_imageQuality)) {
        logToDocument(operation, QStringLiteral("No data found to write to image file.(imagenode:writebitmaptojpg)"));
        return false;
    }
    return true;
}

bool QJNodeImage::writeBitmapToPng()
{
    const char *const operation = "QJNodeImage::writeBitmapToPng";
    const auto bitmap = transformedBitmap();
    if (!bitmap) {
        logToDocument(operation, QStringLiteral("No image found to write to image file.(imagenode:writebitmaptopng)"));
        return false;
    }
    if (!QJImageEncoder::writePNG(bitmap->image, imageTempPath())) {
        logToDocument(operation, QStringLiteral("No data found to write to image file(imagenode:writebitmaptopng)"));
        return false;
    }
    return true;
}

// Markup --------------------------------------------------------------------------------

namespace {

QString imgTag(const QString &source)
{
    // The source sits inside single quotes, hence the attribute escaping.
    return QStringLiteral("<img class='imageStyle' src='%1' />").arg(RMString::stringEscapedForHTMLAttribute(source));
}

} // namespace

QString QJNodeImage::linkString() const
{
    const auto target = link();
    // No target, or one with a null name, gives a null anchor, which innerHTML then leaves out
    // together with "</a>".
    if (!target || target->name().isNull())
        return QString();
    const auto page = plugin();
    const auto parameters = page ? page->exportParams() : std::nullopt;
    const auto factory = QJNodeTextExporterFactory::shared();
    QString html;
    if (!factory->respondsToParameterisedExporter())
        return html;
    const auto hostPage = page ? page->hostPage() : nullptr;
    // The exporter appends the link's opening markup to html; parameters default to an empty map
    // when there is no plugin.
    factory->exporterWithParameters(parameters.value_or(QVariantMap()))
        ->processLink(*target, hostPage.get(), 0, html, filesFolderName());
    return html;
}

QString QJNodeImage::innerHTML() const
{
    // Publishing writes the output file here; the caches fill as anywhere else.
    auto &self = const_cast<QJNodeImage &>(*this);
    if (isClouded()) {
        // In preview a clouded element shows its remote picture directly; publishing needs a valid
        // cloud name and then emits markup built from the JSON address and post id.
        if (isPreviewMode()) {
            const QString picture = cloudContent();
            return picture.isNull() ? QString() : imgTag(picture);
        }
        if (cloudContent().isNull())
            return QString();
        QJCloudContent::reportRefusedAddress(*this, jsonURLString());
        return QJCloudContent::cloudImageMarkup(jsonURLString(), postId(), m_extension,
                                                relativeCommonFilesFolderName(),
                                                m_imageAlt.isNull() ? QStringLiteral("Cairns Image ") + nid() : m_imageAlt);
    }
    if (!self.image())
        return QString();
    const QString anchor = linkString();
    const bool untouched = self.isVirgin();
    QSize size;
    // An untouched picture keeps its stored size; otherwise the rendered size is used, and an
    // empty size skips writing and ends in the same empty output as a failed write.
    if (untouched) {
        size = self.image()->size;
    } else if (const auto bitmap = self.transformedBitmap()) {
        size = bitmap->image.size();
    }
    const QString written = size.isEmpty() ? QString() : self.writeImageFile();
    // A picture that could not be written gets no img pointing at a missing
    // file; the line names the element, so publishing reports it as a problem.
    if (written.isNull()) {
        QJLog::log("QJNodeImage::innerHTML",
                   QStringLiteral("the picture of image element %1 could not be written; it is published empty").arg(nid()));
        return QString();
    }
    const QString alt = m_imageAlt.isNull() ? QStringLiteral("Cairns Image ") + nid() : m_imageAlt;
    QString html = anchor;
    // The src is the files folder joined with the address form of the written name, with the
    // measured pixel width and height.
    html += QStringLiteral("<img class='imageStyle' src='%1' width='%2' height='%3' alt='%4' />")
                .arg(RMString::stringEscapedForHTMLAttribute(NSString::stringByAppendingPathComponent(
                         filesFolderName(), QJOutputFileName::addressSegment(written))),
                     QString::number(size.width()), QString::number(size.height()),
                     RMString::stringEscapedForHTMLAttribute(alt));
    if (!anchor.isNull())
        html += QStringLiteral("</a>");
    return html;
}

QString QJNodeImage::contentHTMLWithPrefix(const QString &prefix, const std::shared_ptr<QJPagePlugin> &plugin)
{
    setPlugin(plugin);
    // Disabled indents and linebreaks are empty strings, so one concatenation serves compact and
    // formatted output.
    const QString indent = shouldAddIndents() ? prefix + QStringLiteral("  ") : QString();
    const QString linebreak = shouldAddLinebreaks() ? QStringLiteral("\n") : QString();
    // A non-clouded element without an image publishes an empty centered div.
    const QString inner = (isClouded() || image()) ? innerHTML() : QString();
    return preCommentWithPrefix(prefix) + indent + QStringLiteral("<div class='centered_image' >") + linebreak + indent
           + inner + linebreak + indent + QStringLiteral("</div>") + linebreak + postCommentWithPrefix(prefix);
}

QString QJNodeImage::innerPreview()
{
    if (isClouded()) {
        const QString picture = cloudContent();
        // A clouded element without a usable cloud name shows the bundled drop placeholder.
        return picture.isNull() ? QJCloudContent::placeholder(QJCloudContent::bundledDropImageURL()) : imgTag(picture);
    }
    // A cached value is returned until something resets the inner cache, so nothing below runs
    // again.
    if (const QString cached = innerCache(); !cached.isNull())
        return cached;
    QString html;
    // No image shows the drop target, an untouched one previews from its own file, and a render is
    // addressed by page guid, uid and m_uuid.
    if (m_imageName.isNull()) {
        html = imgTag(dropImageURL().toString());
    } else if (isVirgin()) {
        html = imgTag(imageURL().toString());
    } else if (const auto bitmap = transformedBitmap()) {
        const auto page = plugin();
        const QString address =
            QJPreviewImageAddress{page ? page->guid() : QString(), uid(), QString(), m_uuid}.toString();
        html = QStringLiteral("<img class='imageStyle' src='%1' width='%2' height='%3' />")
                   .arg(RMString::stringEscapedForHTMLAttribute(address), QString::number(bitmap->image.width()),
                        QString::number(bitmap->image.height()));
    } else {
        // A failed render also falls back to the drop image, and that fallback is cached too.
        html = imgTag(dropImageURL().toString());
    }
    setInnerCache(html);
    return html;
}

QString QJNodeImage::previewHTML()
{
    QString html = QStringLiteral("<div class='out' id='%1' uid='%2' style='%3' >\n")
                       .arg(outerElementId(), uid(), outStyleForPublish(false));
    // While a clouded element is edited, the preview is only the outer div with a notice.
    if (isClouded() && editing())
        return html + QJCloudContent::editingNotice() + QStringLiteral("\n</div>\n");
    html += QStringLiteral("<div class='%1' id='%2' uid='%3' >\n").arg(mezClass(), mezElementId(), uid());
    html += QStringLiteral("<div tag='node' uid='%1' id='%2' style='%3' >\n")
                .arg(uid(), innerElementId(), inStyleForPublish(false, QString()));
    html += innerPreview() + QStringLiteral("\n</div>\n</div>\n</div>\n");
    return html;
}

QString QJNodeImage::commentHTML() const
{
    return isClouded() ? QStringLiteral("<!-- Image Content from Cairns Cloud %1 -->").arg(nid())
                       : QStringLiteral("<!-- Image (%1) -->").arg(nid());
}

// Cloud mode -----------------------------------------------------------------------------

QString QJNodeImage::jsonURLString() const
{
    // Empty when no content address is set; otherwise address "X" gives "X/json".
    return m_contentURLString.isNull() ? QString() : m_contentURLString + QStringLiteral("/json");
}

QString QJNodeImage::postId() const
{
    return m_contentURLString.isNull() ? QString() : NSString::lastPathComponent(m_contentURLString);
}

QString QJNodeImage::cloudContent() const
{
    // The extension and post id name a file on the user's server: only safe picture names count.
    if (m_contentURLString.isNull() || m_extension.isNull())
        return QString();
    if (!QJCloudContent::isPictureExtension(m_extension) || !QJCloudContent::isPostIdName(postId())) {
        QJLog::log("QJNodeImage::cloudContent",
                   QStringLiteral("element %1: \"%2\" with the extension \"%3\" is no picture name; shown as not linked")
                       .arg(nid(), postId(), m_extension));
        return QString();
    }
    // E.g. extension "png" gives the content address followed by "/image.png".
    return m_contentURLString + QStringLiteral("/image.") + m_extension;
}
