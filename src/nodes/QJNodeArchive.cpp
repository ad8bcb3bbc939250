/*
 * Gives the three node classes their class chains, registers them and the value codings their
 * archives need in the shared registry, and turns a node into keyed-archive data and back. Writing
 * and reading the node's own keys is left to QJNodeArchiveCoder. copyWithZone makes a copy by
 * archiving the node and reading it back, then clears the identities of the whole copied subtree.
 */
#include "nodes/QJNode.h"

#include "foundation/QJAcceptedClasses.h"
#include "foundation/QJArchiveClassRegistry.h"
#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "foundation/QJLog.h"
#include "host/QJColorCoding.h"
#include "host/RMUUID.h"
#include "host/QJStyledTextCoding.h"
#include "host/RWLinkCoding.h"
#include "nodes/QJNodeArchiveCoder.h"
#include "nodes/QJNodeContainer.h"
#include "nodes/QJTopNode.h"

#include <algorithm>

namespace {

const QString nsObject = QStringLiteral("NSObject");

// The chain starts with the most-derived class and always ends in NSObject; {"QJNodeContainer",
// "QJNode"} gives QJNodeContainer, QJNode, NSObject.
QStringList chainOf(std::initializer_list<const char *> names)
{
    QStringList chain;
    for (const char *name : names)
        chain.append(QString::fromLatin1(name));
    chain.append(nsObject);
    return chain;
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
    // A node that was never read from an archive has an empty archived chain and is no substitute;
    // one archived as QJTopNode but made as a QJNode is one.
    return !archived.isEmpty() && archived.first() != classChain().first();
}

void QJNode::registerArchiveClasses(QJArchiveClassRegistry &registry)
{
    // Each value coding is added only when its class is absent, so a second call, or a coding
    // another module registered first, is not registered again.
    if (!registry.isRegistered(QStringLiteral("NSColor")))
        QJColorCoding::registerCoding(registry);
    if (!registry.isRegistered(QStringLiteral("RWLink")))
        RWLinkCoding::registerCoding(registry);
    if (!registry.isRegistered(QStringLiteral("NSAttributedString")))
        QJStyledTextCoding::registerCoding(registry);
    // One check covers all three node classes because they are registered together below.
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
    // QJNode only, with substitution allowed; readChildren adds NSArray on top of this set for the
    // child list.
    return QJAcceptedClasses{QStringLiteral("QJNode")}.allowSubstitution();
}

void QJNode::encodeWithCoder(QJKeyedArchiver &coder) const
{
    QJNodeArchiveCoder::encode(*this, coder);
}

bool QJNode::initWithCoder(QJKeyedUnarchiver &coder)
{
    QJNodeArchiveCoder::decode(*this, coder);
    // Always answers true: faults found while reading go to the coder's reportProblem instead.
    return true;
}

QByteArray QJNode::archivedDataWithNode(const std::shared_ptr<const QJNode> &node, const QString &key)
{
    QJKeyedArchiver coder;
    // The archiver takes a non-const object, hence the const cast; encodeWithCoder itself is
    // const.
    coder.encodeObject(std::const_pointer_cast<QJArchivedObject>(std::static_pointer_cast<const QJArchivedObject>(node)),
                       key);
    return coder.finishEncoding();
}

std::shared_ptr<QJNode> QJNode::nodeWithArchivedData(const QByteArray &data, bool *lossy, const QStringList &keys)
{
    QJKeyedUnarchiver coder(data);
    std::shared_ptr<QJNode> node;
    if (coder.isValid()) {
        // The first key in the list's order that the archive holds wins: with {"root", "node"},
        // "node" is read only when "root" is absent.
        const auto key = std::find_if(keys.cbegin(), keys.cend(),
                                      [&](const QString &name) { return coder.containsValueForKey(name); });
        if (key != keys.cend())
            node = coder.decodeObjectOfClass<QJNode>(*key, nodeClasses());
    }
    // A null result always counts as lossy, so a caller checking only the flag still sees a failed
    // read.
    if (lossy)
        *lossy = coder.isLossy() || !node;
    if (!node)
        QJLog::log("nodeWithArchivedData", QStringLiteral("the data holds no node"));
    return node;
}

std::shared_ptr<QJNode> QJNode::copyWithZone() const
{
    // A full archive round trip, so the copy gets its own children rather than sharing the
    // original's.
    const auto copy = nodeWithArchivedData(archivedDataWithNode(shared_from_this()));
    if (copy)
        copy->uidClear();
    return copy;
}

void QJNode::uidClear()
{
    dropUid();
    setNid(QString());
    // Nodes not linked to global content get a content id built from nid() after the reset; linked
    // ones keep their id and so their link.
    if (!m_globalContent)
        storeGlobalContentId(QStringLiteral("Global Content %1").arg(nid()));
    for (const auto &child : m_children)
        child->uidClear();
}
