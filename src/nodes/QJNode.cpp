/*
 * Implements the node's own share of the tree: identity, page context, block information, caches
 * and built-in definitions. Node numbers come from one process-wide index set behind its own
 * mutex; the constructor draws the lowest free number for both the nid and the global content id,
 * setNid and cacheNid reserve numbers read from storage, and the set has no removal. Page queries
 * go through the weak plugin link and fall back to fixed answers on a detached node.
 */
#include "nodes/QJNode.h"

#include "foundation/QJLog.h"
#include "foundation/QJPropertyList.h"
#include "host/RMUUID.h"
#include "kit/QJFrameworkResources.h"
#include "kit/QJPreviewEditor.h"
#include "kit/QJPropertyDefinitionTable.h"
#include "kit/QJSlice.h"
#include "nodes/QJGlobalChangeRelay.h"
#include "nodes/QJIndexSet.h"
#include "nodes/QJPagePlugin.h"
#include "nodes/QJTopNode.h"

#include <QHash>
#include <QStringBuilder>

#include <algorithm>
#include <mutex>

namespace {

// The node number allocator is process-wide. Nodes are built on the caller's
// thread (pages are read in the background), so it takes its own lock; no other
// lock is taken while it is held.
std::mutex &nidLock()
{
    static std::mutex lock;
    return lock;
}

QJIndexSet &nidSet()
{
    // Starts empty, so the first node made in the process gets number 0.
    static QJIndexSet set;
    return set;
}

// The numbers the system writes: 1 to 10 ASCII digits within the range of "%u".
// Stored numbers come from archives, the clipboard and drags, and end up in
// element ids, so nothing else is taken.
std::optional<quint64> storedNumber(const QString &text)
{
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + quint64(c.unicode() - '0');
    }
    // Ten digits stay below 10^10, so the 64-bit sum cannot overflow before this test;
    // "4294967296" is refused here, while "007" passes as 7.
    if (value > 4294967295ull)
        return std::nullopt;
    return value;
}

constexpr QLatin1String globalContentPrefix()
{
    return QLatin1String("Global Content ");
}

QString yesNo(bool flag)
{
    return flag ? QStringLiteral("YES") : QStringLiteral("NO");
}

QString orNull(const QString &text)
{
    // Tells a null slice uid, printed as (null), from an empty one, printed as nothing.
    return text.isNull() ? QStringLiteral("(null)") : text;
}

// A block-type text that counts only when present and not empty.
QString nonEmpty(const QString &text)
{
    return text.isEmpty() ? QString() : text;
}

} // namespace

QColor QJNode::opaqueBlack()
{
    return QColor::fromRgbF(0, 0, 0, 1);
}

QJNode::QJNode(Key)
{
    // Every node of a page is given a number and the content id made of it;
    // the id is kept as the number, and the text made when asked.
    const quint64 number = uniqueNumber();
    // Both come from one draw: a node numbered 7 has nid "7" and global content id "Global Content
    // 7".
    m_nid = QString::number(number);
    m_globalContentNumber = number;
}

void QJNode::init()
{
    // Cannot run in the constructor: only after make<T>() has shared the node does it have a weak
    // self the relay can hold.
    QJGlobalChangeRelay::join(*this, m_globalChanges);
}

QJNode::~QJNode()
{
    if (m_rare) {
        if (m_rare->observers)
            m_rare->observers->nodeWillGo();
        m_rare->displayTimer.cancel();
    }
    m_refreshTimer.cancel();
    QJGlobalChangeRelay::leave(m_globalChanges);
    // Children still held elsewhere are left with an empty parent link.
    for (const auto &child : std::as_const(m_children)) {
        if (child)
            child->m_parent.reset();
    }
}

// Identity -------------------------------------------------------------------

QString QJNode::nid() const
{
    // When the field is empty, as setNid("") leaves it, the next read draws and keeps a fresh
    // reserved number.
    if (m_nid.isEmpty())
        m_nid = uniqueNid();
    return m_nid;
}

void QJNode::setNid(const QString &nid)
{
    if (nid == m_nid)
        return;
    // The old number stays reserved: the set has no removal.
    if (nid.isEmpty()) {
        m_nid = QString();
        return;
    }
    if (!storedNumber(nid)) {
        QJLog::log("setNid", QStringLiteral("refused node number '%1'").arg(nid));
        return;
    }
    m_nid = nid;
    // Reserves the number so uniqueNumber never hands it to another node; "007" reserves 7 while
    // the nid keeps its zeros.
    cacheNid(nid);
}

