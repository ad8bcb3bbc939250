/*
 * Maps a node's fields to the keys of its keyed archive and back. encode queues a preview refresh
 * for a root that has a controller, then writes the identity, layout, box and content groups.
 * decode reads in its own order: readBlockType needs the slice uid that readLayout reads, and
 * readChildren then swaps the block type's placeholders for the archived children. Only after that
 * are the node's global links set up. Image references that do not resolve, in the background or
 * the custom map, are reported once per node.
 */
#include "nodes/QJNodeArchiveCoder.h"

#include "foundation/NSURL.h"
#include "foundation/QJAcceptedClasses.h"
#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "kit/QJSlice.h"
#include "kit/library/QJSlicesController.h"
#include "nodes/QJArchiveReads.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeFieldTable.h"
#include "nodes/QJTopNode.h"

namespace {

QVariant textOrNone(const QString &text)
{
    // A null text is written as no value, so it reads back as absent; an empty but non-null text
    // is still written.
    return text.isNull() ? QVariant() : QVariant(text);
}

QVariant colourOrNone(const QColor &colour)
{
    // An invalid colour is written as none, and the readers get none back.
    return colour.isValid() ? QVariant(colour) : QVariant();
}

void encodeInt(QJKeyedArchiver &coder, int value, const char *key)
{
    coder.encodeObject(QVariant(qint32(value)), key);
}

// Values of a node's custom map and definitions: property lists with URLs,
// colours and links; values of classes this build does not know are kept.
// The class sets are built once: every node read uses them.
const QJAcceptedClasses &customClasses()
{
    static const QJAcceptedClasses classes = QJAcceptedClasses::propertyListValues()
                                                 .add(QStringLiteral("NSNull"))
                                                 .add(QStringLiteral("NSURL"))
                                                 .add(QStringLiteral("NSColor"))
                                                 .add(QStringLiteral("RWLink"))
                                                 .allowOpaque();
    return classes;
}

// An image reference: a URL as it is, bookmark data resolved (none when it
// does not), anything else none. *lossy is set for bookmark data that does not
// resolve, so that the container keeps the original.
QUrl imageReference(const QVariant &value, bool *lossy)
{
    if (value.typeId() == QMetaType::QUrl)
        return value.toUrl();
    if (value.typeId() == QMetaType::QByteArray) {
        const QUrl url = NSURL::URLWithBookmark(value.toByteArray());
        // The flag is only ever set, never cleared, so one flag passed through several values
        // stays true once any of them fails.
        if (url.isEmpty())
            *lossy = true;
        return url;
    }
    return QUrl();
}

} // namespace

// Writing ------------------------------------------------------------------------

void QJNodeArchiveCoder::encode(const QJNode &node, QJKeyedArchiver &coder)
{
    // The root's preview refresh is queued, never run inline, so a save on any
    // thread leaves the preview work to the main thread.
    if (dynamic_cast<const QJTopNode *>(&node) && node.nodeController()) {
        // The queued task holds only a weak pointer, so it does not keep the node alive; if the
        // node is gone when the main queue runs it, lock() fails and nothing is refreshed. The
        // const cast is needed because refresh is non-const.
        std::weak_ptr<QJNode> weakSelf = std::const_pointer_cast<QJNode>(node.shared_from_this());
        QJScheduler::shared().postToMainQueue([weakSelf] {
            if (const auto self = weakSelf.lock())
                self->refresh();
        });
    }
    writeIdentity(node, coder);
    writeLayout(node, coder);
    writeBoxes(node, coder);
    writeContent(node, coder);
}

void QJNodeArchiveCoder::writeIdentity(const QJNode &node, QJKeyedArchiver &coder)
{
    // The uid is omitted when null, but newNid is always written, even when empty.
    coder.encodeObject(textOrNone(node.uid()), "uid");
    coder.encodeObject(QVariant(node.nid()), "newNid");
    coder.encodeObject(QVariant(node.m_locked), "locked");
    coder.encodeObject(QVariant(node.m_hidden), "hidden");
    coder.encodeObject(textOrNone(node.globalPropertiesId()), "globalPropertiesId");
    coder.encodeObject(QVariant(node.m_globalProperties), "globalProperties");
    coder.encodeObject(textOrNone(node.globalContentId()), "globalContentId");
    coder.encodeObject(QVariant(node.m_globalContent), "globalContent");
}

