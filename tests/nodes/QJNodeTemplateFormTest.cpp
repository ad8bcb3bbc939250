// Saved templates: the key order of the written form, and user blocks inside a
// template tree.

#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJPropertyList.h"
#include "kit/library/LibController.h"
#include "kit/QJSlice.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeContainer.h"
#include "support/QJPlistKeys.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Block bundles written for one test and registered with the block lookup.
class BundleFolder
{
public:
    ~BundleFolder() { LibController::removeAllItems(); }

    void write(const QString &name, const QVariantMap &info, const QByteArray &userData = {})
    {
        const QString contents = m_folder.filePath(name + u".cairn/Contents"_s);
        ASSERT_TRUE(QDir().mkpath(contents + u"/Resources"_s));
        ASSERT_TRUE(QJPropertyList::writeFile(info, contents + u"/Info.plist"_s, QJPropertyList::Format::Xml));
        if (!userData.isEmpty()) {
            QFile file(contents + u"/Resources/cairn.dat"_s);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(userData);
        }
    }
    void registerAll() { LibController::addItemsInFolder(m_folder.path()); }

private:
    QTemporaryDir m_folder;
};

void collectIdentities(const QJNode &node, QStringList &uids, QStringList &nids)
{
    uids << node.uid();
    nids << node.nid();
    for (const auto &child : node._children())
        collectIdentities(*child, uids, nids);
}


// An element's own form, as the element classes write it (sorted, like every
// QVariantMap), with a field key no table knows.
class ElementFormNode : public QJNode
{
public:
    explicit ElementFormNode(Key key) : QJNode(key) {}
    QVariantMap plistEncodedDictionary() const override
    {
        return {{u"type"_s, u"%image%"_s},
                {u"default###zNew"_s, 1},
                {u"default###imageAlt"_s, u"a"_s},
                {u"default###imageScale"_s, 50.0},
                {u"default###imageURL"_s, u"/p.png"_s}};
    }
};

} // namespace

TEST(QJNodeTemplateForm, SavedTemplateWritesKeysInFormOrder)
{
    const auto node = QJNode::make();
    node->setSliceUid(u"org.example.b"_s);
    // Property values named "type" or "cairns" would replace the node's block
    // type or child list when read back, so they stay out of the form.
    node->setCustom({{u"zeta"_s, 1}, {u"alpha"_s, u"x"_s}, {u"colour"_s, QColor(1, 2, 3)}, {u"type"_s, u"t"_s},
                     {u"cairns"_s, u"c"_s}});
    node->setWidthMode(1);
    node->setWidth(50);
    node->setPaddingWidth(2);
    node->setMarginWidth(3);
    node->setBorderRadius(4);
    node->setBorderWidth(1);
    node->setBackgroundMode(1);
    node->addNode(QJNode::make<ElementFormNode>());

    const QString xml = node->plistTemplate();
    EXPECT_EQ(xmlPlistKeys(xml),
              (QStringList{u"CFBundleIdentifier"_s, u"title"_s, u"type"_s, u"cairns"_s,
                           // the node
                           u"type"_s, u"alpha"_s, u"colour"_s, u"zeta"_s, u"default###backgroundMode"_s,
                           u"default###backgroundColor"_s, u"default###borderColor"_s, u"default###borderWidth"_s,
                           u"default###borderRadius"_s, u"default###marginWidth"_s, u"default###paddingWidth"_s,
                           u"default###widthMode"_s, u"default###width"_s, u"cairns"_s,
                           // its element child: known element keys in their order, others after them
                           u"type"_s, u"default###imageURL"_s, u"default###imageScale"_s, u"default###imageAlt"_s,
                           u"default###zNew"_s}))
        << xml.toStdString();

    // The ordered form reads back as the same values.
    const QVariantMap form = QJPropertyList::read(xml.toUtf8()).toMap().value(u"cairns"_s).toList().value(0).toMap();
    EXPECT_EQ(form, node->plistEncodedDictionary());
    EXPECT_EQ(form.value(u"type"_s), QVariant(u"org.example.b"_s));
    EXPECT_EQ(form.value(u"cairns"_s).toList().value(0).toMap().value(u"default###imageScale"_s), QVariant(50.0));
}