QJIndexSet QJNode::nidCache()
{
    std::lock_guard guard(nidLock());
    // A copy taken under the lock, so the caller reads it without holding the lock.
    return nidSet();
}

void QJNode::cacheNid(const QString &nid)
{
    const auto number = storedNumber(nid);
    if (!number)
        return;
    std::lock_guard guard(nidLock());
    nidSet().addIndex(*number);
}

QString QJNode::uniqueNid()
{
    return QString::number(uniqueNumber());
}

quint64 QJNode::uniqueNumber()
{
    std::lock_guard guard(nidLock());
    // With 0, 1 and 3 taken, answers 2 and reserves it; consolidation joins 0..3, so the next draw
    // gives 4.
    const auto number = nidSet().nextFreeIndex();
    // Every 64-bit number taken cannot happen in one process; keep 0 as the
    // answer rather than wrap.
    return number.value_or(0);
}

QString QJNode::uid() const
{
    // A uid given through storeUid, even an empty one, counts as drawn and is never replaced by a
    // random one.
    if (!m_uidDrawn) {
        m_uid = RMUUID::UUID().UUIDString();
        m_uidDrawn = true;
    }
    return m_uid;
}

void QJNode::setUid(const QString &uid)
{
    storeUid(uid);
    didChangeValueForKey("uid");
}

QString QJNode::globalContentId() const
{
    // A stored text form, one the number cannot reproduce, wins over the number.
    if (m_rare && m_rare->globalContentId)
        return *m_rare->globalContentId;
    return globalContentPrefix() % QString::number(m_globalContentNumber);
}

void QJNode::setGlobalContentId(const QString &id)
{
    storeGlobalContentId(id);
    didChangeValueForKey("globalContentId");
}

