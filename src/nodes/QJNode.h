#pragma once

#include "foundation/QJArchivedObject.h"
#include "foundation/QJNotificationCenter.h"
#include "foundation/QJScheduler.h"
#include "host/RWLink.h"
#include "nodes/QJBoxSides.h"
#include "nodes/QJGlobalChangeRelay.h"
#include "nodes/QJNodeFields.h"
#include "nodes/QJNodeImageCache.h"
#include "nodes/QJNodeInstantiator.h"
#include "nodes/QJNodeObservers.h"
#include "nodes/QJNodeOutputRenderer.h"
#include "nodes/QJNodePreviewRenderer.h"
#include "nodes/QJNodeRareState.h"
#include "nodes/QJNodeTreeEditor.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QJCairnsImageSaving;
class QJGlobalController;
class QJAcceptedClasses;
class QJArchiveClassRegistry;
class QJIndexSet;
class QJNodeFieldTable;
struct QJNodeField;
class QJPagePlugin;
class QJPreviewEditor;
class QJSlice;

// One node of a page tree: a block instance, and the base of the page root,
// containers and content elements. A node owns its children; its parent and
// its page (plugin) are weak links. Nodes are made by make<T>(), which runs the
// constructor and then the virtual init() step.
//
// The class holds the node's state and names its operations; the algorithms
// live in the classes and files each section below names:
//   QJNode.cpp             construction, identity, page context, block
//                          information, capabilities, caches, built-in definitions
//   QJNodeTreeEditor       navigation, tree edits, counts
//   QJNodeKeyPath.cpp      values by key path, the field table and the box list
//                          (from QJNodeFields.h); QJNodeKeyPathEffects their
//                          live effects
//   QJNodeGlobals.cpp      links to the global property store
//   QJNodeImages.cpp       image references for the document store
//   QJNodeImageCache       pictures of properties: keys, bitmaps, output files
//   QJNodeArchive.cpp      archive classes and copies; QJNodeArchiveCoder the keys
//   QJNodePaths.cpp        export and publish paths
//   QJNodeBuilding.cpp     building from block types and template trees;
//                          QJNodePlistForm the block property-list form
//   QJNodeInstantiator     template instantiation
//   QJNodeTemplate.cpp     the template language passes and value formatting
//   QJNodeOutputRenderer   the published markup, CSS, scripts, needs and assets
//   QJNodePreviewRenderer  the editing preview and its live updates
class QJNode : public QJArchivedObject, public std::enable_shared_from_this<QJNode>
{
protected:
    // Only make<T>() builds nodes, so that init() always runs on a shared node.
    struct Key
    {
        explicit Key() = default;
    };

public:
    using NodeList = QList<std::shared_ptr<QJNode>>;
    using SliceList = QList<std::shared_ptr<QJSlice>>;

    template <class T = QJNode>
    static std::shared_ptr<T> make()
    {
        auto node = std::make_shared<T>(Key{});
        // Called through the base so that a subclass may keep its override protected.
        static_cast<QJNode &>(*node).init();
        return node;
    }

    explicit QJNode(Key);
    virtual ~QJNode();
    QJNode(const QJNode &) = delete;
    QJNode &operator=(const QJNode &) = delete;