// A user block's cairn.dat holds the saved node as the archive's root object;
// earlier versions of this program wrote it under "node", and those files
// still read. An archive holding neither gives no node.
TEST(QJNodeTemplateForm, UserBlockNodeIsReadFromTheRootObjectOrTheEarlierKey)
{
    const struct {
        const char *key;
        bool read;
    } cases[] = {{"root", true}, {"node", true}, {"other", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const auto saved = QJNode::make<QJNodeContainer>();
        saved->setUid(u"saved-root"_s);
        QJKeyedArchiver coder;
        coder.encodeObject(std::static_pointer_cast<QJArchivedObject>(saved), QLatin1String(c.key));
        BundleFolder bundles;
        bundles.write(u"Saved"_s,
                      {{u"CFBundleIdentifier"_s, u"org.example.test.saved"_s}, {u"type"_s, u"userCairn"_s},
                       {u"title"_s, u"Saved"_s}},
                      coder.finishEncoding());
        bundles.registerAll();
        const auto node = QJNode::nodeWithSliceUid(u"org.example.test.saved"_s);
        EXPECT_EQ(bool(node), c.read);
        if (node) {
            EXPECT_TRUE(std::dynamic_pointer_cast<QJNodeContainer>(node));
            EXPECT_EQ(node->uid(), u"saved-root"_s);
        }
    }
}

TEST(QJNodeTemplateForm, UserBlocksInATemplateGetFreshIdentitiesOnEveryDrop)
{
    // The saved user block: a container with one block inside it.
    const auto saved = QJNode::make<QJNodeContainer>();
    saved->setUid(u"saved-root"_s);
    const auto inner = QJNode::make();
    inner->setUid(u"saved-inner"_s);
    saved->addNode(inner);

    BundleFolder bundles;
    bundles.write(u"Saved"_s,
                  {{u"CFBundleIdentifier"_s, u"org.example.test.saved"_s}, {u"type"_s, u"userCairn"_s},
                   {u"title"_s, u"Saved"_s}},
                  QJNode::archivedDataWithNode(saved));
    const QVariantMap userItem{{u"type"_s, u"org.example.test.saved"_s}};
    bundles.write(u"Holder"_s,
                  {{u"CFBundleIdentifier"_s, u"org.example.test.holder"_s}, {u"type"_s, u"template"_s},
                   {u"title"_s, u"Holder"_s},
                   {u"cairns"_s, QVariantList{userItem, QVariantMap{{u"type"_s, u"%cairn%"_s},
                                                                    {u"cairns"_s, QVariantList{userItem}}}}}});
    bundles.registerAll();

    // Built on its own, a user block keeps the identities it was saved with:
    // the drop that places it makes the copy.
    const auto alone = QJNode::nodeWithSliceUid(u"org.example.test.saved"_s);
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->uid(), u"saved-root"_s);

    // Two drops of the template: every node of both trees has its own uid and
    // node number, and the user block's content arrived each time.
    QStringList uids;
    QStringList nids;
    for (int drop = 0; drop < 2; ++drop) {
        const auto root = QJNode::nodeWithSliceUid(u"org.example.test.holder"_s);
        ASSERT_TRUE(root);
        ASSERT_EQ(root->_children().size(), 2);
        const auto first = root->_children().at(0);
        EXPECT_TRUE(std::dynamic_pointer_cast<QJNodeContainer>(first));
        ASSERT_EQ(first->_children().size(), 1);
        EXPECT_EQ(first->_parent(), root);
        ASSERT_EQ(root->_children().at(1)->_children().size(), 1);
        collectIdentities(*root, uids, nids);
    }
    EXPECT_EQ(uids.size(), 2 * 6);
    EXPECT_EQ(QSet<QString>(uids.cbegin(), uids.cend()).size(), uids.size()) << uids.join(u' ').toStdString();
    EXPECT_EQ(QSet<QString>(nids.cbegin(), nids.cend()).size(), nids.size()) << nids.join(u' ').toStdString();
    EXPECT_FALSE(uids.contains(u"saved-root"_s));
    EXPECT_FALSE(uids.contains(u"saved-inner"_s));
}
