#include "nodes/QJNode.h"

#include "foundation/NSURL.h"
#include "foundation/QJAcceptedClasses.h"
#include "foundation/QJArchiveClassRegistry.h"
#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "foundation/QJLog.h"
#include "host/QJColorCoding.h"
#include "host/RMUUID.h"
#include "host/QJStyledTextCoding.h"
#include "host/RWLinkCoding.h"
#include "kit/library/QJSlicesController.h"
#include "kit/QJSlice.h"
#include "nodes/QJArchiveReads.h"
#include "nodes/QJNodeContainer.h"
#include "nodes/QJTopNode.h"

#include <QSet>

#include <algorithm>

namespace {

const QString nsObject = QStringLiteral("NSObject");

QStringList chainOf(std::initializer_list<const char *> names)
{
    QStringList chain;
    for (const char *name : names)
        chain.append(QString::fromLatin1(name));
    chain.append(nsObject);
    return chain;
}

QVariant textOrNone(const QString &text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

QVariant colourOrNone(const QColor &colour)
{
    return colour.isValid() ? QVariant(colour) : QVariant();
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

QColor readColour(QJKeyedUnarchiver &coder, QAnyStringView key)
{
    if (!coder.containsValueForKey(key))
        return QColor();
    static const QJAcceptedClasses colours{QStringLiteral("NSColor")};
    const QVariant value = coder.decodeObject(key, colours);
    return value.metaType() == QMetaType::fromType<QColor>() ? value.value<QColor>() : QColor();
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
        if (url.isEmpty())
            *lossy = true;
        return url;
    }
    return QUrl();
}

// Border, margin and padding share one reading: the "Advanced" flag, or, in
// older archives, the "Enable" flag with the overall width taken as the
// largest side and the advanced flag set when the sides differ.
struct BoxKeys
{
    const char *advanced;
    const char *enable;
    const char *width;
    const char *sides[4];
};

struct BoxFields
{
    bool *advanced;
    int *width;
    int *sides[4];
};

void readBox(QJKeyedUnarchiver &coder, const BoxKeys &keys, const BoxFields &fields,
             const std::function<void()> &readColourStep)
{
    auto side = [&](int index) { return QJArchiveReads::readInt(coder, keys.sides[index]).value_or(0); };
    if (const auto advanced = QJArchiveReads::readBool(coder, keys.advanced)) {
        *fields.advanced = *advanced;
        if (readColourStep)
            readColourStep();
        *fields.width = QJArchiveReads::readInt(coder, keys.width).value_or(0);
        for (int index = 0; index < 4; ++index)
            *fields.sides[index] = side(index);
        return;
    }
    int sides[4] = {0, 0, 0, 0};
    if (QJArchiveReads::readBool(coder, keys.enable).value_or(false)) {
        for (int index = 0; index < 4; ++index)
            sides[index] = side(index);
    }
    for (int index = 0; index < 4; ++index)
        *fields.sides[index] = sides[index];
    if (readColourStep)
        readColourStep();
    *fields.width = *std::max_element(std::begin(sides), std::end(sides));
    *fields.advanced = !(sides[0] == sides[1] && sides[1] == sides[2] && sides[2] == sides[3]);
}

} // namespace

QStringList QJNode::classChain() const
{
    return chainOf({"QJNode"});
}

QStringList QJNodeContainer::classChain() const
{
    return chainOf({"QJNodeContainer", "QJNode"});
}

QStringList QJTopNode::classChain() const
{
    return chainOf({"QJTopNode", "QJNodeContainer", "QJNode"});
}

bool QJNode::isSubstitute() const
{
    const QStringList &archived = archivedClassChain();
    return !archived.isEmpty() && archived.first() != classChain().first();
}

void QJNode::registerArchiveClasses(QJArchiveClassRegistry &registry)
{
    if (!registry.isRegistered(QStringLiteral("NSColor")))
        QJColorCoding::registerCoding(registry);
    if (!registry.isRegistered(QStringLiteral("RWLink")))
        RWLinkCoding::registerCoding(registry);
    if (!registry.isRegistered(QStringLiteral("NSAttributedString")))
        QJStyledTextCoding::registerCoding(registry);
    if (registry.isRegistered(QStringLiteral("QJNode")))
        return;
    registry.registerClass(chainOf({"QJNode"}), [] { return std::static_pointer_cast<QJArchivedObject>(make<QJNode>()); });
    registry.registerClass(chainOf({"QJNodeContainer", "QJNode"}),
                           [] { return std::static_pointer_cast<QJArchivedObject>(make<QJNodeContainer>()); });
    registry.registerClass(chainOf({"QJTopNode", "QJNodeContainer", "QJNode"}),
                           [] { return std::static_pointer_cast<QJArchivedObject>(make<QJTopNode>()); });
}

// The node classes join the shared registry while the framework loads, before
// anything reads an archive or seals the registry.
const bool nodeClassesRegistered = [] {
    QJNode::registerArchiveClasses(QJArchiveClassRegistry::shared());
    return true;
}();

QJAcceptedClasses QJNode::nodeClasses()
{
    return QJAcceptedClasses{QStringLiteral("QJNode")}.allowSubstitution();
}

void QJNode::encodeWithCoder(QJKeyedArchiver &coder) const
{
    // The root's preview refresh is queued, never run inline, so a save on any
    // thread leaves the preview work to the main thread.
    if (dynamic_cast<const QJTopNode *>(this) && nodeController()) {
        std::weak_ptr<QJNode> weakSelf = std::const_pointer_cast<QJNode>(shared_from_this());
        QJScheduler::shared().postToMainQueue([weakSelf] {
            if (const auto self = weakSelf.lock())
                self->refresh();
        });
    }
    coder.encodeObject(textOrNone(m_uid), "uid");
    coder.encodeObject(QVariant(nid()), "newNid");
    coder.encodeObject(QVariant(m_locked), "locked");
    coder.encodeObject(QVariant(m_hidden), "hidden");
    coder.encodeObject(textOrNone(m_globalPropertiesId), "globalPropertiesId");
    coder.encodeObject(QVariant(m_globalProperties), "globalProperties");
    coder.encodeObject(textOrNone(m_globalContentId), "globalContentId");
    coder.encodeObject(QVariant(m_globalContent), "globalContent");
    auto encodeInt = [&coder](int value, const char *key) { coder.encodeObject(QVariant(qint32(value)), key); };
    encodeInt(m_width, "width");
    encodeInt(m_widthMode, "widthMode");
    encodeInt(m_fixedWidth, "fixedWidth");
    encodeInt(m_position, "position");
    coder.encodeObject(textOrNone(m_templateHTML), "templateHTML");
    coder.encodeObject(QVariant(m_templateMutable), "templateMutable");
    if (!m_sliceUid.isEmpty())
        coder.encodeObject(QVariant(m_sliceUid), "libUID");
    encodeInt(m_backgroundMode, "backgroundMode");
    coder.encodeObject(colourOrNone(m_backgroundColor), "backgroundColor");
    coder.encodeObject(QVariant(m_backgroundImage), "backgroundImage");
    coder.encodeObject(QVariant(m_borderAdvanced), "borderAdvanced");
    coder.encodeObject(colourOrNone(m_borderColor), "borderColor");
    encodeInt(m_borderWidth, "borderWidth");
    encodeInt(m_borderWidthTop, "borderWidthTop");
    encodeInt(m_borderWidthBottom, "borderWidthBottom");
    encodeInt(m_borderWidthLeft, "borderWidthLeft");
    encodeInt(m_borderWidthRight, "borderWidthRight");
    coder.encodeObject(QVariant(m_borderRadiusAdvanced), "borderRadiusAdvanced");
    encodeInt(m_borderRadius, "borderRadius");
    encodeInt(m_borderRadiusTopLeft, "borderRadiusTopLeft");
    encodeInt(m_borderRadiusTopRight, "borderRadiusTopRight");
    encodeInt(m_borderRadiusBottomLeft, "borderRadiusBottomLeft");
    encodeInt(m_borderRadiusBottomRight, "borderRadiusBottomRight");
    coder.encodeObject(QVariant(m_marginAdvanced), "marginAdvanced");
    encodeInt(m_marginWidth, "marginWidth");
    encodeInt(m_marginWidthTop, "marginWidthTop");
    encodeInt(m_marginWidthBottom, "marginWidthBottom");
    encodeInt(m_marginWidthLeft, "marginWidthLeft");
    encodeInt(m_marginWidthRight, "marginWidthRight");
    coder.encodeObject(QVariant(m_paddingAdvanced), "paddingAdvanced");
    encodeInt(m_paddingWidth, "paddingWidth");
    encodeInt(m_paddingWidthTop, "paddingWidthTop");
    encodeInt(m_paddingWidthBottom, "paddingWidthBottom");
    encodeInt(m_paddingWidthLeft, "paddingWidthLeft");
    encodeInt(m_paddingWidthRight, "paddingWidthRight");
    coder.encodeObject(QVariant(m_renderEnable), "renderEnable");
    coder.encodeObject(QVariant(m_renderJavaScript), "renderJavaScript");
    coder.encodeObject(QVariant(m_renderGantry), "renderGantry");
    coder.encodeObject(QVariant(m_custom), "custom");
    coder.encodeObject(QVariant(m_customItems), "customItems");
    coder.encodeObject(m_attributedText, "text");
    coder.encodeObject(m_link ? QVariant::fromValue(*m_link) : QVariant(), "link");
    QVariantList children;
    for (const auto &child : m_children)
        children.append(toVariant(child));
    coder.encodeObject(QVariant(children), "children");
}

bool QJNode::initWithCoder(QJKeyedUnarchiver &coder)
{
    bool lossy = false;
    // 1-2: identity; the number drawn at construction stays reserved.
    if (const auto uid = QJArchiveReads::readString(coder, "uid"))
        m_uid = *uid;
    if (const auto number = QJArchiveReads::readString(coder, "newNid"))
        setNid(*number);
    // 3-4
    m_renderEnable = QJArchiveReads::readBool(coder, "renderEnable").value_or(true);
    if (const auto enable = QJArchiveReads::readBool(coder, "backgroundEnable"))
        m_backgroundMode = *enable ? 1 : 0;
    else
        m_backgroundMode = QJArchiveReads::readInt(coder, "backgroundMode").value_or(0);
    // 5-6
    m_backgroundColor = readColour(coder, "backgroundColor");
    m_backgroundImage = QUrl();
    if (coder.containsValueForKey("backgroundImage"))
        m_backgroundImage = imageReference(
            coder.decodeObject("backgroundImage", {QStringLiteral("NSURL"), QStringLiteral("NSData")}),
            &lossy);
    // 7-10
    m_width = QJArchiveReads::readInt(coder, "width").value_or(0);
    if (const auto mode = QJArchiveReads::readInt(coder, "widthMode"))
        m_widthMode = *mode;
    else
        m_widthMode = m_width != 100 ? 1 : 0;
    m_fixedWidth = QJArchiveReads::readInt(coder, "fixedWidth").value_or(250);
    m_position = QJArchiveReads::readInt(coder, "position").value_or(1);
    // 11
    m_templateHTML = QJArchiveReads::readString(coder, "templateHTML").value_or(QString());
    m_sliceUid = QJArchiveReads::readString(coder, "libUID").value_or(QString());
    // 12-16
    readBox(coder, {"borderAdvanced", "borderEnable", "borderWidth",
                    {"borderWidthTop", "borderWidthBottom", "borderWidthLeft", "borderWidthRight"}},
            {&m_borderAdvanced, &m_borderWidth,
             {&m_borderWidthTop, &m_borderWidthBottom, &m_borderWidthLeft, &m_borderWidthRight}},
            [&] { m_borderColor = readColour(coder, "borderColor"); });
    if (const auto flag = QJArchiveReads::readBool(coder, "borderRadiusAdvanced"))
        m_borderRadiusAdvanced = *flag;
    const std::pair<const char *, int *> corners[] = {{"borderRadius", &m_borderRadius},
                                                      {"borderRadiusTopLeft", &m_borderRadiusTopLeft},
                                                      {"borderRadiusTopRight", &m_borderRadiusTopRight},
                                                      {"borderRadiusBottomLeft", &m_borderRadiusBottomLeft},
                                                      {"borderRadiusBottomRight", &m_borderRadiusBottomRight}};
    for (const auto &[key, field] : corners) {
        if (const auto value = QJArchiveReads::readInt(coder, key))
            *field = *value;
    }
    m_locked = QJArchiveReads::readBool(coder, "locked").value_or(false);
    m_hidden = QJArchiveReads::readBool(coder, "hidden").value_or(false);
    readBox(coder, {"marginAdvanced", "marginEnable", "marginWidth",
                    {"marginWidthTop", "marginWidthBottom", "marginWidthLeft", "marginWidthRight"}},
            {&m_marginAdvanced, &m_marginWidth,
             {&m_marginWidthTop, &m_marginWidthBottom, &m_marginWidthLeft, &m_marginWidthRight}},
            nullptr);
    readBox(coder, {"paddingAdvanced", "paddingEnable", "paddingWidth",
                    {"paddingWidthTop", "paddingWidthBottom", "paddingWidthLeft", "paddingWidthRight"}},
            {&m_paddingAdvanced, &m_paddingWidth,
             {&m_paddingWidthTop, &m_paddingWidthBottom, &m_paddingWidthLeft, &m_paddingWidthRight}},
            nullptr);
    // 17
    if (const auto flag = QJArchiveReads::readBool(coder, "renderJavaScript"))
        m_renderJavaScript = *flag;
    if (const auto flag = QJArchiveReads::readBool(coder, "renderGantry"))
        m_renderGantry = *flag;
    // 18: a missing or malformed map keeps the constructor's empty map.
    if (coder.containsValueForKey("custom")) {
        const QVariant custom = coder.decodeObject("custom", customClasses());
        QVariantMap map = custom.typeId() == QMetaType::QVariantMap ? custom.toMap() : QVariantMap();
        for (auto it = map.begin(); it != map.end();) {
            if (it.value().typeId() != QMetaType::QByteArray) {
                ++it;
                continue;
            }
            const QUrl url = imageReference(it.value(), &lossy);
            if (url.isEmpty()) {
                it = map.erase(it);
            } else {
                it.value() = url;
                ++it;
            }
        }
        m_custom = map;
    }
    // 19
    if (coder.containsValueForKey("customItems")) {
        const QVariant items = coder.decodeObject("customItems", customClasses());
        m_customItems = items.typeId() == QMetaType::QVariantList ? items.toList() : QVariantList();
    }
    m_link.reset();
    if (coder.containsValueForKey("link")) {
        const QVariant link = coder.decodeObject("link", {QStringLiteral("RWLink")});
        if (link.metaType() == QMetaType::fromType<RWLink>())
            m_link = link.value<RWLink>();
    }
    // 20: the block type's current template; its fresh placeholder children
    // are replaced by the archived ones below.
    if (!m_sliceUid.isEmpty()) {
        m_slice = QJSlicesController::itemForUid(m_sliceUid);
        if (m_slice) {
            m_templateHTML = m_slice->htmlEach();
            repopulateTemplate();
        }
    }
    // 21-23
    m_templateMutable = QJArchiveReads::readBool(coder, "templateMutable").value_or(true);
    m_attributedText = QVariant();
    m_globalPropertiesId = QJArchiveReads::readString(coder, "globalPropertiesId").value_or(QString());
    m_globalContentId = QJArchiveReads::readString(coder, "globalContentId").value_or(QString());
    m_globalContent = QJArchiveReads::readBool(coder, "globalContent").value_or(false);
    // A node being read has no page, so linking its globals only marks the link.
    m_globalProperties = !m_globalPropertiesId.isEmpty();
    // 24: the archived children, each once and in one list only.
    m_children.clear();
    if (coder.containsValueForKey("children")) {
        static const QJAcceptedClasses childClasses = QJAcceptedClasses(nodeClasses()).add(QStringLiteral("NSArray"));
        const QVariant children = coder.decodeObject("children", childClasses);
        if (children.typeId() != QMetaType::QVariantList) {
            coder.reportProblem(QStringLiteral("the children of node %1 are not a list; none are read").arg(m_uid));
        } else {
            const auto self = shared_from_this();
            for (const QVariant &entry : children.toList()) {
                const auto child = fromVariant<QJNode>(entry);
                if (!child) {
                    coder.reportProblem(QStringLiteral("a child of node %1 is not a node; it is dropped").arg(m_uid));
                    continue;
                }
                if (child->_parent() || m_children.contains(child)) {
                    coder.reportProblem(
                               QStringLiteral("node %1 is a child twice; the later place is dropped").arg(child->uid()));
                    continue;
                }
                child->set_parent(self);
                m_children.append(child);
            }
        }
    }
    // The read links take effect (a node with a properties gid comes back
    // linked); each child has already set up its own.
    setupGlobalProperties();
    setupGlobalContent();
    if (lossy)
        coder.reportProblem(QStringLiteral("an image reference of node %1 did not resolve").arg(m_uid));
    return true;
}

QByteArray QJNode::archivedDataWithNode(const std::shared_ptr<const QJNode> &node, const QString &key)
{
    QJKeyedArchiver coder;
    coder.encodeObject(std::const_pointer_cast<QJArchivedObject>(std::static_pointer_cast<const QJArchivedObject>(node)),
                       key);
    return coder.finishEncoding();
}

std::shared_ptr<QJNode> QJNode::nodeWithArchivedData(const QByteArray &data, bool *lossy, const QStringList &keys)
{
    QJKeyedUnarchiver coder(data);
    std::shared_ptr<QJNode> node;
    if (coder.isValid()) {
        const auto key = std::find_if(keys.cbegin(), keys.cend(),
                                      [&](const QString &name) { return coder.containsValueForKey(name); });
        if (key != keys.cend())
            node = coder.decodeObjectOfClass<QJNode>(*key, nodeClasses());
    }
    if (lossy)
        *lossy = coder.isLossy() || !node;
    if (!node)
        QJLog::log("nodeWithArchivedData", QStringLiteral("the data holds no node"));
    return node;
}

std::shared_ptr<QJNode> QJNode::copyWithZone() const
{
    const auto copy = nodeWithArchivedData(archivedDataWithNode(shared_from_this()));
    if (copy)
        copy->uidClear();
    return copy;
}

void QJNode::uidClear()
{
    m_uid = RMUUID::UUID().UUIDString();
    setNid(QString());
    if (!m_globalContent)
        m_globalContentId = QStringLiteral("Global Content %1").arg(nid());
    for (const auto &child : m_children)
        child->uidClear();
}
