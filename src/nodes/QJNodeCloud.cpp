/*
 * Implements the cloud content element, which renders a linked cloud item. The class adds itself
 * to the shared archive registry at load time. The preview shows the item's stored HTML, or a drop
 * placeholder when nothing is stored. The published page gets a snippet that the PHP runtime
 * renders. Entering editing opens the item's edit address and schedules refreshes. Leaving editing
 * flushes the inner cache and drops the cached item, so the next preview fetches the item again.
 * The contentURLString field is reachable by key path and is archived with the cached copy.
 */
#include "nodes/QJNodeCloud.h"

#include "foundation/QJArchiveClassRegistry.h"
#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "nodes/QJArchiveReads.h"
#include "nodes/QJCloudClient.h"
#include "nodes/QJCloudContent.h"
#include "nodes/QJNodeFieldTable.h"
#include "kit/QJURLOpener.h"

namespace {

// Most derived class first, down to NSObject; registration and classChain() both use this one
// list, so the two cannot drift apart.
QStringList cloudChain()
{
    return {QStringLiteral("QJNodeCloud"), QStringLiteral("QJNode"), QStringLiteral("NSObject")};
}

// Joins the shared registry while the framework loads, before anything reads
// an archive or seals the registry.
const bool cloudClassRegistered = [] {
    auto &registry = QJArchiveClassRegistry::shared();
    // Registering only when the name is absent lets this initializer run without adding a second
    // entry for the same class.
    if (!registry.isRegistered(QStringLiteral("QJNodeCloud")))
        registry.registerClass(cloudChain(), [] {
            // The factory builds a fresh element through QJNode::make and upcasts it to the
            // archived base type that the registry hands out.
            return std::static_pointer_cast<QJArchivedObject>(QJNode::make<QJNodeCloud>());
        });
    // Returning a value is what lets the registration run as a namespace-scope initializer.
    return true;
}();

QJNodeCloud &asCloud(QJNode &node)
{
    // The cast is unchecked: callers must pass a node that really is a QJNodeCloud or a subclass
    // of it.
    return static_cast<QJNodeCloud &>(node);
}

const QJNodeCloud &asCloud(const QJNode &node)
{
    return static_cast<const QJNodeCloud &>(node);
}

void encodeString(QJKeyedArchiver &coder, const QString &value, const char *key)
{
    // A null string writes no key at all, so an unlinked element reads back as null through
    // initWithCoder's value_or(QString()).
    if (!value.isNull())
        coder.encodeObject(QVariant(value), key);
}

} // namespace

QJNodeCloud::QJNodeCloud(Key key)
    : QJNode(key)
{
    setFlowingBox();
}

QJNodeCloud::~QJNodeCloud() = default;

QString QJNodeCloud::defaultControlsFile()
{
    return QStringLiteral("defaultCloudControls");
}

QVariantMap QJNodeCloud::defaultControls() const
{
    return classDefaultControls<QJNodeCloud>();
}

// The item -------------------------------------------------------------------------------

QString QJNodeCloud::cloudContent() const
{
    // revalidatedContent takes a non-const node because it may start the background fetch that
    // stores a fresher copy, so the const pointer is cast back. shared_from_this throws unless the
    // element is owned by a shared_ptr.
    return revalidatedContent(std::const_pointer_cast<QJNode>(shared_from_this()));
}

QUrl QJNodeCloud::dropImageURL() const
{
    return QJCloudClient::shared()->dropImageURL();
}

QString QJNodeCloud::cloudTitle() const
{
    return titleOrPrompt(QStringLiteral("Drag a cairn from Cairns Cloud to link cloud content."));
}

void QJNodeCloud::refreshWithGrandparent()
{
    // Each link is checked separately: an element without a parent, or whose parent has no parent,
    // still marks itself for refresh.
    if (const auto parent = _parent()) {
        if (const auto grandparent = parent->_parent())
            grandparent->setNeedsRefresh();
    }
    setNeedsRefresh();
}

void QJNodeCloud::cloudRefresh()
{
    // The cache and the item are cleared before the refresh is scheduled, so the refreshed
    // rendering cannot reuse the old markup and cloudContent fetches again.
    flushInnerCache();
    dropCachedItem();
    refreshWithGrandparent();
}

void QJNodeCloud::cloudGoto()
{
    // With no edit address nothing opens, but startEditing still goes on to schedule its
    // refreshes.
    if (const QUrl url = editURL(); !url.isEmpty())
        QJURLOpener::open(url);
}

// Editing --------------------------------------------------------------------------------

