/*
 * Checks the editing-preview side of a node: its element ids and classes, and the filter that
 * disarms scripts, embedded media and form controls in preview markup. It also covers the
 * empty-container filler, the inner-markup caches, and live updates sent to the editor. The
 * live-update fixture attaches a child to a top node and gives the root a FakePlugin whose editor
 * is a RecordingEditor, which logs each write as text. Time is driven by hand through a
 * QJManualSchedulerScope, so timers fire only when a test advances the clock. Requests made within
 * one interval end in a single set of writes.
 */
#include "QJNodeTestSupport.h"
#include "QJOutputFixtures.h"

#include "foundation/QJManualScheduler.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeContainer.h"
#include "nodes/QJTopNode.h"

#include <gtest/gtest.h>

namespace {

TEST(QJNodePreview, IdsAndClasses)
{
    auto node = QJNode::make();
    node->setNid(QStringLiteral("5"));
    // A node with no plug-in uses "cairns" as its page id, which ends each element id.
    EXPECT_EQ(node->innerElementId(), QStringLiteral("cairns_in_5_cairns"));
    EXPECT_EQ(node->mezElementId(), QStringLiteral("slice_mez_5_cairns"));
    EXPECT_EQ(node->outerElementId(), QStringLiteral("cairns_out_5_cairns"));
    EXPECT_EQ(node->viewMode(), 2u);
    EXPECT_EQ(node->innerElementClass(), QString());
    EXPECT_EQ(node->mezClass(), QStringLiteral("mez grande"));

    const struct
    {
        int hover;
        const char *outClass;
    } hovers[] = {{0, "out"}, {1, "out hover above"}, {2, "out hover below"}, {3, "out hover inside"}};
    // Hover states 0 to 3 give the plain "out" class, then the above, below and inside variants.
    for (const auto &h : hovers) {
        node->setHoverState(h.hover);
        EXPECT_EQ(node->outClass(), QLatin1String(h.outClass));
    }

    auto page = std::make_shared<FakePlugin>();
    auto editor = std::make_shared<RecordingEditor>();
    page->editor = editor;
    node->setPlugin(page);
    // The node counts as selected because the editor's selected node is this node; the mez class
    // then lists selected, hidden and global before "grande".
    editor->selected = node;
    node->setLocked(false);
    node->setHidden(true);
    node->setGlobalContent(true);
    EXPECT_EQ(node->mezClass(), QStringLiteral("mez selected hidden global grande"));
    // A container has no mez class at all.
    EXPECT_EQ(QJNode::make<QJNodeContainer>()->mezClass(), QString());
}

TEST(QJNodePreview, FilterTable)
{
    // The opening of the box that replaces an iframe.
    const QString box = QStringLiteral("Frame<br><span");
    // One filter case: the input, a text the output must hold, and a text it must not hold,
    // nullptr meaning none.
    const struct
    {
        const char *input;
        const char *contains;
        const char *absent;
    } cases[] = {
        {"<SCRIPT>x</SCRIPT>", "&lt;script>x&lt;/script>", "<SCRIPT"},
        {"<embed src=a>", "&lt;embed src=a>", "<embed"},
        {"@IMPORT url(a.css);", "&#64;import url(a.css);", "@"},
        {"<input type=text>", "<input tabindex='-1'  type=text>", nullptr},
        {"<TEXTAREA>", "<textarea tabindex='-1' >", nullptr},
        {"<iframe src='x'></iframe>", "Disabled in edit mode.</span><br><!--  src='x'>--></div>", nullptr},
        // The bare tag is boxed too, so its closing "-->" has an opening to close.
        {"<iframe></iframe>", "<br><!-- >--></div>", nullptr},
        {"<IFRAME\tsrc=y></IFRAME>", "<!-- \tsrc=y>--></div>", nullptr},
        {"<videos>", "<videos>", "Video<br>"},
        {"<video src=v>", "Video<br>", "<video"},
    };
    // Script and embed tags are lowercased, with their "<" written as "&lt;", and "@import" has
    // its "@" written as "&#64;". Input and textarea tags get tabindex='-1' added, while iframe
    // and video tags become a labelled box with the tag's attributes kept inside an HTML comment.
    // "<videos>" is left alone, so a tag name must end where the listed name ends.
    for (const auto &c : cases) {
        const QString out = QJNode::filterPreview(QLatin1String(c.input));
        EXPECT_TRUE(out.contains(QLatin1String(c.contains))) << c.input << " -> " << qPrintable(out);
        if (c.absent) {
            EXPECT_FALSE(out.contains(QLatin1String(c.absent))) << c.input << " -> " << qPrintable(out);
        }
    }
    EXPECT_TRUE(QJNode::filterPreview(QStringLiteral("<iframe src='x'>")).contains(box));
    // An empty input gives an empty string.
    EXPECT_EQ(QJNode::filterPreview(QString()), QStringLiteral(""));
}

// The filter runs all its rules in one scan; that must equal the rules run as
// separate replace-alls in their order, whatever the neighbours of a match.
TEST(QJNodePreview, FilterOneScanEqualsPassesInOrder)
{
    // Inputs where matches touch, nest, repeat or break off, so a scan that resumed in the wrong
    // place after a match would differ from the passes.
    const char *inputs[] = {
        "<video</object>",  "<iframe</video>",      "<object@import x", "<OBJECT >a</Object></object >",
        "</script><script", "<scriptx</scriptx",    "<inputs<select>",  "<textarea\n<embed/>",
        "@@import@IMPORT",  "<audio\t<audio",      "<video",           "a<</audio>>b",
        "<<iframe >",       "no markup at all",     "",                 "<object><video><audio><iframe>",
    };
    // The filter's rules as separate passes in order: box the object, video, audio and iframe tags
    // with their labels, disable script and embed, disable "@import", then fix the form tags. Each
    // pass works on the previous pass's result.
    const auto passes = [](QString text) {
        const std::pair<const char *, const char *> boxed[] = {
            {"object", "Flash"}, {"video", "Video"}, {"audio", "Audio"}, {"iframe", "Frame"}};
        for (const auto &[tag, label] : boxed)
            text = QJNode::stringByReplacingTag(QLatin1String(tag), text, QLatin1String(label));
        for (const char *tag : {"script", "embed"})
            text = QJNode::stringByDisablingTag(QLatin1String(tag), text);
        text = QJNode::stringByDisablingAt(QStringLiteral("import"), text);
        for (const char *tag : {"input", "textarea", "select"})
            text = QJNode::stringByFixingFormTag(QLatin1String(tag), text);
        return text;
    };
    for (const char *input : inputs) {
        const QString text = QString::fromLatin1(input);
        EXPECT_EQ(QJNode::filterPreview(text), passes(text)) << input;
    }
}

TEST(QJNodePreview, EmptyContainerAndCaches)
{
    auto root = QJNode::make<QJNodeContainer>();
    // A container with no children previews a filler and has no cache before any render.
    EXPECT_TRUE(root->innerPreview().contains(QStringLiteral("cairnsEmptyFiller")));
    EXPECT_TRUE(root->innerCache().isNull());

    auto left = QJNode::make<QJNodeContainer>();
    auto right = QJNode::make<QJNodeContainer>();
    auto leaf = QJNode::make();
    leaf->setTemplateHTML(QStringLiteral("leaf"));
    left->addNode(leaf);
    right->addNode(QJNode::make());
    root->addNode(left);
    root->addNode(right);
    // Rendering the root fills the inner cache of the containers under it.
    root->innerPreview();
    EXPECT_FALSE(right->innerCache().isNull());
    // Flushing the leaf clears its own cache and those of its ancestors, but not the sibling
    // container's.
    leaf->flushInnerCache();
    EXPECT_TRUE(leaf->innerCache().isNull());
    EXPECT_TRUE(left->innerCache().isNull());
    EXPECT_TRUE(root->innerCache().isNull());
    EXPECT_FALSE(right->innerCache().isNull());
}

class QJNodeLiveUpdateTest : public testing::Test
{
protected:
    // The editor is attached to the page before the plug-in is set. The clock is then advanced to
    // run the refresh those edits asked for, and its writes are dropped, so each test sees only
    // its own.
    void SetUp() override
    {
        page->editor = editor;
        root->addNode(node);
        root->setPlugin(page);
        // The tree edits above asked for a refresh of the root.
        clock->advance(1);
        editor->writes.clear();
    }

