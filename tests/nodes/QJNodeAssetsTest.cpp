/*
 * Checks how a node tree gathers its block types' asset file names into two lists, plain assets
 * and site assets, each path prefixed with its block type's resources folder. BlockWriter writes
 * the block types and nodes are built from them by slice. The nodes are nested under a container
 * root. The lists are then read from the root, from an inner node and from nodes with nothing to
 * list.
 */
#include "QJOutputFixtures.h"

#include "nodes/QJNode.h"
#include "nodes/QJNodeContainer.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds one asset entry as a block type's list holds it: a file name, plus a siteAsset flag only
// when site is true, so plain entries carry no flag key at all.
QVariantMap asset(const QString &name, bool site = false)
{
    QVariantMap entry{{u"fileName"_s, name}};
    if (site)
        entry.insert(u"siteAsset"_s, true);
    return entry;
}

} // namespace

// Descendants come before their ancestors, children in page order, each block
// type's own list in its definition order; a type used twice is listed twice.
TEST(QJNodeAssets, SubtreeListsInOutputOrder)
{
    BlockWriter blocks;
    const auto a = blocks.write(u"t.a"_s, u"A"_s, {},
                                {{u"assets"_s, QVariantList{asset(u"a1.js"_s), asset(u"a2.css"_s, true),
                                                            asset(u"a3.png"_s)}}});
    const auto b = blocks.write(u"t.b"_s, u"B"_s, {},
                                {{u"assets"_s, QVariantList{asset(u"b1.js"_s), asset(u"b2.css"_s, true)}}});
    const auto none = blocks.write(u"t.none"_s, u"None"_s, {});
    // The resources folder plus a slash is the prefix every expected path here shares; for example
    // a1.js of t.a is expected as resourcesA followed by a1.js.
    const QString resourcesA = blocks.resourcesOf(u"t.a"_s) + u'/';
    const QString resourcesB = blocks.resourcesOf(u"t.b"_s) + u'/';

    const auto root = QJNode::make<QJNodeContainer>();
    const auto outerA = QJNode::nodeWithSlice(a);
    outerA->addNode(QJNode::nodeWithSlice(b));
    const auto plain = QJNode::nodeWithSlice(none);
    plain->addNode(QJNode::nodeWithSlice(a));
    root->addNode(outerA);
    root->addNode(plain);
    root->addNode(QJNode::nodeWithSlice(b));

    EXPECT_EQ(root->assets(), (QStringList{resourcesB + u"b1.js"_s, resourcesA + u"a1.js"_s, resourcesA + u"a3.png"_s,
                                           resourcesA + u"a1.js"_s, resourcesA + u"a3.png"_s, resourcesB + u"b1.js"_s}));
    EXPECT_EQ(root->siteAssets(), (QStringList{resourcesB + u"b2.css"_s, resourcesA + u"a2.css"_s,
                                               resourcesA + u"a2.css"_s, resourcesB + u"b2.css"_s}));
    EXPECT_EQ(plain->assets(), (QStringList{resourcesA + u"a1.js"_s, resourcesA + u"a3.png"_s}));
    EXPECT_TRUE(QJNode::nodeWithSlice(none)->assets().isEmpty());
    EXPECT_TRUE(QJNode::make<QJNodeContainer>()->siteAssets().isEmpty());
}
