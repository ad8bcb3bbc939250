/*
 * Checks the capability questions a node answers, such as selectable, deleteable or linkable, for
 * eight node classes in three settings: plain, inside a locked block and as a fixed template part.
 * Each node's answers are folded into one twelve-letter string, so a single table row holds all
 * expectations for a class.
 */
#include "nodes/QJNode.h"
#include "nodes/QJNodeCloud.h"
#include "nodes/QJNodeCloudImage.h"
#include "nodes/QJNodeContainer.h"
#include "nodes/QJNodeHTML.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJNodeText.h"
#include "nodes/QJTopNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The capability answers of a node as one text, one letter per question,
// upper case for true: Selectable Deleteable Pickable Clearable Full Editable
// lOckable/hidable/savable Replaceable linKable cloUdable stYleable clouDed.
std::string capabilities(const QJNode &node)
{
    // Letters keep the order named above; d appears twice, for deleteable and clouded, so position
    // rather than letter tells them apart.
    const std::pair<char, bool> answers[] = {
        {'s', node.isSelectable()}, {'d', node.isDeleteable()}, {'p', node.isPickable()},
        {'c', node.isClearable()},  {'f', node.isFull()},       {'e', node.isEditable()},
        {'o', node.isLockable()},   {'r', node.isReplaceable()}, {'k', node.isLinkable()},
        {'u', node.isCloudable()},  {'y', node.isStyleable()},  {'d', node.isClouded()},
    };
    // Hidable and savable get no letter; these checks require both to equal lockable on every node
    // tested.
    EXPECT_EQ(node.isLockable(), node.isHidable());
    EXPECT_EQ(node.isLockable(), node.isSavable());
    std::string text;
    for (const auto &[letter, answer] : answers)
        text += answer ? char(std::toupper(letter)) : letter;
    return text;
}

struct CapabilityRow
{
    const char *name;
    std::function<std::shared_ptr<QJNode>()> make;
    std::string plain;        // a node of a page, user-changeable
    std::string insideLocked; // inside a locked block
    std::string fixed;        // a fixed part of a template (templateMutable false)
};

// Lets gtest print a row by its name instead of dumping its bytes.
void PrintTo(const CapabilityRow &c, std::ostream *out)
{
    *out << c.name;
}

class QJNodeCapabilities : public testing::TestWithParam<CapabilityRow>
{
};

TEST_P(QJNodeCapabilities, AnswerTheMatrix)
{
    const CapabilityRow &row = GetParam();

    const auto plain = row.make();
    EXPECT_EQ(capabilities(*plain), row.plain);

    // The locked block holds a container that holds the node, so the lock must reach
    // grandchildren, not only children.
    const auto lockedBlock = QJNode::make();
    const auto middle = QJNode::make<QJNodeContainer>();
    lockedBlock->addNode(middle);
    lockedBlock->setLocked(true);
    const auto inside = row.make();
    middle->addNode(inside);
    EXPECT_EQ(capabilities(*inside), row.insideLocked);

    const auto fixed = row.make();
    fixed->setTemplateMutable(false);
    EXPECT_EQ(capabilities(*fixed), row.fixed);
}

// Reading the rows: a plain Node loses S and D inside a locked block or as a fixed part, while
// Text, HTML and Image lose only P. Cloud and CloudImage answer the same in all three settings.
INSTANTIATE_TEST_SUITE_P(
    EightClasses, QJNodeCapabilities,
    testing::Values(
        //                                                                   plain           inside locked   fixed
        CapabilityRow{"Node", [] { return QJNode::make(); },                  "SDpcFeOrkuyd", "sdpcFeOrkuyd", "sdpcFeOrkuyd"},
        CapabilityRow{"Container", [] { return QJNode::make<QJNodeContainer>(); }, "sdpcfeOrkuyd", "sdpcfeOrkuyd", "sdpcfeOrkuyd"},
        CapabilityRow{"Top", [] { return QJNode::make<QJTopNode>(); },        "SdpcfeOrkuyd", "SdpcfeOrkuyd", "SdpcfeOrkuyd"},
        CapabilityRow{"Text", [] { return QJNode::make<QJNodeText>(); },      "sdPcFEorkUYd", "sdpcFEorkUYd", "sdpcFEorkUYd"},
        CapabilityRow{"HTML", [] { return QJNode::make<QJNodeHTML>(); },      "sdPcFEorkUyd", "sdpcFEorkUyd", "sdpcFEorkUyd"},
        CapabilityRow{"Image", [] { return QJNode::make<QJNodeImage>(); },    "sdPcFeORKUyd", "sdpcFeORKUyd", "sdpcFeORKUyd"},
        CapabilityRow{"Cloud", [] { return QJNode::make<QJNodeCloud>(); },    "sdPcFEoRkuyD", "sdPcFEoRkuyD", "sdPcFEoRkuyD"},
        CapabilityRow{"CloudImage", [] { return QJNode::make<QJNodeCloudImage>(); }, "sdPcFEoRkuyD", "sdPcFEoRkuyD",
                      "sdPcFEoRkuyD"}),
    [](const testing::TestParamInfo<CapabilityRow> &row) { return std::string(row.param.name); });

// Only a locked block's contents lose selection and deletion; the block itself keeps both.
TEST(QJNodeCapabilities, ALockedBlockItselfStaysSelectable)
{
    const auto block = QJNode::make();
    block->setLocked(true);
    EXPECT_TRUE(block->isSelectable());
    EXPECT_TRUE(block->isDeleteable());
}

TEST(QJNodeCapabilities, CloudedTextIsReplaceable)
{
    // static_pointer_cast gives both elements one pointer type so a single initializer list can
    // hold them.
    for (const auto &node : {std::static_pointer_cast<QJNode>(QJNode::make<QJNodeText>()),
                             std::static_pointer_cast<QJNode>(QJNode::make<QJNodeHTML>())}) {
        node->setClouded(true);
        EXPECT_TRUE(node->isClouded());
        EXPECT_TRUE(node->isReplaceable());
        EXPECT_TRUE(node->needsCloud());
    }
}

} // namespace
