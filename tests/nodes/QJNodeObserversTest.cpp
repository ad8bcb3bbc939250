/*
 * Tests watches on a node's key paths. observeValueForKeyPath registers a callback and returns a
 * token; resetting the token, or destroying the node, ends the watch. The cases check that each
 * kind of change announces the new value once and only to its own key path, and that unchanged or
 * invalid values announce nothing. They also check that a callback may end other watches, or drop
 * the node's last owner, while an announcement is running.
 */
#include "QJNodeTestSupport.h"

#include "nodes/QJNodeImage.h"

#include <QColor>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// What one watch heard.
struct Heard
{
    QVariantList values;
    QJNodeObservers::Token token;
};

// Registers a callback that appends each announced value to heard, and keeps the token in heard.
// The callback holds heard by reference, so heard must outlive the watch.
Heard *watch(const std::shared_ptr<QJNode> &node, const QString &keyPath, Heard &heard)
{
    heard.token = node->observeValueForKeyPath(keyPath, [&heard](const QVariant &value) { heard.values << value; });
    return &heard;
}

struct ChangeCase
{
    const char *name;
    QString keyPath;
    // Run on the node after the watches are set up; it must change the watched key path exactly
    // once.
    std::function<void(QJNode &)> change;
    QVariant expected;
};

void PrintTo(const ChangeCase &c, std::ostream *out)
{
    *out << c.name;
}

class QJNodeWatch : public testing::TestWithParam<ChangeCase>
{
};

TEST_P(QJNodeWatch, AnnouncesTheNewValue)
{
    const ChangeCase &c = GetParam();
    const auto node = QJNode::make<HookNode>();
    // Gives custom.gone a value so the clearing row has something to remove.
    node->setValueForKeyPath(QStringLiteral("old"), QStringLiteral("custom.gone"));
    Heard heard;
    watch(node, c.keyPath, heard);
    Heard other;
    // A second watch on another key path (width, or hidden when the row watches width) that must
    // stay silent.
    watch(node, c.keyPath == QStringLiteral("width") ? QStringLiteral("hidden") : QStringLiteral("width"), other);

    c.change(*node);

    // ASSERT so first() is never read from an empty list.
    ASSERT_EQ(heard.values.size(), 1);
    EXPECT_EQ(heard.values.first(), c.expected);
    EXPECT_TRUE(other.values.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, QJNodeWatch,
    testing::Values(
        ChangeCase{"customByKeyPath", QStringLiteral("custom.title"),
                   [](QJNode &n) { n.setValueForKeyPath(QStringLiteral("Hi"), QStringLiteral("custom.title")); },
                   QStringLiteral("Hi")},
        ChangeCase{"fieldByKeyPath", QStringLiteral("width"),
                   [](QJNode &n) { n.setValueForKeyPath(40, QStringLiteral("width")); }, 40},
        ChangeCase{"customClearedByEmptyURL", QStringLiteral("custom.gone"),
                   [](QJNode &n) { n.setValueForKeyPath(QUrl(), QStringLiteral("custom.gone")); }, QVariant()},
        ChangeCase{"wholeCustomMap", QStringLiteral("custom.title"),
                   [](QJNode &n) { n.setCustom({{QStringLiteral("title"), QStringLiteral("All")}}); },
                   QStringLiteral("All")},
        ChangeCase{"hiddenSetter", QStringLiteral("hidden"), [](QJNode &n) { n.setHidden(true); }, true},
        ChangeCase{"lockedSetter", QStringLiteral("locked"), [](QJNode &n) { n.setLocked(true); }, true},
        ChangeCase{"cloudedSetter", QStringLiteral("clouded"), [](QJNode &n) { n.setClouded(true); }, true},
        ChangeCase{"boxPartSetter", QStringLiteral("marginWidthTop"), [](QJNode &n) { n.setMarginWidthTop(7); }, 7},
        // Drops and global values arrive as a dictionary of key paths.
        ChangeCase{"configuredDictionary", QStringLiteral("backgroundColor"),
                   [](QJNode &n) {
                       // A dictionary of key paths announces each changed key as a direct store
                       // would.
                       n.configureWithDictionary({{QStringLiteral("backgroundColor"), QColor(Qt::red)}}, false);
                   },
                   QColor(Qt::red)}));

TEST(QJNodeWatchTest, ImageElementSettersAnnounce)
{
    const auto image = QJNode::make<QJNodeImage>();
    Heard rotation;
    watch(image, QStringLiteral("imageRotation"), rotation);
    image->setImageRotation(90.0f);
    image->setValueForKeyPath(45.0, QStringLiteral("imageRotation"));
    // Both the setter and the key path store are announced, in call order.
    EXPECT_EQ(rotation.values, (QVariantList{90.0f, 45.0f}));
}

TEST(QJNodeWatchTest, UnchangedValuesByKeyPathAnnounceNothing)
{
    const auto node = QJNode::make<HookNode>();
    node->setValueForKeyPath(QStringLiteral("same"), QStringLiteral("custom.title"));
    Heard heard;
    watch(node, QStringLiteral("custom.title"), heard);
    node->setValueForKeyPath(QStringLiteral("same"), QStringLiteral("custom.title"));
    // Neither an equal value nor an invalid value is announced.
    node->setValueForKeyPath(QVariant(), QStringLiteral("custom.title"));
    EXPECT_TRUE(heard.values.isEmpty());
}

TEST(QJNodeWatchTest, EitherSideEndsTheWatch)
{
    auto node = QJNode::make<HookNode>();
    Heard dropped;
    watch(node, QStringLiteral("hidden"), dropped);
    // Ending the watch through its token before the change means nothing is heard.
    dropped.token.reset();
    node->setHidden(true);
    EXPECT_TRUE(dropped.values.isEmpty());

    Heard kept;
    watch(node, QStringLiteral("hidden"), kept);
    EXPECT_TRUE(kept.token.isWatching());
    // Destroying the node ends its watches from the other side.
    node.reset();
    EXPECT_FALSE(kept.token.isWatching());
    kept.token.reset(); // after the node went: nothing to end, no fault
}

TEST(QJNodeWatchTest, ACallbackMayEndWatchesOrDropTheNode)
{
    auto node = QJNode::make<HookNode>();
    Heard ended;
    // Registered before ended, so it runs first and resets ended's token in the middle of the
    // announcement.
    QJNodeObservers::Token first =
        node->observeValueForKeyPath(QStringLiteral("locked"), [&](const QVariant &) { ended.token.reset(); });
    watch(node, QStringLiteral("locked"), ended);
    Heard kept;
    watch(node, QStringLiteral("locked"), kept);
    node->setLocked(true);
    // ended hears nothing from the announcement in which its watch was ended, while kept,
    // registered later, still hears true.
    EXPECT_TRUE(ended.values.isEmpty());
    EXPECT_EQ(kept.values, (QVariantList{true}));

    // The first watcher drops the node's last owner: later watchers hear nothing.
    QJNode *raw = node.get();
    first = node->observeValueForKeyPath(QStringLiteral("hidden"), [&](const QVariant &) { node.reset(); });
    Heard late;
    watch(node, QStringLiteral("hidden"), late);
    raw->setHidden(true);
    // The callback left node empty; late, registered after it, was never called and no longer
    // watches.
    EXPECT_EQ(node, nullptr);
    EXPECT_TRUE(late.values.isEmpty());
    EXPECT_FALSE(late.token.isWatching());
}

} // namespace