    // Declared first, so the scheduler is built before the nodes and destroyed after them.
    QJManualSchedulerScope clock;
    std::shared_ptr<FakePlugin> page = std::make_shared<FakePlugin>();
    std::shared_ptr<RecordingEditor> editor = std::make_shared<RecordingEditor>();
    std::shared_ptr<QJTopNode> root = QJNode::make<QJTopNode>();
    std::shared_ptr<QJNode> node = QJNode::make();
};

TEST_F(QJNodeLiveUpdateTest, RequestsWithinTheIntervalMakeOneWrite)
{
    // Ten rounds of refresh and display requests, each 0.004 of clock time apart, followed by 0.05
    // more to let the timer run.
    for (int i = 0; i < 10; ++i) {
        node->setNeedsRefresh();
        node->setNeedsDisplay();
        clock->advance(0.004);
    }
    clock->advance(0.05);
    // All of them come out as one refresh of the outer element, then one class write for the mez
    // element and one for the outer element.
    EXPECT_EQ(editor->writes.join(QLatin1Char('|')).toStdString(),
              (QStringList{QStringLiteral("outer ") + node->outerElementId(),
                           QStringLiteral("class %1=%2").arg(node->mezElementId(), node->mezClass()),
                           QStringLiteral("class %1=out").arg(node->outerElementId())})
                  .join(QLatin1Char('|'))
                  .toStdString());
}

TEST_F(QJNodeLiveUpdateTest, HoverChangesScheduleOnlyOnChange)
{
    // Setting the same hover state twice schedules a single timer.
    node->changeHoverState(3);
    node->changeHoverState(3);
    EXPECT_EQ(clock->pendingTimerCount(), 1);
    clock->advance(0.06);
    EXPECT_EQ(editor->writes.last(), QStringLiteral("class %1=out hover inside").arg(node->outerElementId()));
    // With the state already 3, asking for 3 again schedules nothing.
    node->changeHoverState(3);
    EXPECT_EQ(clock->pendingTimerCount(), 0);
}

TEST_F(QJNodeLiveUpdateTest, RequestDuringTheActionSchedulesAgain)
{
    // Each write asks for another display, so a request arrives while the scheduled action runs.
    editor->onWrite = [this] { node->setNeedsDisplay(); };
    node->setNeedsDisplay();
    clock->advance(0.06);
    // That request is not lost: a new timer is pending after the first run.
    EXPECT_EQ(clock->pendingTimerCount(), 1);
    clock->advance(0.06);
    // Two display runs of two class writes each make four writes.
    EXPECT_EQ(editor->writes.size(), 4);
}

TEST_F(QJNodeLiveUpdateTest, NoWriteWithoutPageParentOrEditor)
{
    auto orphan = QJNode::make();
    orphan->setPlugin(page);
    // A node with no parent is never written, even with a page.
    orphan->setNeedsRefresh(); // no parent
    node->setOuterDisplayStyle(QStringLiteral("width"), QStringLiteral("10px"));
    clock->advance(0.06);
    // Only the outer style change is written, as "style", the element id, and name=value.
    EXPECT_EQ(editor->writes, QStringList{QStringLiteral("style %1 width=10px").arg(node->outerElementId())});
    page->editor.reset();
    // With no editor on the page, a display request writes nothing.
    node->setNeedsDisplay();
    clock->advance(0.06);
    EXPECT_EQ(editor->writes.size(), 1);
}

TEST_F(QJNodeLiveUpdateTest, NodeDestroyedBeforeItsTimerWritesNothing)
{
    auto doomed = QJNode::make();
    root->addNode(doomed);
    doomed->setPlugin(page);
    const QString id = doomed->outerElementId();
    doomed->setNeedsRefresh();
    doomed->setNeedsDisplay();
    // The node leaves the tree and loses its last owner before its timers fire.
    doomed->removeFromParent();
    doomed.reset();
    clock->advance(0.06);
    // Only the root's body refresh that the removal asked for.
    EXPECT_FALSE(editor->writes.join(QLatin1Char('|')).contains(id));
}

TEST_F(QJNodeLiveUpdateTest, RootRefreshReplacesTheBody)
{
    // A refresh of the top node rewrites the page body, with the id cairnsBody, in one write.
    root->setNeedsRefresh();
    clock->advance(0.06);
    ASSERT_EQ(editor->writes.size(), 1);
    EXPECT_EQ(editor->writes.first(), QStringLiteral("body \n<body id='cairnsBody' style='"));
}

} // namespace