void QJNodeCloud::setEditing(bool editing)
{
    // Repeated calls with the same state return here, so setEditing(true) twice opens the browser
    // only once.
    if (editing == QJNode::editing())
        return;
    // The base state is set before startEditing or stopEditing runs, so code reading editing()
    // during the refresh, such as previewHTML, sees the new value.
    QJNode::setEditing(editing);
    if (editing)
        startEditing();
    else
        stopEditing();
}

void QJNodeCloud::startEditing()
{
    cloudGoto();
    refreshWithGrandparent();
    setNeedsDisplay();
}

void QJNodeCloud::stopEditing()
{
    // The item was edited on the service's site: fetch it again.
    flushInnerCache();
    dropCachedItem();
    refreshWithGrandparent();
}

// Rendering ------------------------------------------------------------------------------

QString QJNodeCloud::innerPreview()
{
    const QString content = cloudContent();
    // Only a null string counts as missing; an empty but non-null copy is shown as it is, not as
    // the placeholder.
    return content.isNull() ? QJCloudContent::placeholder(dropImageURL()) : content;
}

QString QJNodeCloud::innerHTML() const
{
    // In preview mode the stored HTML is written directly, or "" when there is none. Otherwise the
    // page receives a runtime snippet built from previewURLString, and the address is passed to
    // reportRefusedAddress first.
    if (isPreviewMode()) {
        const QString content = cloudContent();
        return content.isNull() ? QStringLiteral("") : content;
    }
    const QString address = previewURLString();
    QJCloudContent::reportRefusedAddress(*this, address);
    return QJCloudContent::cloudCairnSnippet(address, relativeCommonFilesFolderName());
}

QString QJNodeCloud::previewHTML()
{
    return QJCloudContent::previewHTML(*this, editing(), inStyle());
}

// The prefix and plugin are ignored, so no indentation, line breaks or pre/post comments are added
// around the snippet.
QString QJNodeCloud::contentHTMLWithPrefix(const QString &, const std::shared_ptr<QJPagePlugin> &)
{
    // The snippet alone: the element already has its page from its ancestors,
    // and the runtime's output needs no wrapper or comments.
    return innerHTML();
}

QString QJNodeCloud::cssEach()
{
    // Because inStyle() returns "", an inner element id "abc" gives "\n#abc {\n}\n".
    return QStringLiteral("\n#") + innerElementId() + QStringLiteral(" {\n") + inStyle() + QStringLiteral("}\n");
}

QString QJNodeCloud::mezClass() const
{
    return QJNode::mezClass() + QStringLiteral(" node");
}

QString QJNodeCloud::commentHTML() const
{
    return QStringLiteral("<!-- Cairns Cloud Content ") + nid() + QStringLiteral(" -->");
}

// Key paths and archive ------------------------------------------------------------------

const QJNodeFieldTable &QJNodeCloud::fieldTable() const
{
    using Field = QJNodeField;
    // The table is built once on first use and shared by every cloud element. It is chained on
    // baseFieldTable so base fields stay findable, and the lambda runs immediately to supply the
    // field list.
    static const QJNodeFieldTable table(&baseFieldTable(), [] {
        std::vector<Field> fields;
        // A cloud drop links the item by key path; the stored copy is the
        // archive's alone.
        fields.push_back({QStringLiteral("contentURLString"), QJNodeFieldKind::String, Field::Settable,
                          [](const QJNode &node) {
                              const QString value = asCloud(node).contentURLString();
                              // A null link reads back as an invalid QVariant, so "no link" is
                              // distinguishable from an empty string.
                              return value.isNull() ? QVariant() : QVariant(value);
                          },
                          [](QJNode &node, const QVariant &value) {
                              // An invalid QVariant converts to a null QString, which clears the
                              // link.
                              asCloud(node).setContentURLString(value.toString());
                          }});
        return fields;
    }());
    return table;
}

QStringList QJNodeCloud::classChain() const
{
    return cloudChain();
}

void QJNodeCloud::encodeWithCoder(QJKeyedArchiver &coder) const
{
    // The base keys are written first; the two cloud strings follow and are skipped when null.
    QJNode::encodeWithCoder(coder);
    encodeString(coder, contentURLString(), "contentURLString");
    encodeString(coder, cachedContentString(), "cachedContentString");
}

bool QJNodeCloud::initWithCoder(QJKeyedUnarchiver &coder)
{
    QJNode::initWithCoder(coder);
    // An archive without these keys leaves both strings null, as on a freshly made element.
    setContentURLString(QJArchiveReads::readString(coder, "contentURLString").value_or(QString()));
    setCachedContentString(QJArchiveReads::readString(coder, "cachedContentString").value_or(QString()));
    return true;
}