void QJNodeArchiveCoder::writeLayout(const QJNode &node, QJKeyedArchiver &coder)
{
    encodeInt(coder, node.m_width, "width");
    encodeInt(coder, node.m_widthMode, "widthMode");
    encodeInt(coder, node.m_fixedWidth, "fixedWidth");
    encodeInt(coder, node.m_position, "position");
    coder.encodeObject(textOrNone(node.m_templateHTML), "templateHTML");
    coder.encodeObject(QVariant(node.m_templateMutable), "templateMutable");
    // libUID is left out when empty; readLayout reads a missing key as an empty string, so both
    // read back the same.
    if (!node.m_sliceUid.isEmpty())
        coder.encodeObject(QVariant(node.m_sliceUid), "libUID");
    encodeInt(coder, node.m_backgroundMode, "backgroundMode");
    coder.encodeObject(colourOrNone(node.m_backgroundColor), "backgroundColor");
    // The background image is written as a URL; readBackground also takes bookmark data.
    coder.encodeObject(QVariant(node.m_backgroundImage), "backgroundImage");
}

void QJNodeArchiveCoder::writeBoxes(const QJNode &node, QJKeyedArchiver &coder)
{
    // A box's colour writer is handed to its field's encode together with the box's spelling. It
    // stays empty when the box has no colour field.
    for (const QJNode::Box &box : QJNode::boxes()) {
        std::function<void()> writeColour;
        if (box.colourField)
            writeColour = [&] { coder.encodeObject(box.colourField->get(node), box.colour); };
        (node.*box.field).encode(coder, box.spelling, writeColour);
    }
}

void QJNodeArchiveCoder::writeContent(const QJNode &node, QJKeyedArchiver &coder)
{
    coder.encodeObject(QVariant(node.m_renderEnable), "renderEnable");
    coder.encodeObject(QVariant(node.m_renderJavaScript), "renderJavaScript");
    coder.encodeObject(QVariant(node.m_renderGantry), "renderGantry");
    coder.encodeObject(QVariant(node.m_custom), "custom");
    coder.encodeObject(QVariant(node.m_customItems), "customItems");
    coder.encodeObject(node.attributedText(), "text");
    const auto link = node.link();
    // A node without a link writes none under "link".
    coder.encodeObject(link ? QVariant::fromValue(*link) : QVariant(), "link");
    QVariantList children;
    for (const auto &child : node.m_children)
        children.append(QJArchivedObject::toVariant(child));
    coder.encodeObject(QVariant(children), "children");
}

// Reading ------------------------------------------------------------------------

void QJNodeArchiveCoder::decode(QJNode &node, QJKeyedUnarchiver &coder)
{
    readIdentity(node, coder);
    readFlags(node, coder);
    // Only the background and the custom map hold image references, so only their readers add to
    // lossy.
    bool lossy = readBackground(node, coder);
    readLayout(node, coder);
    readBoxes(node, coder);
    lossy |= readCustom(node, coder);
    // Must come after readLayout, which sets m_sliceUid, and before readChildren, which clears the
    // placeholders that repopulateTemplate adds.
    readBlockType(node);
    readGlobals(node, coder);
    readChildren(node, coder);
    // The read links take effect (a node with a properties gid comes back
    // linked); each child has already set up its own.
    node.setupGlobalProperties();
    node.setupGlobalContent();
    // One report per node, however many references failed.
    if (lossy)
        coder.reportProblem(QStringLiteral("an image reference of node %1 did not resolve").arg(node.uid()));
}

void QJNodeArchiveCoder::readIdentity(QJNode &node, QJKeyedUnarchiver &coder)
{
    // The number drawn at construction stays reserved.
    if (const auto uid = QJArchiveReads::readString(coder, "uid"))
        node.storeUid(*uid);
    if (const auto number = QJArchiveReads::readString(coder, "newNid"))
        node.setNid(*number);
}