void QJNode::storeGlobalContentId(const QString &id)
{
    // The number as QString::number writes it, so that the text made from it
    // is the one given.
    const QStringView digits = QStringView(id).mid(globalContentPrefix().size());
    // E.g. "Global Content 42" keeps 42 and drops any stored text; "Global Content 042", "Global
    // Content " or one with 21 digits (toULongLong then clears numbered) is kept verbatim in the
    // rare state, so the id reads back exactly as given.
    bool numbered = id.startsWith(globalContentPrefix()) && !digits.isEmpty()
                    && (digits.size() == 1 || digits.front() != QLatin1Char('0'))
                    && std::all_of(digits.begin(), digits.end(),
                                   [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    const quint64 number = numbered ? digits.toULongLong(&numbered) : 0;
    if (numbered) {
        m_globalContentNumber = number;
        if (m_rare)
            m_rare->globalContentId.reset();
    } else {
        rare().globalContentId = id;
    }
}

QString QJNode::description() const
{
    // An element answers its one line; another node a short form without children. Either may draw
    // a number when the nid is empty.
    if (elementName())
        return descriptionWithPrefix(QString());
    return QStringLiteral("Node(%1):'%2'").arg(nid(), orNull(m_sliceUid));
}

QString QJNode::descriptionWithPrefix(const QString &prefix) const
{
    if (const char *name = elementName())
        return QStringLiteral("%1%2(%3)\n").arg(prefix, QLatin1String(name), nid());
    // A non-element node adds one line per descendant with one more "-" per level: a grandchild's
    // line starts with "--" after the prefix.
    QString text = QStringLiteral("%1%2(%3) children:%4 selectable:%5\n")
                       .arg(prefix, orNull(m_sliceUid), nid())
                       .arg(m_children.size())
                       .arg(yesNo(isSelectable()));
    for (const auto &child : m_children)
        text += child->descriptionWithPrefix(prefix + QLatin1Char('-'));
    return text;
}

void QJNode::setFlowingBox()
{
    setWidth(100);
    setBackgroundMode(0);
    setBorderWidth(0);
    setPaddingWidth(0);
    setMarginWidth(0);
}

// Page context ------------------------------------------------------------------

void QJNode::setPlugin(const std::shared_ptr<QJPagePlugin> &plugin)
{
    // Image rebasing and globals run only when the page changes; the walk into the children runs
    // every time, so a child whose page differs is set even when this node's is unchanged.
    if (plugin != m_plugin.lock()) {
        m_plugin = plugin;
        rebaseCustomImages();
        rebaseBackgroundImage();
        if (plugin && plugin->hasDocument())
            setupGlobals();
    }
    for (const auto &child : _children())
        child->setPlugin(plugin);
}

std::shared_ptr<QJPreviewEditor> QJNode::nodeController() const
{
    const auto page = plugin();
    return page ? page->nodeController() : nullptr;
}

std::shared_ptr<QJNode> QJNode::editorRoot() const
{
    const auto editor = nodeController();
    return editor ? std::static_pointer_cast<QJNode>(editor->root()) : nullptr;
}

std::shared_ptr<QJCairnsImageSaving> QJNode::sandwichController() const
{
    // A node with a parent defers upwards, so the topmost ancestor answers.
    if (const auto parent = _parent())
        return parent->sandwichController();
    const auto root = editorRoot();
    // A parentless node other than the editor's root asks that root; the root itself, through this
    // base method, answers none and logs.
    const auto store = root && root.get() != this ? root->sandwichController() : nullptr;
    if (!store)
        QJLog::log("sandwichController", QStringLiteral("no sandwich controller and no plugin"));
    return store;
}

QString QJNode::pageID() const
{
    const auto page = plugin();
    return page ? page->pageID() : QStringLiteral("cairns");
}

QVariant QJNode::exportMode() const
{
    const auto page = plugin();
    if (!page)
        return QVariant();
    const auto params = page->exportParams();
    // No page, no export parameters or no "mode" entry all give an invalid value.
    return params ? params->value(QStringLiteral("mode")) : QVariant();
}

bool QJNode::isPreviewMode() const
{
    const QVariant mode = exportMode();
    // Only a string "preview" counts; any other type or a missing mode means publish mode, also on
    // a detached node.
    return mode.metaType() == QMetaType::fromType<QString>() && mode.toString() == QLatin1String("preview");
}

// Requirements and block information ---------------------------------------------

bool QJNode::requiresPhp() const
{
    if (m_slice && m_slice->requiresPhp())
        return true;
    // The recursion goes through the virtual method, so each subclass override is honoured at
    // every level of the subtree.
    return std::any_of(m_children.begin(), m_children.end(), [](const auto &child) { return child->requiresPhp(); });
}

bool QJNode::requiresPhpSession() const
{
    if (m_slice && m_slice->requiresPhpSession())
        return true;
    return std::any_of(m_children.begin(), m_children.end(),
                       [](const auto &child) { return child->requiresPhpSession(); });
}

bool QJNode::requiresPhpBuffer() const
{
    if (m_slice && m_slice->requiresPhpBuffer())
        return true;
    return std::any_of(m_children.begin(), m_children.end(),
                       [](const auto &child) { return child->requiresPhpBuffer(); });
}

bool QJNode::needsCloud() const
{
    // isClouded is virtual, so an element's own cloud state counts before the children's subtrees.
    if (isClouded())
        return true;
    return std::any_of(m_children.begin(), m_children.end(), [](const auto &child) { return child->needsCloud(); });
}

QString QJNode::nodeTitle() const
{
    return m_slice ? m_slice->title() : QStringLiteral("Cairn");
}

QString QJNode::nodeVersion() const
{
    const QString version = m_slice ? m_slice->version() : QString();
    // A version "1.2" answers "v1.2"; no block type or an empty version answers null.
    return version.isEmpty() ? QString() : QStringLiteral("v%1").arg(version);
}

QString QJNode::nodeHelp() const
{
    return m_slice ? nonEmpty(m_slice->helpURL()) : QString();
}

QString QJNode::nodeInfo() const
{
    return m_slice ? nonEmpty(m_slice->infoURL()) : QString();
}

QString QJNode::nodeFeedURL() const
{
    return m_slice ? nonEmpty(m_slice->feedURL()) : QString();
}

// Editing and element defaults ----------------------------------------------------

void QJNode::setEditing(bool editing)
{
    // The base class is never editable, so only editable subclasses change state; setting the held
    // state again schedules nothing.
    if (!isEditable() || editing == m_editing)
        return;
    m_editing = editing;
    setNeedsRefresh();
}

float QJNode::heightWithWidth(float) const
{
    return 100.0f;
}

bool QJNode::isSelectable() const
{
    // A node the template marks immutable, or one inside a locked node, cannot be selected;
    // isDeleteable follows this answer.
    return m_templateMutable && !isInsideLockedNode();
}

// Caches and refresh --------------------------------------------------------------

void QJNode::flushInnerCache()
{
    // Walks up through the parents, clearing each inner cache that exists; nodes without rare
    // state have none to clear.
    for (QJNode *node = this; node;) {
        if (node->m_rare)
            node->m_rare->innerCache = QString();
        const auto parent = node->_parent();
        node = parent.get();
    }
}

void QJNode::clearCachedSlices()
{
    // The same walk up for the cached block-type lists, holding each node shared while it is
    // cleared.
    for (auto node = shared_from_this(); node; node = node->_parent())
        node->clearCachedSlicesNoPropogate();
}

void QJNode::setNeedsRefresh()
{
    // Coalesces: while a refresh is pending, further calls add nothing, so a burst of changes
    // gives one refresh after the 0.05 delay.
    if (m_refreshTimer.isPending())
        return;
    // Weak, so a node gone before the timer fires is neither kept alive nor refreshed.
    std::weak_ptr<QJNode> weakSelf = weak_from_this();
    m_refreshTimer.schedule(0.05, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->refresh();
    });
}

// Built-in property definitions ---------------------------------------------------

QString QJNode::defaultControlsFile()
{
    return QStringLiteral("defaultControls");
}

QVariantMap QJNode::defaultControls() const
{
    return classDefaultControls<QJNode>();
}

QVariantMap QJNode::defaultControlsNamed(const QString &resourceName)
{
    // Kept once found; a missing resource is looked for again on the next call.
    // Definitions are read on any thread: the lock is taken alone, never while
    // a file is read.
    static std::mutex lock;
    static QHash<QString, QVariantMap> found;
    {
        std::lock_guard guard(lock);
        const auto it = found.constFind(resourceName);
        if (it != found.constEnd())
            return *it;
    }
    const QString path = QJFrameworkResources::pathForResource(resourceName, QStringLiteral("plist"));
    // Failures are logged and answer an empty map without caching.
    if (path.isNull()) {
        QJLog::log("defaultControls", QStringLiteral("no built-in definitions named %1").arg(resourceName));
        return QVariantMap();
    }
    QString error;
    const QVariant dictionary = QJPropertyList::readFile(path, &error);
    // A read error or a top level other than a dictionary counts as malformed; the reader's error
    // text goes into the log.
    if (dictionary.metaType() != QMetaType::fromType<QVariantMap>()) {
        QJLog::log("defaultControls", QStringLiteral("malformed built-in definitions %1: %2").arg(path, error));
        return QVariantMap();
    }
    // Two threads missing at once may both read the file; the later insert wins.
    std::lock_guard guard(lock);
    found.insert(resourceName, dictionary.toMap());
    return dictionary.toMap();
}

QVariantMap QJNode::customItemForKey(const QString &key) const
{
    // Every value token of a template asks: the type's table answers without
    // reading each definition's id again. An empty id would also match a
    // definition without one there, so it takes the walk.
    if (!key.isEmpty()) {
        // A key with no row in the table answers an empty map.
        const auto table = QJPropertyDefinitionTable::of(m_customItems);
        const QJPropertyDefinitionTable::Row *row = table->rowFor(key);
        return row ? row->definition.dictionary() : QVariantMap();
    }
    for (const QVariant &entry : m_customItems) {
        // Entries that are not maps, or whose id is not a string, never match.
        if (entry.metaType() != QMetaType::fromType<QVariantMap>())
            continue;
        const QVariantMap definition = entry.toMap();
        const QVariant identifier = definition.value(QStringLiteral("id"));
        if (identifier.metaType() == QMetaType::fromType<QString>() && identifier.toString() == key)
            return definition;
    }
    return QVariantMap();
}

QVariant QJNode::customItem(const QString &identifier, const QString &key) const
{
    // No such definition, or no such key in it, gives an invalid QVariant.
    return customItemForKey(identifier).value(key);
}
