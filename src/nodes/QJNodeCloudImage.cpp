/*
 * Specializes the cloud element for picture items. The picture address is the link address plus
 * "/image." and an extension, and it exists only when hasPictureName accepts that extension and
 * the post id. The extension is stored under a mutex. The preview shows an img tag pointing
 * straight at that address. The published page gets cloudImageMarkup inside a centred div between
 * the pre and post comments. The extension joins the key-path table and the archive after the
 * parent's cloud fields, and the class registers itself at load time like its parent.
 */
#include "nodes/QJNodeCloudImage.h"

#include "foundation/QJArchiveClassRegistry.h"
#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "foundation/QJLog.h"
#include "host/RMString.h"
#include "nodes/QJArchiveReads.h"
#include "nodes/QJCloudContent.h"
#include "nodes/QJNodeFieldTable.h"

namespace {

// This is the parent's chain with this class's name in front, shared by registration and
// classChain().
QStringList cloudImageChain()
{
    return {QStringLiteral("QJNodeCloudImage"), QStringLiteral("QJNodeCloud"), QStringLiteral("QJNode"),
            QStringLiteral("NSObject")};
}

// Joins the shared registry while the framework loads, before anything reads
// an archive or seals the registry.
const bool cloudImageClassRegistered = [] {
    auto &registry = QJArchiveClassRegistry::shared();
    if (!registry.isRegistered(QStringLiteral("QJNodeCloudImage")))
        registry.registerClass(cloudImageChain(), [] {
            return std::static_pointer_cast<QJArchivedObject>(QJNode::make<QJNodeCloudImage>());
        });
    return true;
}();

QString imgTag(const QString &src)
{
    // The source is escaped for an HTML attribute, so a quote inside the address cannot close the
    // single-quoted src value.
    return QStringLiteral("<img class='imageStyle' src='") + RMString::stringEscapedForHTMLAttribute(src)
           + QStringLiteral("' />");
}

} // namespace

QJNodeCloudImage::~QJNodeCloudImage() = default;

QString QJNodeCloudImage::extension() const
{
    // The lock covers only the copy; the value is returned by value, so callers never hold a
    // reference into the guarded member.
    std::lock_guard guard(m_extensionLock);
    return m_extension;
}

void QJNodeCloudImage::setExtension(const QString &value)
{
    std::lock_guard guard(m_extensionLock);
    m_extension = value;
}

bool QJNodeCloudImage::hasPictureName() const
{
    // The extension is read once, so this check and its log line use the same value even if
    // another thread sets it meanwhile.
    const QString ext = extension();
    const QString id = postId();
    // A missing address or extension is refused quietly, without a log line.
    if (contentURLString().isNull() || ext.isNull())
        return false;
    if (QJCloudContent::isPictureExtension(ext) && QJCloudContent::isPostIdName(id))
        return true;
    // exchange returns the previous flag, so only an element's first refusal logs. For example,
    // three renders of a bad name produce one log line.
    if (!m_refusalLogged.exchange(true))
        QJLog::log("cloudImage", QStringLiteral("element %1: \"%2\" with the extension \"%3\" is no picture name; "
                                                "shown as not linked")
                                     .arg(nid(), id, ext));
    return false;
}

QString QJNodeCloudImage::cloudContent() const
{
    if (!hasPictureName())
        return QString();
    // For example, contentURLString "A" with extension "png" gives "A/image.png".
    return contentURLString() + QStringLiteral("/image.") + extension();
}

QUrl QJNodeCloudImage::dropImageURL() const
{
    // The class's own copy of the placeholder's address, made once.
    static const QUrl url = QJCloudContent::bundledDropImageURL();
    return url;
}

QString QJNodeCloudImage::cloudTitle() const
{
    return titleOrPrompt(QStringLiteral("Drag an image cairn from Cairns Cloud."));
}

QString QJNodeCloudImage::innerPreview()
{
    const QString picture = cloudContent();
    // A null picture means there is no acceptable picture name, so the drop placeholder shows
    // instead of an img tag.
    return picture.isNull() ? QJCloudContent::placeholder(dropImageURL()) : imgTag(picture);
}

QString QJNodeCloudImage::innerHTML() const
{
    if (isPreviewMode()) {
        const QString picture = cloudContent();
        return picture.isNull() ? QStringLiteral("") : imgTag(picture);
    }
    // On the published page an unacceptable name yields nothing. Otherwise jsonURLString is
    // reported, then passed to the runtime markup with the post id, extension, common-files folder
    // and a comment label.
    if (!hasPictureName())
        return QStringLiteral("");
    QJCloudContent::reportRefusedAddress(*this, jsonURLString());
    return QJCloudContent::cloudImageMarkup(jsonURLString(), postId(), extension(), relativeCommonFilesFolderName(),
                                            QStringLiteral("Cairns Image ") + nid());
}

QString QJNodeCloudImage::contentHTMLWithPrefix(const QString &prefix, const std::shared_ptr<QJPagePlugin> &plugin)
{
    // The plugin is stored first, before any markup is built for this page.
    setPlugin(plugin);
    // With indents and line breaks on, a prefix of two spaces puts each of the three lines at four
    // spaces; with both off, everything joins on one line.
    const QString indent = shouldAddIndents() ? prefix + QStringLiteral("  ") : QString();
    const QString lineBreak = shouldAddLinebreaks() ? QStringLiteral("\n") : QString();
    return preCommentWithPrefix(prefix) + indent + QStringLiteral("<div class='centered_image' >") + lineBreak
           + indent + innerHTML() + lineBreak + indent + QStringLiteral("</div>") + lineBreak
           + postCommentWithPrefix(prefix);
}

const QJNodeFieldTable &QJNodeCloudImage::fieldTable() const
{
    using Field = QJNodeField;
    // The table is chained on the parent's table, not the base one, so contentURLString stays
    // settable on image elements too.
    static const QJNodeFieldTable table(&QJNodeCloud::fieldTable(), [] {
        std::vector<Field> fields;
        // A picture drop sets the extension by key path with the address.
        fields.push_back({QStringLiteral("extension"), QJNodeFieldKind::String, Field::Settable,
                          [](const QJNode &node) {
                              const QString value = static_cast<const QJNodeCloudImage &>(node).extension();
                              return value.isNull() ? QVariant() : QVariant(value);
                          },
                          [](QJNode &node, const QVariant &value) {
                              static_cast<QJNodeCloudImage &>(node).setExtension(value.toString());
                          }});
        return fields;
    }());
    return table;
}

QStringList QJNodeCloudImage::classChain() const
{
    return cloudImageChain();
}

void QJNodeCloudImage::encodeWithCoder(QJKeyedArchiver &coder) const
{
    QJNodeCloud::encodeWithCoder(coder);
    // A null extension writes no key and reads back null.
    if (const QString value = extension(); !value.isNull())
        coder.encodeObject(QVariant(value), "extension");
}

bool QJNodeCloudImage::initWithCoder(QJKeyedUnarchiver &coder)
{
    QJNodeCloud::initWithCoder(coder);
    // The extension is read after all the parent's cloud fields have been restored.
    setExtension(QJArchiveReads::readString(coder, "extension").value_or(QString()));
    return true;
}