    // Plain fields: getters and setters that do nothing else but tell the
    // node's watchers (QJNodeFields.h). A rare field's initial value written to
    // a node without rare state makes none.
#define QJ_NODE_DECLARE_ACCESSORS_Inline(Type, name, Getter, Setter, Initial) \
    Type Getter() const { return m_##name; } \
    void Setter(const Type &value) \
    { \
        m_##name = value; \
        didChangeValueForKey(#name); \
    }
#define QJ_NODE_DECLARE_ACCESSORS_Rare(Type, name, Getter, Setter, Initial) \
    Type Getter() const { return m_rare ? m_rare->name : Type(Initial); } \
    void Setter(const Type &value) \
    { \
        if (m_rare || !QJNodeRareState::isInitial(value, Type(Initial))) \
            rare().name = value; \
        didChangeValueForKey(#name); \
    }
#define QJ_NODE_DECLARE_ACCESSORS_Own(Type, name, Getter, Setter, Initial)
#define QJ_NODE_DECLARE_ACCESSORS(Type, name, Getter, Setter, Kind, Flags, Initial, Store) \
    QJ_NODE_DECLARE_ACCESSORS_##Store(Type, name, Getter, Setter, Initial)
    QJ_NODE_FIELDS(QJ_NODE_DECLARE_ACCESSORS)
#undef QJ_NODE_DECLARE_ACCESSORS
#undef QJ_NODE_DECLARE_ACCESSORS_Own
#undef QJ_NODE_DECLARE_ACCESSORS_Rare
#undef QJ_NODE_DECLARE_ACCESSORS_Inline

    // The block's unique id. A node's own is drawn when first read: a page
    // being published never reads it.
    QString uid() const;
    void setUid(const QString &uid);
    // The id of the node's content in the global store; "Global Content <n>"
    // with the number the node was made with until set otherwise.
    QString globalContentId() const;
    void setGlobalContentId(const QString &id);

    // The parts of the box settings as plain fields (QJNodeFields.h).
#define QJ_NODE_DECLARE_BOX_ACCESSORS(member, part, Type, Getter, Setter) \
    Type Getter() const { return m_##member.part; } \
    void Setter(const Type &value) \
    { \
        m_##member.part = value; \
        didChangeValueForKey(#Getter); \
    }
    QJ_NODE_BOX_FIELDS(QJ_NODE_DECLARE_BOX_ACCESSORS)
#undef QJ_NODE_DECLARE_BOX_ACCESSORS

    // One box setting (the node's field holding it) with its names, and the
    // colour field drawn with it.
    struct Box
    {
        QJBoxSides QJNode::*field;
        QJBoxSides::Spelling spelling;
        const char *colour = nullptr;             // "borderColor"; none when the box has none
        const QJNodeField *colourField = nullptr; // its entry in the field table
    };
    // The four boxes in their written order: border, corner radius, margin, padding.
    static const QList<Box> &boxes();

    // Identity. nid() draws a fresh number when the field is empty. setNid takes
    // 1 to 10 ASCII digits up to 4294967295 and reserves the number, or "" to
    // clear; anything else is refused with a log line.
    QString nid() const;
    void setNid(const QString &nid);
    static QJIndexSet nidCache();
    static void cacheNid(const QString &nid);
    static QString uniqueNid();

    virtual QString description() const;
    virtual QString descriptionWithPrefix(const QString &prefix) const;
    // A built-in element's kind as its description names it ("Text",
    // "Image", ...); none for a block or a container. An element describes
    // itself in one line, the same with or without a prefix.
    virtual const char *elementName() const { return nullptr; }

    // Hand-written fields.
    // A copy to walk: iterating it never detaches it, and the tree may change
    // under the walk (a child removed or moved by the work done on another).
    const NodeList _children() const { return m_children; }
    void set_children(const NodeList &children) { m_children = children; }
    std::shared_ptr<QJNode> _parent() const { return m_parent.lock(); }
    void set_parent(const std::shared_ptr<QJNode> &parent) { m_parent = parent; }
    std::shared_ptr<QJSlice> slice() const { return m_slice; }
    void setSlice(const std::shared_ptr<QJSlice> &slice) { m_slice = slice; }
    std::optional<SliceList> cachedSlices() const { return m_rare ? m_rare->cachedSlices : std::nullopt; }
    void setCachedSlices(const std::optional<SliceList> &slices)
    {
        if (m_rare || slices)
            rare().cachedSlices = slices;
    }
    void setClouded(bool clouded)
    {
        m_clouded = clouded;
        didChangeValueForKey("clouded");
    }

    // Page context; every query has an answer on a detached node.
    std::shared_ptr<QJPagePlugin> plugin() const { return m_plugin.lock(); }
    virtual void setPlugin(const std::shared_ptr<QJPagePlugin> &plugin);
    std::shared_ptr<QJPreviewEditor> nodeController() const;
    virtual std::shared_ptr<QJCairnsImageSaving> sandwichController() const;
    QString pageID() const;
    QVariant exportMode() const;
    bool isPreviewMode() const;
    bool isPublishMode() const { return !isPreviewMode(); }

    // Tree navigation (QJNodeTreeEditor).
    std::shared_ptr<QJNode> firstChild() const { return QJNodeTreeEditor::firstChild(*this); }
    std::shared_ptr<QJNode> lastChild() const { return QJNodeTreeEditor::lastChild(*this); }
    std::shared_ptr<QJNode> prevSibling() const { return QJNodeTreeEditor::prevSibling(*this); }
    std::shared_ptr<QJNode> nextSibling() const { return QJNodeTreeEditor::nextSibling(*this); }
    std::shared_ptr<QJNode> childWithUid(const QString &uid) { return QJNodeTreeEditor::childWithUid(*this, uid); }
    bool isAncestorOf(const std::shared_ptr<const QJNode> &node) const
    {
        return QJNodeTreeEditor::isAncestorOf(*this, node);
    }
    bool canMoveInsideOf(const std::shared_ptr<const QJNode> &node) const { return !isAncestorOf(node); }
    bool isInsideLockedNode() const { return QJNodeTreeEditor::isInsideLockedNode(*this); }

    // Tree edits. None detaches `node` from an earlier parent: callers call
    // removeFromParent first. An anchor that is not a child changes nothing.
    void insertNodeBefore(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &anchor)
    {
        QJNodeTreeEditor::insertNodeBefore(*this, node, anchor);
    }
    void insertNodeAfter(const std::shared_ptr<QJNode> &node, const std::shared_ptr<QJNode> &anchor)
    {
        QJNodeTreeEditor::insertNodeAfter(*this, node, anchor);
    }
    void addNode(const std::shared_ptr<QJNode> &node) { QJNodeTreeEditor::addNode(*this, node); }
    void replaceChildNode(const std::shared_ptr<QJNode> &oldNode, const std::shared_ptr<QJNode> &newNode)
    {
        QJNodeTreeEditor::replaceChildNode(*this, oldNode, newNode);
    }
    void removeFromParent() { QJNodeTreeEditor::removeFromParent(*this); }
    static void removeNode(const std::shared_ptr<QJNode> &node) { QJNodeTreeEditor::removeNode(node); }
    static void removeNodes(const NodeList &nodes) { QJNodeTreeEditor::removeNodes(nodes); }
    std::shared_ptr<QJNode> freeContainerWithIndex(int index) const
    {
        return QJNodeTreeEditor::freeContainerWithIndex(*this, index);
    }
    void placeNode(const std::shared_ptr<QJNode> &node, int index) { QJNodeTreeEditor::placeNode(*this, node, index); }

    // Counts over the subtree.
    int nodeCount() const { return QJNodeTreeEditor::nodeCount(*this); }
    int imageNodeCount() const { return QJNodeTreeEditor::imageNodeCount(*this); }
    int textNodeCount() const { return QJNodeTreeEditor::textNodeCount(*this); }
    int htmlNodeCount() const { return QJNodeTreeEditor::htmlNodeCount(*this); }

    // Subtree requirements.
    virtual bool requiresPhp() const;
    virtual bool requiresPhpSession() const;
    virtual bool requiresPhpBuffer() const;
    bool needsCloud() const;

    // Block information.
    QString nodeTitle() const;
    QString nodeVersion() const;
    QString nodeHelp() const;
    QString nodeInfo() const;
    QString nodeFeedURL() const;

    // Editing in place.
    virtual bool editing() const { return m_editing; }
    virtual void setEditing(bool editing);

    // Element operations; the base does nothing or answers a fixed value.
    virtual void clear() {}
    virtual void cloudRefresh() {}
    virtual void cloudGoto() {}
    virtual float heightWithWidth(float width) const;
    virtual float imageScale() const { return 100.0f; }
    virtual void setImageScale(float) {}
    virtual QString cloudTitle() const { return QString(); }

    // Capabilities.
    virtual bool isSelectable() const;
    virtual bool isDeleteable() const { return isSelectable(); }
    virtual bool isPickable() const { return false; }
    virtual bool isClearable() const { return false; }
    virtual bool isFull() const { return true; }
    virtual bool isEditable() const { return false; }
    bool isLockable() const { return !isEditable(); }
    bool isHidable() const { return !isEditable(); }
    bool isSavable() const { return !isEditable(); }
    virtual bool isReplaceable() const { return false; }
    virtual bool isLinkable() const { return false; }
    virtual bool isCloudable() const { return false; }
    virtual bool isStyleable() const { return false; }
    virtual bool isClouded() const { return m_clouded; }

    // Caches and the coalesced preview refresh.
    void flushInnerCache();
    void clearCachedSlices();
    void clearCachedSlicesNoPropogate()
    {
        if (m_rare)
            m_rare->cachedSlices.reset();
    }
    void setNeedsRefresh();

    // Built-in property definitions: the resource name of the class and its
    // dictionary (definitions under "properties"), read once and kept; a missing
    // resource answers an empty dictionary and is read again next time.
    static QString defaultControlsFile();
    template <class T>
    static QVariantMap classDefaultControls()
    {
        return defaultControlsNamed(T::defaultControlsFile());
    }
    virtual QVariantMap defaultControls() const;
    static QVariantMap defaultControlsNamed(const QString &resourceName);

    // The block's property definitions.
    QVariantMap customItemForKey(const QString &key) const;
    QVariant customItem(const QString &identifier, const QString &key) const;

    // Watching values: the callback hears each change at the key path (or at
    // one containing it) with the new value, while the token and the node last.
    // Every change of a value reachable by key path is announced: key-path
    // edits, the setters, global values, undo and drops alike.
    QJNodeObservers::Token observeValueForKeyPath(const QString &keyPath, QJNodeObservers::Callback callback);
    // Announces a change at the key path; one pointer test when no one watches.
    void didChangeValueForKey(const char *keyPath)
    {
        if (m_rare && m_rare->observers)
            m_rare->observers->announce(QString::fromLatin1(keyPath));
    }
    void didChangeValueForKey(const QString &keyPath)
    {
        if (m_rare && m_rare->observers)
            m_rare->observers->announce(keyPath);
    }

    // Values by key path (QJNodeKeyPath.cpp): a field name of the class's table,
    // or "custom.<id>".
    virtual const QJNodeFieldTable &fieldTable() const;
    QVariant valueForKeyPath(const QString &keyPath) const;
    virtual void setValueForKeyPath(const QVariant &value, const QString &keyPath);
    void setValueWithoutRefreshForKeyPath(const QVariant &value, const QString &keyPath);
    virtual void setValueForUndefinedKey(const QVariant &value, const QString &key);

    // Live effects of key-path edits (QJNodeKeyPath.cpp) ------------------------
    // Marks the editor's web view as needing a redraw; nothing without a page
    // or an editor.
    virtual void setNeedsDisplayOnWebview();
    // End of live effects of key-path edits --------------------------------------

    // Global store links (QJNodeGlobals.cpp) -------------------------------------
    // The page's global property store; none on a detached node.
    std::shared_ptr<QJGlobalController> globalController() const;
    // Applies the store's values of the node's gids, then each child's.
    virtual void setupGlobals();
    void setupGlobalProperties();
    void setupGlobalContent();
    // The handlers of the store's notifications; they act only for the node's
    // own store and gid.
    virtual void globalPropertyChanged(const QJNotification &notification);
    virtual void globalContentChanged(const QJNotification &notification);
    // Hands a value to the store when the node's properties are linked.
    virtual void broadcastGlobalPropertyForKeyPath(const QVariant &value, const QString &keyPath);
    // Hands the node's text to the store when its content is linked.
    void broadcastGlobalContent();
    // The global store's properties of a gid; none until the store exists.
    virtual std::optional<QVariantMap> propertiesForGid(const QString &gid) const;
    // End of global store links -------------------------------------------------

    // Images for the document store (QJNodeImages.cpp) -------------------------
    // The stored image names the subtree refers to: the node's own custom URL
    // values and background, then each child's names not listed yet. None when
    // the subtree holds a node read in place of an unknown class, which cannot
    // list its images (so the store prunes nothing).
    virtual std::optional<QStringList> images() const;
    // The names of the URL values in `custom`, in the map's order.
    QStringList customImages() const;
    // Each listed name's stored file URL; names without one are logged and left out.
    QList<QUrl> imagePaths() const;
    QVariantMap imageDictionary() const;
    // Clears the image references whose files the page's store no longer finds;
    // answers how many it cleared.
    virtual int clearBrokenImages();
    int clearBrokenCustomImages();
    // A line of the page's document log, "operation: message" (the message
    // alone without an operation); nothing without a store.
    void logToDocument(const char *operation, const QString &message) const;
    // Re-homing: a URL the store has no file for is copied into the store.
    bool rebaseNeeded(const QUrl &url) const;
    QUrl rebaseURL(const QUrl &url) const;
    // Re-homes the URL values of `custom`, and the background image.
    virtual void rebaseCustomImages();
    virtual void rebaseBackgroundImage();
    // End of images for the document store -------------------------------------

    // Pictures of properties (QJNodeImageCache) ---------------------------------
    QVariant bookmarkOrDictForKey(const QString &key) const { return QJNodeImageCache::bookmarkOrDictForKey(*this, key); }
    QUrl imageURLForKey(const QString &key) const { return QJNodeImageCache::imageURLForKey(*this, key); }
    QUrl inputUrlForKey(const QString &key) const { return QJNodeImageCache::inputUrlForKey(*this, key); }
    std::optional<QVariantMap> dictForKey(const QString &key) const { return QJNodeImageCache::dictForKey(*this, key); }
    QVariant dictProperty(const QString &name, const QString &key) const
    {
        return QJNodeImageCache::dictProperty(*this, name, key);
    }
    QUrl childURL(int index) const { return QJNodeImageCache::childURL(*this, index); }
    std::optional<QJBitmap> cachedBitmapForKey(const QString &key) const
    {
        return QJNodeImageCache::cachedBitmapForKey(*this, key);
    }
    void setCachedBitmap(const QJBitmap &bitmap, const QString &key)
    {
        QJNodeImageCache::setCachedBitmap(*this, bitmap, key);
    }
    void clearCachedBitmapForKey(const QString &key) { QJNodeImageCache::clearCachedBitmapForKey(*this, key); }
    static std::optional<QJBitmap> bitmapForURL(const QUrl &url) { return QJNodeImageCache::bitmapForURL(url); }
    std::optional<QJBitmap> bitmapForDict(const QVariantMap &dict) const
    {
        return QJNodeImageCache::bitmapForDict(*this, dict);
    }
    std::optional<QJBitmap> bitmapForKey(const QString &key) { return QJNodeImageCache::bitmapForKey(*this, key); }
    int imageFormatForKey(const QString &key) const { return QJNodeImageCache::imageFormatForKey(*this, key); }
    int inputFormatForKey(const QString &key) const { return QJNodeImageCache::inputFormatForKey(*this, key); }
    int outputFormatForKey(const QString &key) const { return QJNodeImageCache::outputFormatForKey(*this, key); }
    QString outputExtensionForKey(const QString &key) const
    {
        return QJNodeImageCache::outputExtensionForKey(*this, key);
    }
    QString outputFilenameForKey(const QString &key) const
    {
        return QJNodeImageCache::outputFilenameForKey(*this, key);
    }
    QString imageTempPathForKey(const QString &key) const
    {
        return QJNodeImageCache::imageTempPathForKey(*this, key);
    }
    QString imageLocalPathForKey(const QString &key, const QString &path) const
    {
        return QJNodeImageCache::imageLocalPathForKey(*this, key, path);
    }
    QString writeUntouchedOriginalSource(const QString &source, const QString &destination) const
    {
        return QJNodeImageCache::writeUntouchedOriginalSource(*this, source, destination);
    }
    QString writeUntouchedOriginalForKey(const QString &key) const
    {
        return QJNodeImageCache::writeUntouchedOriginalForKey(*this, key);
    }
    std::optional<QJBitmap> imageDataForKey(const QString &key) { return QJNodeImageCache::imageDataForKey(*this, key); }
    QString writeBitmapToPngForKey(const QString &key) { return QJNodeImageCache::writeBitmapToPngForKey(*this, key); }
    QString writeBitmapToJpgForKey(const QString &key) { return QJNodeImageCache::writeBitmapToJpgForKey(*this, key); }
    QString writeImageFileForKey(const QString &key) { return QJNodeImageCache::writeImageFileForKey(*this, key); }
    QString publishedImageSrcForKey(const QString &key, const QString &path)
    {
        return QJNodeImageCache::publishedImageSrcForKey(*this, key, path);
    }
    static std::optional<QJStyledText> attributedStringWithFileWrapper(const std::optional<QJFileWrapper> &wrapper)
    {
        return QJNodeImageCache::attributedStringWithFileWrapper(wrapper);
    }
    // End of pictures of properties ----------------------------------------------

    // Node archive and copy (QJNodeArchive.cpp; the keys: QJNodeArchiveCoder) ---
    // The base keys, written in their fixed order and read with the older
    // archives' defaults. Subclasses that add keys call these first.
    QStringList classChain() const override;
    void encodeWithCoder(QJKeyedArchiver &coder) const override;
    bool initWithCoder(QJKeyedUnarchiver &coder) override;
    // A deep copy of the subtree through a keyed archive, with fresh identities.
    std::shared_ptr<QJNode> copyWithZone() const;
    // A new uid and node number for the node and its subtree; the content gid
    // follows the number unless the content is global.
    void uidClear();
    // Registers QJNode, QJNodeContainer and QJTopNode with the archive.
    static void registerArchiveClasses(QJArchiveClassRegistry &registry);
    // What a decode accepts as a node: any registered node class, an unknown
    // class read as its nearest known node class.
    static QJAcceptedClasses nodeClasses();
    // The node archived under the first of keys the archive holds: "node" for
    // copies and clipboard data, the root object ("root") for saved user
    // blocks. None, logged, when the bytes hold no node. *lossy tells whether
    // anything was dropped on the way.
    static std::shared_ptr<QJNode> nodeWithArchivedData(const QByteArray &data, bool *lossy = nullptr,
                                                        const QStringList &keys = {QStringLiteral("node")});
    static QByteArray archivedDataWithNode(const std::shared_ptr<const QJNode> &node,
                                           const QString &key = QStringLiteral("node"));
    // True when the node was read in place of a class this build does not know.
    bool isSubstitute() const;
    // End of node archive and copy ----------------------------------------------

    // Export and publish paths (QJNodePaths.cpp) --------------------------------
    // Each asks the node's page; a node without a page answers fixed fallbacks.
    QString tempFilesDirectory() const;
    QString filesFolderName() const;
    QString pagePath() const;
    QString assetsFolderName() const;
    QString relativeCommonFilesFolderName() const;
    QString relativeDocRoot() const;
    QString commonFilesFolderName() const;
    QString cssFileName() const;
    QString phpFileName() const;
    QString javascriptFileName() const;
    // The files folder joined with the file name as path components.
    QString cssPath() const;
    QString phpPath() const;
    QString javascriptPath() const;
    // assetsFolderName read as a strict URL and written back out; null when it
    // is no URL.
    QString assetPath() const;
    // The id of the node's inner element in the preview and the published page:
    // "cairns_in_<nid>_<page id>" (QJNodeTokens.cpp).
    QString innerElementId() const;
    // End of export and publish paths ------------------------------------------

    // Building from block types (QJNodeBuilding.cpp) and the block property-list
    // form (QJNodePlistForm) -------------------------------------------------------
    // A new node for a library id: the six element ids give their element class
    // (plain constructor), any other id the block type of that uid in the block
    // library; none, logged, when the library has no such block.
    static std::shared_ptr<QJNode> nodeWithSliceUid(const QString &uid);
    // A new QJNode (always the base class) set up by initWithSlice.
    static std::shared_ptr<QJNode> nodeWithSlice(const std::shared_ptr<QJSlice> &slice);
    // Sets the node up from its block type and answers the node to use: itself,
    // the root decoded from a saved user block, or none.
    virtual std::shared_ptr<QJNode> initWithSlice(const std::shared_ptr<QJSlice> &slice);
    // Builds a template's saved tree under the node; bad items are skipped.
    void addTemplateCairns(const QVariant &list, const std::shared_ptr<QJSlice> &slice);
    std::shared_ptr<QJNode> addTemplateCairn(const QVariant &dictionary, const std::shared_ptr<QJSlice> &slice);
    // Applies property-list keys (fromPlist) or key paths, with live effects.
    void configureWithDictionary(const QVariantMap &dictionary, bool fromPlist);
    // Sets fields by name without live effects.
    void reconfigureWithDictionary(const QVariantMap &dictionary);
    virtual QVariantMap plistEncodedDictionary() const;
    // The saved-template wrapper as XML property-list text, or the error's text.
    QString plistTemplate() const;

    // Template instantiation (QJNodeInstantiator)
    void populateTemplate() { QJNodeInstantiator::populateTemplate(*this); }
    void repopulateTemplate() { QJNodeInstantiator::repopulateTemplate(*this); }
    void replaceRepeats(QString &text) { QJNodeInstantiator::replaceRepeats(*this, text); }
    // Binds the first placeholder of the first listed kind that has one to bound
    // (or to a new child) and answers the kind; null when none is left.
    QString replaceNextTemplateFrom(const QStringList &kinds, QString &text, int withIndex, QString *defaultText,
                                    const std::shared_ptr<QJNode> &bound)
    {
        return QJNodeInstantiator::replaceNextTemplateFrom(*this, kinds, text, withIndex, defaultText, bound);
    }
    static std::optional<QVariantMap> argArrayForTemplateString(const QString &text)
    {
        return QJNodeInstantiator::argArrayForTemplateString(text);
    }
    // Puts back the recorded default of the property named by the sender's title.
    void clearCustom(const QString &senderTitle) { QJNodeInstantiator::clearCustom(*this, senderTitle); }
    static int occurancesOf(const QString &part, const QString &in)
    {
        return QJNodeInstantiator::occurancesOf(part, in);
    }
    // The template placeholder kind a node stands for ("html", "image", ...);
    // null for a node that fills no placeholder. Each element kind answers its own.
    virtual QString placeholderKind() const { return QString(); }
    static QString placeholderKindOf(const QJNode &node) { return node.placeholderKind(); }
    // End of building and instantiation ----------------------------------------

    // Template language and values (QJNodeTemplate.cpp) ------------------------
    // The passes of the template language with this node as their context, and
    // the formatting of its values; both delegate to src/nodes/template.
    int replaceSmartInfoIn(QString &text, bool forPublish, const QString &path);
    // Rounds of replaceSmartInfoIn until one answers 0, within the round cap.
    int replaceSmartInfoUntilDone(QString &text, bool forPublish, const QString &path);
    int replaceStringExpressionsIn(QString &text) const;
    int replaceBinaryIntegerExpressionsIn(QString &text) const;
    int replaceExpressionsIn(QString &text) const;
    int replaceEditConditionsIn(QString &text, bool forEditMode) const;
    int replacePreviewConditionsIn(QString &text, bool forEditMode) const;
    int replacePublishConditionsIn(QString &text, bool forEditMode) const;
    void replaceConditionalsIn(QString &text, bool forPublish) const;
    // The fixed-token passes of QJNodeTokens with this node as context.
    QString templateString(const QString &text, const QString &path) const;
    // beforeChildTokens: the text is the node's own markup, whose children
    // QJChildTokens places next; values then place none.
    void templatePreviewString(QString &text, const std::shared_ptr<QJSlice> &slice,
                               bool beforeChildTokens = false) const;
    QString publishString(const QString &prefix, bool addIndents) const;
    // Stores value under property in the definition of identifier; nothing when
    // there is no such definition.
    void setCustomItem(const QString &identifier, const QVariant &value, const QString &property);
    QString stringForCustom(const QString &key, const QVariantMap &modifiers, bool forPublish, const QString &path);
    QString stringForCustomWithUnencodedString(const QString &key, const QString &text,
                                               const QVariantMap &modifiers);
    QString stringForCustomWithNumber(const QString &key, const QVariant &number);
    QString stringForCustomWithBOOL(const QString &key, bool flag);
    QString stringForCustomWithFloat(const QString &key, float value);
    QString stringForCustomWithColor(const QString &key, const QColor &color, const QVariantMap *modifiers);
    QString stringForCustomWithLink(const QString &key, const QVariant &link, const QVariantMap &modifiers);
    QString stringForCustomWithURL(const QString &key, const QUrl &url, bool forPublish, const QString &path);
    QString stringForCustomWithDictionary(const QString &key, const QVariantMap &definition,
                                          const QVariantMap &modifiers, bool forPublish, const QString &path);
    QString stringForCustomWithCloudURL(const QString &key, const QVariantMap &modifiers, const QString &address);
    QVariant valueForMath(const QVariantMap &definition);
    float floatForMath(const QVariantMap &definition);
    // End of template language and values --------------------------------------

    // Publish output (QJNodeOutputRenderer) ----------------------------------------
    // The node's published markup: stores the page, re-instantiates the
    // template from the block type, then wrappers, comments and content.
    virtual QString contentHTMLWithPrefix(const QString &prefix, const std::shared_ptr<QJPagePlugin> &plugin)
    {
        return QJNodeOutputRenderer::contentHTMLWithPrefix(*this, prefix, plugin);
    }
    virtual QString innerContentWithPrefix(const QString &prefix)
    {
        return QJNodeOutputRenderer::innerContentWithPrefix(*this, prefix);
    }
    static QString emptyContent() { return QJNodeOutputRenderer::emptyContent(); }
    virtual QString innerHTML() const { return QStringLiteral(""); }
    virtual QString commentHTML() const { return QJNodeOutputRenderer::commentHTML(*this); }
    QString preCommentWithPrefix(const QString &prefix) const
    {
        return QJNodeOutputRenderer::preCommentWithPrefix(*this, prefix);
    }
    QString postCommentWithPrefix(const QString &prefix) const
    {
        return QJNodeOutputRenderer::postCommentWithPrefix(*this, prefix);
    }
    // The three "cairnsAddHTML..." user settings, from the cached defaults.
    static bool shouldAddComments() { return QJNodeOutputRenderer::shouldAddComments(); }
    static bool shouldAddIndents() { return QJNodeOutputRenderer::shouldAddIndents(); }
    static bool shouldAddLinebreaks() { return QJNodeOutputRenderer::shouldAddLinebreaks(); }
    QString outStyleForPublish(bool forPublish) const
    {
        return QJNodeOutputRenderer::outStyleForPublish(*this, forPublish);
    }
    QString inStyleForPublish(bool forPublish, const QString &withPath)
    {
        return QJNodeOutputRenderer::inStyleForPublish(*this, forPublish, withPath);
    }
    QString borderStyle() const { return QJNodeOutputRenderer::borderStyle(*this); }
    QString borderWidthStyle() const { return QJNodeOutputRenderer::borderWidthStyle(*this); }
    QString borderRadiusStyle() const { return QJNodeOutputRenderer::borderRadiusStyle(*this); }
    QString marginStyle() const { return QJNodeOutputRenderer::marginStyle(*this); }
    QString paddingStyle() const { return QJNodeOutputRenderer::paddingStyle(*this); }
    static QString valueToPx(int value) { return QJNodeOutputRenderer::valueToPx(value); }
    virtual QString cssEach() { return QJNodeOutputRenderer::cssEach(*this); }
    QString phpEach() { return QJNodeOutputRenderer::phpEach(*this); }
    virtual QString jsEach() { return QJNodeOutputRenderer::jsEach(*this); }
    virtual QString cssPage() const { return QJNodeOutputRenderer::cssPage(*this); }
    virtual QString phpPage() { return QJNodeOutputRenderer::phpPage(*this); }
    virtual QString jsPage() { return QJNodeOutputRenderer::jsPage(*this); }
    bool needsJQuery() const { return QJNodeOutputRenderer::needsJQuery(*this); }
    bool needsJQueryUI() const { return QJNodeOutputRenderer::needsJQueryUI(*this); }
    bool needsMooTools() const { return QJNodeOutputRenderer::needsMooTools(*this); }
    bool needsJavascript() { return QJNodeOutputRenderer::needsJavascript(*this); }
    QStringList assets() const { return QJNodeOutputRenderer::assets(*this); }
    QStringList siteAssets() const { return QJNodeOutputRenderer::siteAssets(*this); }
    // The block types of the subtree in depth-first order of first appearance,
    // each once; cached, none when empty.
    std::optional<SliceList> slices() { return QJNodeOutputRenderer::slices(*this); }
    void makeChildrenPerformSelector(const std::function<void(QJNode &)> &operation)
    {
        QJNodeOutputRenderer::makeChildrenPerformSelector(*this, operation);
    }
    // Wraps script in a block's closure object, named by id ("cairns.<id>", or
    // cairns["<id>"] when id is no plain script identifier).
    static QString jsClosureScript(const QString &text, bool useJQuery, const QString &id)
    {
        return QJNodeOutputRenderer::jsClosureScript(text, useJQuery, id);
    }
    static QString scriptMember(const QString &id) { return QJNodeOutputRenderer::scriptMember(id); }
    // End of publish output -----------------------------------------------------

    // Editing preview (QJNodePreviewRenderer) --------------------------------------
    virtual QString previewHTML() { return QJNodePreviewRenderer::previewHTML(*this); }
    virtual QString innerPreview() { return QJNodePreviewRenderer::innerPreview(*this); }
    static QString emptyPreview() { return QJNodePreviewRenderer::emptyPreview(); }
    static QString filterPreview(const QString &text) { return QJNodePreviewRenderer::filterPreview(text); }
    static QString stringByReplacingTag(const QString &tag, const QString &inString, const QString &withDummy)
    {
        return QJNodePreviewRenderer::stringByReplacingTag(tag, inString, withDummy);
    }
    static QString stringByDisablingTag(const QString &tag, const QString &inString)
    {
        return QJNodePreviewRenderer::stringByDisablingTag(tag, inString);
    }
    static QString stringByDisablingAt(const QString &word, const QString &inString)
    {
        return QJNodePreviewRenderer::stringByDisablingAt(word, inString);
    }
    static QString stringByFixingFormTag(const QString &tag, const QString &inString)
    {
        return QJNodePreviewRenderer::stringByFixingFormTag(tag, inString);
    }
    QString mezElementId() const { return QJNodePreviewRenderer::mezElementId(*this); }
    QString outerElementId() const { return QJNodePreviewRenderer::outerElementId(*this); }
    QString innerElementClass() { return QJNodePreviewRenderer::innerElementClass(*this); }
    virtual QString tag() const { return QStringLiteral("slice"); }
    QString outClass() const { return QJNodePreviewRenderer::outClass(*this); }
    QString inClass() const { return QStringLiteral("in"); }
    virtual QString mezClass() const { return QJNodePreviewRenderer::mezClass(*this); }
    uint viewMode() const { return QJNodePreviewRenderer::viewMode(*this); }
    bool isSelected() const { return QJNodePreviewRenderer::isSelected(*this); }
    bool isPicked() const { return QJNodePreviewRenderer::isPicked(*this); }
    // Stores the hover state and schedules a class update when it changed.
    void changeHoverState(int state) { QJNodePreviewRenderer::changeHoverState(*this, state); }
    void setNeedsDisplay() { QJNodePreviewRenderer::setNeedsDisplay(*this); }
    void display() { QJNodePreviewRenderer::display(*this); }
    // Renders the node's preview element again now, through the editor.
    virtual void refresh() { QJNodePreviewRenderer::refresh(*this); }
    // Drops the markup and class updates still waiting, for a preview
    // document about to be built from the node as it is now.
    void cancelPreviewUpdates()
    {
        m_refreshTimer.cancel();
        if (m_rare) m_rare->displayTimer.cancel();
    }
    void setInnerDisplayStyle(const QString &property, const QString &to)
    {
        QJNodePreviewRenderer::setInnerDisplayStyle(*this, property, to);
    }
    void setOuterDisplayStyle(const QString &property, const QString &to)
    {
        QJNodePreviewRenderer::setOuterDisplayStyle(*this, property, to);
    }
    virtual void flushCaches() { QJNodePreviewRenderer::flushCaches(*this); }
    virtual void updateEditingView() {}
    // End of editing preview ----------------------------------------------------

protected:
    // Subscribes the node to the global store's notifications through a weak
    // self. Subclasses that override it call it first.
    virtual void init();

    QJOneShotTimer &refreshTimer() { return m_refreshTimer; }
    QJOneShotTimer &displayTimer() { return rare().displayTimer; }

    static QColor opaqueBlack();
    static const QJNodeFieldTable &baseFieldTable();
    // The box an element that flows with the text starts with: the full width,
    // no background, border, padding or margin.
    void setFlowingBox();

private:
    // Reads and writes the fields the archive holds.
    friend class QJNodeArchiveCoder;
    friend class QJNodeOutputRenderer;
    friend class QJNodePreviewRenderer;
    friend class QJNodeInstantiator;
    friend class QJNodeTreeEditor;

    struct KeyPathTarget;
    std::optional<KeyPathTarget> settableTarget(const QString &keyPath) const;
    bool storeValue(const QVariant &value, const QString &keyPath, bool flushFirst);
    bool clearValue(const QVariant &value, const QString &keyPath);
    void refuseValue(const QVariant &value, const QString &keyPath) const;

    std::shared_ptr<QJNode> editorRoot() const;
    // Draws the next free node number and reserves it.
    static quint64 uniqueNumber();

    QJNodeRareState &rare()
    {
        if (!m_rare)
            m_rare = std::make_unique<QJNodeRareState>();
        return *m_rare;
    }
    // Keeps an id of the form the node gives as its number alone.
    void storeGlobalContentId(const QString &id);
    // A uid is drawn again when next read.
    void dropUid()
    {
        m_uid = QString();
        m_uidDrawn = false;
    }
    void storeUid(const QString &uid)
    {
        m_uid = uid;
        m_uidDrawn = true;
    }

    NodeList m_children;
    std::weak_ptr<QJNode> m_parent;
    std::weak_ptr<QJPagePlugin> m_plugin;
    mutable QString m_nid;
    mutable QString m_uid;
    std::shared_ptr<QJSlice> m_slice;
    std::unique_ptr<QJNodeRareState> m_rare;
    // Not rare: inserting a child schedules its parent's refresh, on every
    // page alike.
    QJOneShotTimer m_refreshTimer;
    QJGlobalChangeRelay::Membership m_globalChanges;
    // The global content id is "Global Content <this>" while the rare state
    // holds none of another form.
    quint64 m_globalContentNumber = 0;
    bool m_editing = false;
    bool m_clouded = false;
    mutable bool m_uidDrawn = false; // m_uid holds the uid, drawn or given

#define QJ_NODE_DECLARE_MEMBER_Inline(Type, name, Initial) Type m_##name = Initial;
#define QJ_NODE_DECLARE_MEMBER_Rare(Type, name, Initial)
#define QJ_NODE_DECLARE_MEMBER_Own(Type, name, Initial)
#define QJ_NODE_DECLARE_MEMBER(Type, name, Getter, Setter, Kind, Flags, Initial, Store) \
    QJ_NODE_DECLARE_MEMBER_##Store(Type, name, Initial)
    QJ_NODE_FIELDS(QJ_NODE_DECLARE_MEMBER)
#undef QJ_NODE_DECLARE_MEMBER
#undef QJ_NODE_DECLARE_MEMBER_Own
#undef QJ_NODE_DECLARE_MEMBER_Rare
#undef QJ_NODE_DECLARE_MEMBER_Inline
#define QJ_NODE_DECLARE_BOX_MEMBER(member, Shape, Enable, Colour) QJBoxSides m_##member;
    QJ_NODE_BOXES(QJ_NODE_DECLARE_BOX_MEMBER)
#undef QJ_NODE_DECLARE_BOX_MEMBER
};