void QJNodeArchiveCoder::readFlags(QJNode &node, QJKeyedUnarchiver &coder)
{
    node.m_locked = QJArchiveReads::readBool(coder, "locked").value_or(false);
    node.m_hidden = QJArchiveReads::readBool(coder, "hidden").value_or(false);
    // Each flag has its own default: a missing renderEnable reads as true, a missing locked or
    // hidden as false.
    node.m_renderEnable = QJArchiveReads::readBool(coder, "renderEnable").value_or(true);
    // Read only when present: older archives lack them.
    if (const auto flag = QJArchiveReads::readBool(coder, "renderJavaScript"))
        node.m_renderJavaScript = *flag;
    if (const auto flag = QJArchiveReads::readBool(coder, "renderGantry"))
        node.m_renderGantry = *flag;
}

bool QJNodeArchiveCoder::readBackground(QJNode &node, QJKeyedUnarchiver &coder)
{
    // Older archives switched the background on and off.
    if (const auto enable = QJArchiveReads::readBool(coder, "backgroundEnable"))
        node.m_backgroundMode = *enable ? 1 : 0;
    else
        node.m_backgroundMode = QJArchiveReads::readInt(coder, "backgroundMode").value_or(0);
    node.m_backgroundColor = QJArchiveReads::readColour(coder, "backgroundColor");
    // Cleared first, so a missing key, or a value that is neither a URL nor bookmark data, leaves
    // no earlier image behind.
    node.m_backgroundImage = QUrl();
    bool lossy = false;
    static const QJAcceptedClasses imageClasses{QStringLiteral("NSURL"), QStringLiteral("NSData")};
    if (coder.containsValueForKey("backgroundImage"))
        node.m_backgroundImage = imageReference(coder.decodeObject("backgroundImage", imageClasses), &lossy);
    return lossy;
}

void QJNodeArchiveCoder::readLayout(QJNode &node, QJKeyedUnarchiver &coder)
{
    node.m_width = QJArchiveReads::readInt(coder, "width").value_or(0);
    // Older archives had no mode: any width but the full one was a percentage.
    if (const auto mode = QJArchiveReads::readInt(coder, "widthMode"))
        node.m_widthMode = *mode;
    else
        node.m_widthMode = node.m_width != 100 ? 1 : 0;
    // Missing keys give a fixed width of 250 and position 1.
    node.m_fixedWidth = QJArchiveReads::readInt(coder, "fixedWidth").value_or(250);
    node.m_position = QJArchiveReads::readInt(coder, "position").value_or(1);
    node.m_templateHTML = QJArchiveReads::readString(coder, "templateHTML").value_or(QString());
    node.m_sliceUid = QJArchiveReads::readString(coder, "libUID").value_or(QString());
}

void QJNodeArchiveCoder::readBoxes(QJNode &node, QJKeyedUnarchiver &coder)
{
    for (const QJNode::Box &box : QJNode::boxes()) {
        std::function<void()> readBoxColour;
        if (box.colourField)
            readBoxColour = [&] { box.colourField->set(node, colourOrNone(QJArchiveReads::readColour(coder, box.colour))); };
        (node.*box.field).decode(coder, box.spelling, readBoxColour);
    }
}

bool QJNodeArchiveCoder::readCustom(QJNode &node, QJKeyedUnarchiver &coder)
{
    bool lossy = false;
    // A missing or malformed map keeps the constructor's empty map; bookmark
    // data becomes the URL it resolves to, or goes.
    if (coder.containsValueForKey("custom")) {
        const QVariant custom = coder.decodeObject("custom", customClasses());
        // A present but non-map value replaces the custom map with an empty one; only a missing
        // key keeps the existing map.
        QVariantMap map = custom.typeId() == QMetaType::QVariantMap ? custom.toMap() : QVariantMap();
        for (auto it = map.begin(); it != map.end();) {
            // Only byte arrays are treated as bookmarks; URLs, text and other values stay as they
            // are.
            if (it.value().typeId() != QMetaType::QByteArray) {
                ++it;
                continue;
            }
            const QUrl url = imageReference(it.value(), &lossy);
            if (url.isEmpty()) {
                // erase returns the next position, so no entry is skipped. {a: URL, b: dead
                // bookmark, c: live bookmark} becomes {a: URL, c: resolved URL}, with lossy true.
                it = map.erase(it);
            } else {
                it.value() = url;
                ++it;
            }
        }
        node.m_custom = map;
    }
    if (coder.containsValueForKey("customItems")) {
        const QVariant items = coder.decodeObject("customItems", customClasses());
        // Same rule as the map: a present value that is not a list clears the items.
        node.m_customItems = items.typeId() == QMetaType::QVariantList ? items.toList() : QVariantList();
    }
    // The old link goes whether or not a new one is read; rare storage is only created below, when
    // a link is actually present.
    if (node.m_rare)
        node.m_rare->link.reset();
    static const QJAcceptedClasses linkClasses{QStringLiteral("RWLink")};
    if (coder.containsValueForKey("link")) {
        const QVariant link = coder.decodeObject("link", linkClasses);
        // Only a value that is exactly an RWLink is kept; anything else leaves the node without a
        // link.
        if (link.metaType() == QMetaType::fromType<RWLink>())
            node.rare().link = link.value<RWLink>();
    }
    return lossy;
}

