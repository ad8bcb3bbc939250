/*
 * Tests reading and writing node archives. It checks the order of keys a node writes, round trips
 * that keep null and empty strings and URL types apart, defaults for older archives, and library
 * lookup of block templates. It also covers nodes of unknown classes kept as substitutes,
 * malformed child lists, copying, and bytes that hold no node. readRaw wraps a class chain and a
 * raw key list into archive data and reads it back through nodeWithArchivedData, so a test can
 * feed keys a writer would never produce. The lossy flag tells whether anything was dropped on
 * reading.
 */
#include "QJInstantiationFixtures.h"
#include "QJRawArchivedObject.h"
#include "QJStoredNodeKeys.h"

#include "foundation/QJKeyedArchiver.h"
#include "foundation/QJKeyedUnarchiver.h"
#include "foundation/QJLog.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeContainer.h"
#include "nodes/QJTopNode.h"

#include <gtest/gtest.h>


namespace {

// A plain node's class chain, most derived class first.
const QStringList nodeChain = {QStringLiteral("QJNode"), QStringLiteral("NSObject")};

// lossy may be null when the caller does not ask whether the read dropped anything.
std::shared_ptr<QJNode> readRaw(const QList<std::pair<QString, QVariant>> &keys, bool *lossy = nullptr)
{
    return QJNode::nodeWithArchivedData(archiveOf(std::make_shared<RawObject>(nodeChain, keys)), lossy);
}

TEST(QJNodeArchive, WritesTheBaseKeysInTheirOrderAndLibUidOnlyForABlock)
{
    // A plain node writes base then rest; libUID appears between them only once a slice uid is
    // set.
    const QStringList base = {
        "uid", "newNid", "locked", "hidden", "globalPropertiesId", "globalProperties", "globalContentId",
        "globalContent", "width", "widthMode", "fixedWidth", "position", "templateHTML", "templateMutable"};
    const QStringList rest = {
        "backgroundMode", "backgroundColor", "backgroundImage", "borderAdvanced", "borderColor", "borderWidth",
        "borderWidthTop", "borderWidthBottom", "borderWidthLeft", "borderWidthRight", "borderRadiusAdvanced",
        "borderRadius", "borderRadiusTopLeft", "borderRadiusTopRight", "borderRadiusBottomLeft",
        "borderRadiusBottomRight", "marginAdvanced", "marginWidth", "marginWidthTop", "marginWidthBottom",
        "marginWidthLeft", "marginWidthRight", "paddingAdvanced", "paddingWidth", "paddingWidthTop",
        "paddingWidthBottom", "paddingWidthLeft", "paddingWidthRight", "renderEnable", "renderJavaScript",
        "renderGantry", "custom", "customItems", "text", "link", "children"};
    auto node = QJNode::make();
    EXPECT_EQ(storedNodeKeys(QJNode::archivedDataWithNode(node)), base + rest);
    node->setSliceUid(QStringLiteral("org.example.block"));
    EXPECT_EQ(storedNodeKeys(QJNode::archivedDataWithNode(node)), base + QStringList{"libUID"} + rest);
}

TEST(QJNodeArchive, RoundTripKeepsValuesNullAndEmptyTextsAndUrls)
{
    auto node = QJNode::make();
    node->setUid(QStringLiteral("u-1"));
    node->setNid(QStringLiteral("4711"));
    // templateHTML and globalContentId are empty strings while globalPropertiesId is null; the
    // checks below expect each kind to come back unchanged.
    node->setTemplateHTML(QStringLiteral(""));
    node->setGlobalPropertiesId(QString());
    node->setGlobalContentId(QStringLiteral(""));
    node->setWidth(80);
    node->setWidthMode(0);
    node->setBorderAdvanced(true);
    node->setBorderWidthLeft(5);
    node->setBorderColor(QColor(10, 20, 30));
    node->setBackgroundImage(QUrl(QStringLiteral("file:///images/back.png")));
    // The URL inside custom must read back as a QUrl, not as a string.
    node->setCustom({{"picture", QUrl(QStringLiteral("pic.png"))}, {"title", QStringLiteral("Hi")}});
    // An empty link still reads back as present.
    node->setLink(RWLink());
    node->setLocked(true);
    auto child = QJNode::make<QJNodeContainer>();
    node->addNode(child);

    // It starts true, so the read must clear it for the check to pass.
    bool lossy = true;
    const auto back = QJNode::nodeWithArchivedData(QJNode::archivedDataWithNode(node), &lossy);
    ASSERT_TRUE(back);
    EXPECT_FALSE(lossy);
    EXPECT_EQ(back->uid(), QStringLiteral("u-1"));
    EXPECT_EQ(back->nid(), QStringLiteral("4711"));
    EXPECT_TRUE(!back->templateHTML().isNull() && back->templateHTML().isEmpty());
    EXPECT_TRUE(back->globalPropertiesId().isNull());
    EXPECT_TRUE(!back->globalContentId().isNull() && back->globalContentId().isEmpty());
    EXPECT_EQ(back->width(), 80);
    EXPECT_EQ(back->widthMode(), 0);
    EXPECT_TRUE(back->borderAdvanced());
    EXPECT_EQ(back->borderWidthLeft(), 5);
    EXPECT_EQ(back->borderColor(), QColor(10, 20, 30));
    EXPECT_EQ(back->backgroundImage(), node->backgroundImage());
    EXPECT_EQ(back->custom().value("picture").typeId(), QMetaType::QUrl);
    EXPECT_EQ(back->custom(), node->custom());
    EXPECT_TRUE(back->link().has_value());
    EXPECT_TRUE(back->isLocked());
    ASSERT_EQ(back->_children().size(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<QJNodeContainer>(back->_children().first()));
    // The child's parent points back to the node that was read.
    EXPECT_EQ(back->_children().first()->_parent(), back);
}

struct OlderArchiveCase
{
    const char *name;
    QList<std::pair<QString, QVariant>> keys;
    std::function<void(const QJNode &)> check;
};

TEST(QJNodeArchive, OlderArchivesReadWithTheirDefaults)
{
    // Each case feeds raw keys and checks the defaults. Width 80 without a mode reads as mode 1,
    // and width 100 as mode 0. A true backgroundEnable forces mode 1 over the stored 2. A stored
    // gid turns globalProperties on even when the stored flag is false, while a true flag without
    // a gid reads as false.
    const std::vector<OlderArchiveCase> cases = {
        {"width 80 without mode is percent", {{"width", 80}}, [](const QJNode &n) { EXPECT_EQ(n.widthMode(), 1); }},
        {"width 100 without mode is full", {{"width", 100}}, [](const QJNode &n) { EXPECT_EQ(n.widthMode(), 0); }},
        {"uneven border sides",
         {{"borderEnable", true}, {"borderWidthTop", 1}, {"borderWidthBottom", 1}, {"borderWidthLeft", 3},
          {"borderWidthRight", 1}},
         [](const QJNode &n) {
             // Border sides 1, 1, 3, 1 give the largest side, 3, as the width and turn advanced
             // on; four even sides of 2 give 2 with advanced off.
             EXPECT_EQ(n.borderWidth(), 3);
             EXPECT_TRUE(n.borderAdvanced());
         }},
        {"even border sides",
         {{"borderEnable", true}, {"borderWidthTop", 2}, {"borderWidthBottom", 2}, {"borderWidthLeft", 2},
          {"borderWidthRight", 2}},
         [](const QJNode &n) {
             EXPECT_EQ(n.borderWidth(), 2);
             EXPECT_FALSE(n.borderAdvanced());
         }},
        {"border off keeps sides 0",
         {{"borderEnable", false}, {"borderWidthTop", 4}, {"borderWidthLeft", 4}},
         [](const QJNode &n) {
             // A false borderEnable zeroes the sides even though 4 was stored.
             EXPECT_EQ(n.borderWidthTop(), 0);
             EXPECT_EQ(n.borderWidth(), 0);
         }},
        {"uneven margins", {{"marginEnable", true}, {"marginWidthRight", 7}},
         [](const QJNode &n) {
             EXPECT_EQ(n.marginWidth(), 7);
             EXPECT_TRUE(n.marginAdvanced());
         }},
        {"background enable wins", {{"backgroundEnable", true}, {"backgroundMode", 2}},
         [](const QJNode &n) { EXPECT_EQ(n.backgroundMode(), 1); }},
        {"absent position and render flag", {},
         [](const QJNode &n) {
             // With no keys at all: position 1, rendering on, fixed width 250, a mutable template,
             // empty custom and a null template.
             EXPECT_EQ(n.position(), 1);
             EXPECT_TRUE(n.renderEnable());
             EXPECT_EQ(n.fixedWidth(), 250);
             EXPECT_TRUE(n.templateMutable());
             EXPECT_TRUE(n.custom().isEmpty());
             EXPECT_TRUE(n.templateHTML().isNull());
         }},
        {"global properties follow the gid", {{"globalProperties", false}, {"globalPropertiesId", "g-1"}},
         [](const QJNode &n) { EXPECT_TRUE(n.globalProperties()); }},
        {"global properties flag is not read back", {{"globalProperties", true}},
         [](const QJNode &n) { EXPECT_FALSE(n.globalProperties()); }},
        {"wrong kinds read as absent",
         {{"width", "wide"}, {"position", QVariantList{}}, {"uid", 5}, {"custom", "no map"}},
         [](const QJNode &n) {
             // Values of the wrong kind read as if absent: width 0, position 1, and a fresh
             // non-empty uid instead of 5.
             EXPECT_EQ(n.width(), 0);
             EXPECT_EQ(n.position(), 1);
             EXPECT_FALSE(n.uid().isEmpty());
             EXPECT_TRUE(n.custom().isEmpty());
         }},
    };
    for (const auto &testCase : cases) {
        // Failures are tagged with the case name.
        SCOPED_TRACE(testCase.name);
        const auto node = readRaw(testCase.keys);
        ASSERT_TRUE(node);
        testCase.check(*node);
    }
}

TEST(QJNodeArchive, BookmarkDataDoesNotResolveAndMarksTheReadLossy)
{
    QJLogCapture log;
    bool lossy = false;
    // Byte arrays where URLs belong cannot be resolved. The background image becomes empty, pic is
    // dropped while keep stays, the read is lossy, and one error line is logged per dropped value,
    // two in all.
    const auto node = readRaw({{"backgroundImage", QByteArray("bookmark")},
                               {"custom", QVariantMap{{"pic", QByteArray("bookmark")}, {"keep", "text"}}}},
                              &lossy);
    ASSERT_TRUE(node);
    EXPECT_TRUE(lossy);
    EXPECT_TRUE(node->backgroundImage().isEmpty());
    EXPECT_EQ(node->custom(), (QVariantMap{{"keep", "text"}}));
    EXPECT_EQ(log.lines().filter(QStringLiteral("Error: ")).size(), 2);
}

TEST(QJNodeArchive, BlockTypeInTheLibraryRefreshesTheTemplate)
{
    // Registers the example and fixture bundles for this test. The known block uid replaces the
    // stale template and sets a slice; the unknown uid keeps the stale template and its
    // customItems.
    QJInstantiationFixtures fixtures;
    const auto updated = readRaw({{"libUID", "org.example.cairns.headline"}, {"templateHTML", "stale"}});
    ASSERT_TRUE(updated);
    EXPECT_NE(updated->templateHTML(), QStringLiteral("stale"));
    EXPECT_TRUE(updated->slice());
    const auto missing = readRaw({{"libUID", "org.example.gone"}, {"templateHTML", "stale"},
                                  {"customItems", QVariantList{QVariantMap{{"id", "x"}}}}});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->templateHTML(), QStringLiteral("stale"));
    EXPECT_EQ(missing->customItems().size(), 1);
}

TEST(QJNodeArchive, UnknownNodeClassSurvivesAndCannotListImages)
{
    // QJFancyNode is no known class, so reading falls to the next class in the chain,
    // QJNodeContainer, and marks the child as a substitute that carries its extra key.
    const auto fancy = std::make_shared<RawObject>(
        QStringList{"QJFancyNode", "QJNodeContainer", "QJNode", "NSObject"},
        QList<std::pair<QString, QVariant>>{{"uid", "f-1"}, {"fancy", "kept"}});
    auto root = std::make_shared<RawObject>(QStringList{"QJTopNode", "QJNodeContainer", "QJNode", "NSObject"},
                                            QList<std::pair<QString, QVariant>>{
                                                {"children", QVariantList{QJArchivedObject::toVariant(fancy)}}});
    const auto read = QJNode::nodeWithArchivedData(archiveOf(root));
    ASSERT_TRUE(std::dynamic_pointer_cast<QJTopNode>(read));
    ASSERT_EQ(read->_children().size(), 1);
    const auto child = read->_children().first();
    EXPECT_TRUE(std::dynamic_pointer_cast<QJNodeContainer>(child));
    EXPECT_TRUE(child->isSubstitute());
    // A tree holding a substitute reports no image list at all.
    EXPECT_FALSE(read->images().has_value());

    // Written again, the class and its own key come back.
    const auto again = QJNode::nodeWithArchivedData(QJNode::archivedDataWithNode(read));
    ASSERT_TRUE(again);
    const auto childAgain = again->_children().value(0);
    ASSERT_TRUE(childAgain);
    // The original class name and the carried "fancy" key are written out again.
    EXPECT_EQ(childAgain->archivedClassChain().value(0), QStringLiteral("QJFancyNode"));
    EXPECT_EQ(childAgain->uid(), QStringLiteral("f-1"));
    bool kept = false;
    for (const auto &[key, value] : childAgain->carriedKeys())
        kept = kept || key == QStringLiteral("fancy");
    EXPECT_TRUE(kept);
}

TEST(QJNodeArchive, HostileTreesDropTheBadPartsAndKeepTheRest)
{
    // shared appears across several cases; inner lists shared as its own child, which puts one
    // node in two lists.
    auto shared = std::make_shared<RawObject>(nodeChain, QList<std::pair<QString, QVariant>>{{"uid", "shared"}});
    auto inner = std::make_shared<RawObject>(
        nodeChain, QList<std::pair<QString, QVariant>>{
                       {"uid", "inner"}, {"children", QVariantList{QJArchivedObject::toVariant(shared)}}});
    auto cyclic = std::make_shared<RawObject>(nodeChain, QList<std::pair<QString, QVariant>>{{"uid", "cyclic"}});
    // Appended after construction so that cyclic lists itself as its own child.
    cyclic->m_keys.append({"children", QVariantList{QJArchivedObject::toVariant(cyclic)}});
    struct Case
    {
        const char *name;
        QVariant children;
        QStringList expected;
    };
    // Every case reads as lossy. Non-node entries are dropped, and a node already read is kept
    // only the first time. In "one node in two lists" that means shared survives only inside
    // inner. Children that are not a list read as none.
    const std::vector<Case> cases = {
        {"a string among the children", QVariantList{"text", QJArchivedObject::toVariant(shared)}, {"shared"}},
        {"one node twice in a list",
         QVariantList{QJArchivedObject::toVariant(shared), QJArchivedObject::toVariant(shared)}, {"shared"}},
        {"one node in two lists",
         QVariantList{QJArchivedObject::toVariant(inner), QJArchivedObject::toVariant(shared)}, {"inner"}},
        {"children not a list", QVariant("nodes"), {}},
        {"a cycle", QVariantList{QJArchivedObject::toVariant(cyclic)}, {"cyclic"}},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        bool lossy = false;
        const auto node = readRaw({{"uid", "top"}, {"children", testCase.children}}, &lossy);
        ASSERT_TRUE(node);
        EXPECT_TRUE(lossy);
        QStringList uids;
        for (const auto &child : node->_children())
            uids << child->uid();
        EXPECT_EQ(uids, testCase.expected);
    }
    // Clearing the keys breaks cyclic's reference to itself, so it can be freed.
    cyclic->m_keys.clear();
}

TEST(QJNodeArchive, CopyHasFreshIdentitiesAndFollowsTheGlobalContentRule)
{
    auto node = QJNode::make();
    node->setUid(QStringLiteral("a"));
    auto local = QJNode::make();
    local->setUid(QStringLiteral("b"));
    auto global = QJNode::make();
    global->setUid(QStringLiteral("c"));
    global->setGlobalContent(true);
    global->setGlobalContentId(QStringLiteral("Shared 1"));
    node->addNode(local);
    node->addNode(global);

    // The copy has no parent, and every node in it gets a new uid and nid.
    const auto copy = node->copyWithZone();
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->_parent());
    const QJNode::NodeList originals = {node, local, global};
    const QJNode::NodeList copies = {copy, copy->_children().value(0), copy->_children().value(1)};
    for (int index = 0; index < 3; ++index) {
        ASSERT_TRUE(copies[index]);
        EXPECT_NE(copies[index]->uid(), originals[index]->uid());
        EXPECT_NE(copies[index]->nid(), originals[index]->nid());
    }
    // The local node had no content id and gets "Global Content " plus its new nid; the global
    // content node keeps "Shared 1".
    EXPECT_EQ(copies[1]->globalContentId(), QStringLiteral("Global Content ") + copies[1]->nid());
    EXPECT_EQ(copies[2]->globalContentId(), QStringLiteral("Shared 1"));
}

TEST(QJNodeArchive, GarbageBytesHoldNoNode)
{
    QJLogCapture log;
    // Three inputs: empty bytes, a short string and 4096 bytes of 0xff. Each reads as no node with
    // lossy set, and the log names the cause.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("bplist00garbage"), QByteArray(4096, '\xff')}) {
        bool lossy = false;
        EXPECT_FALSE(QJNode::nodeWithArchivedData(bytes, &lossy));
        EXPECT_TRUE(lossy);
    }
    EXPECT_TRUE(log.contains(QStringLiteral("the data holds no node")));
}

} // namespace