void QJNodeArchiveCoder::readBlockType(QJNode &node)
{
    // The block type's current template; its fresh placeholder children are
    // replaced by the archived ones that readChildren reads.
    if (node.m_sliceUid.isEmpty())
        return;
    // An unknown uid leaves m_slice null, and the archived templateHTML from readLayout stays.
    node.m_slice = QJSlicesController::itemForUid(node.m_sliceUid);
    if (node.m_slice) {
        // A known block type replaces the archived HTML with its current HTML.
        node.m_templateHTML = node.m_slice->htmlEach();
        node.repopulateTemplate();
    }
}

void QJNodeArchiveCoder::readGlobals(QJNode &node, QJKeyedUnarchiver &coder)
{
    node.m_templateMutable = QJArchiveReads::readBool(coder, "templateMutable").value_or(true);
    // The archived globalProperties flag is not read; the flag is set from whether this id is
    // non-empty.
    const QString propertiesId = QJArchiveReads::readString(coder, "globalPropertiesId").value_or(QString());
    // Existing rare storage has its styled text cleared and takes the id even when it is null.
    // Without rare storage, it is created only for a non-null id.
    if (node.m_rare) {
        node.m_rare->attributedText = QVariant();
        node.m_rare->globalPropertiesId = propertiesId;
    } else if (!propertiesId.isNull()) {
        node.rare().globalPropertiesId = propertiesId;
    }
    node.storeGlobalContentId(QJArchiveReads::readString(coder, "globalContentId").value_or(QString()));
    node.m_globalContent = QJArchiveReads::readBool(coder, "globalContent").value_or(false);
    // A node being read has no page, so linking its globals only marks the link.
    node.m_globalProperties = !propertiesId.isEmpty();
}

void QJNodeArchiveCoder::readChildren(QJNode &node, QJKeyedUnarchiver &coder)
{
    // The archived children, each once and in one list only.
    node.m_children.clear();
    // Cleared before the key check, so an archive without children leaves the node with none,
    // template placeholders included.
    if (!coder.containsValueForKey("children"))
        return;
    static const QJAcceptedClasses childClasses =
        QJAcceptedClasses(QJNode::nodeClasses()).add(QStringLiteral("NSArray"));
    const QVariant children = coder.decodeObject("children", childClasses);
    // A non-list value is reported and the node keeps no children.
    if (children.typeId() != QMetaType::QVariantList) {
        coder.reportProblem(QStringLiteral("the children of node %1 are not a list; none are read").arg(node.uid()));
        return;
    }
    const auto self = node.shared_from_this();
    for (const QVariant &entry : children.toList()) {
        const auto child = QJArchivedObject::fromVariant<QJNode>(entry);
        if (!child) {
            coder.reportProblem(QStringLiteral("a child of node %1 is not a node; it is dropped").arg(node.uid()));
            continue;
        }
        // A child that already has a parent, or that is already in this list, comes from a second
        // reference to the same object: [A, B, A] keeps A and B. Each node therefore has only one
        // parent.
        if (child->_parent() || node.m_children.contains(child)) {
            coder.reportProblem(
                QStringLiteral("node %1 is a child twice; the later place is dropped").arg(child->uid()));
            continue;
        }
        // shared_from_this needs the node to be owned by a shared_ptr; decode on a node not held
        // that way fails here.
        child->set_parent(self);
        node.m_children.append(child);
    }
}
