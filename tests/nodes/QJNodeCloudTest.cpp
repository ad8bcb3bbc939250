/*
 * Tests cloud elements, which show content from a remote item, and picture cloud elements against
 * a local HTTP server that answers one item's JSON. The fixture installs a shared cloud client,
 * whose host monitor always answers reachable, and a shared opener whose recorded addresses the
 * tests read. Work runs on a manual scheduler: deferred background fetches run when runBackground
 * is called, and main-thread follow-ups when advance is called. The tests check preview and
 * published markup, caching of fetched JSON, re-rendering through the editor and the archive round
 * trip.
 */
#include "QJNodeTestSupport.h"
#include "QJNodeTextTestSupport.h"
#include "support/QJLocalHttpServer.h"

#include "foundation/QJLog.h"
#include "foundation/QJManualScheduler.h"
#include "nodes/QJCloudClient.h"
#include "nodes/QJHostMonitor.h"
#include "nodes/QJNodeCloud.h"
#include "nodes/QJNodeCloudImage.h"

#include <QThread>

#include <thread>

#include <gtest/gtest.h>

namespace {

class UpMonitor : public QJHostMonitor
{
public:
    // Always reachable, so the tests do not depend on the machine's network state.
    bool reachable() override { return true; }
};

// Counts the preview writes of the element.
class CountingEditor : public FakeEditor
{
public:
    // Keeps only the id of each outer-markup replacement; the markup itself is dropped.
    void replaceOuterHTML(const QString &id, const QString &) override { outer << id; }
    QStringList outer;
};

// Shared end of the placeholder markup, following the drop image's address.
const QString placeholderTail = QStringLiteral(
    "' /><h3 style='color:#aaa; text-align:center; margin:5px auto;'>Drag from Cairns Cloud</h3>");

class QJNodeCloudTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shared client and opener are set for each test and cleared in TearDown so none
        // carries over to the next.
        QJCloudClient::setShared(client);
        QJURLOpener::setShared(opener);
        page->editor = editor;
        // The server answers only this path; fetches() counts requests to it.
        server.answer("/items/9/json",
                      {.body = R"({"html":"<p>Y</p>","title":"Nine"})", .contentType = "application/json"});
    }
    void TearDown() override
    {
        QJCloudClient::setShared(nullptr);
        QJURLOpener::setShared(nullptr);
    }


    // A cloud element with nid 4 inside a block inside the page root.
    std::shared_ptr<QJNodeCloud> cloudInTree(const QString &address = QString())
    {
        // Held in the fixture so the tree's root outlives this call and tests can read its hooks.
        grandparent = QJNode::make<HookNode>();
        auto parent = QJNode::make();
        auto node = QJNode::make<QJNodeCloud>();
        node->setNid(QStringLiteral("4"));
        node->setUid(QStringLiteral("U4"));
        grandparent->addNode(parent);
        parent->addNode(node);
        node->setPlugin(page);
        node->setContentURLString(address);
        // Advancing one tick runs main-thread work queued by the setup; the editor and hook
        // records are then cleared so tests see only their own effects.
        scheduler->advance(1);
        editor->outer.clear();
        grandparent->hooks.clear();
        return node;
    }

    QString item() const { return server.url(QStringLiteral("/items/9")); }
    int fetches() const { return server.requests(QStringLiteral("/items/9/json")); }

    QJManualSchedulerScope scheduler;
    QJLocalHttpServer server;
    std::shared_ptr<QJCloudClient> client =
        std::make_shared<QJCloudClient>(QJCloudLimits{}, std::make_shared<UpMonitor>());
    std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();
    std::shared_ptr<CountingEditor> editor = std::make_shared<CountingEditor>();
    std::shared_ptr<TextPage> page = std::make_shared<TextPage>();
    std::shared_ptr<HookNode> grandparent;
};

TEST_F(QJNodeCloudTest, UnlinkedElementInvitesADrop)
{
    auto node = cloudInTree();
    // With no address the preview is the drop placeholder image plus its heading.
    EXPECT_EQ(node->innerPreview(),
              QStringLiteral("<img class='imageStyle' src='") + client->dropImageURL().toString() + placeholderTail);
    EXPECT_EQ(node->cloudTitle(), QStringLiteral("Drag a cairn from Cairns Cloud to link cloud content."));
    // Published markup is empty and nothing is cached.
    EXPECT_EQ(node->contentHTMLWithPrefix(QString(), page), QStringLiteral(""));
    EXPECT_TRUE(node->innerCache().isNull());
    EXPECT_EQ(node->cssEach(), QStringLiteral("\n#cairns_in_4_p1 {\n}\n"));
    EXPECT_EQ(node->commentHTML(), QStringLiteral("<!-- Cairns Cloud Content 4 -->"));
    EXPECT_EQ(node->descriptionWithPrefix(QStringLiteral("  ")), QStringLiteral("  Cloud(4)\n"));
    EXPECT_EQ(node->description(), QStringLiteral("Cloud(4)\n"));
    EXPECT_EQ(node->tag(), QStringLiteral("content"));
    EXPECT_TRUE(node->mezClass().endsWith(QStringLiteral(" node")));
    EXPECT_TRUE(node->requiresPhp());
    EXPECT_FALSE(node->images());
    // Default sizes: height 100 at width 300, width 100, no margin.
    EXPECT_EQ(node->heightWithWidth(300), 100.0f);
    EXPECT_EQ(node->width(), 100);
    EXPECT_EQ(node->marginWidth(), 0);
    // No item: editing opens the user page, which is not set.
    node->cloudGoto();
    EXPECT_TRUE(opener->opened.isEmpty());
    // No request is made for an unlinked element.
    EXPECT_EQ(server.totalRequests(), 0);
}

TEST_F(QJNodeCloudTest, PreviewMarkupEditingOrNot)
{
    auto node = cloudInTree(item());
    node->setCachedContentString(QStringLiteral("<p>Y</p>"));
    // The preview nests three divs, outer, class and inner, all carrying uid U4, with the content
    // passed through filterPreview.
    const QString head = "<div class='out' id='cairns_out_4_p1' uid='U4' style='" + node->outStyleForPublish(false)
                         + "' >";
    EXPECT_EQ(node->previewHTML(),
              head + "<div class='" + node->mezClass()
                  + "' id='slice_mez_4_p1' uid='U4' ><div tag='node' uid='U4' id='cairns_in_4_p1' style=' "
                    "min-height:20px;min-width:125px;' >"
                  + QJNode::filterPreview(QStringLiteral("<p>Y</p>")) + "</div></div></div>");
    // Turning editing on opens the item's edit page and swaps the content for a notice.
    node->setEditing(true);
    EXPECT_EQ(opener->opened, QStringList{item() + QStringLiteral("/edit")});
    EXPECT_EQ(node->previewHTML(),
              head + "<h3 style='color:#aaa; text-align:center; margin:5px auto;'>Editing in Cairns Cloud<br>Click "
                     "Done when finished.</h3></div>");
}

// Site markup is the runtime's snippet alone, with the addresses escaped for
// PHP; the comment, indent and line-break settings change nothing.
TEST_F(QJNodeCloudTest, PublishedMarkupTable)
{
    const struct
    {
        const char *address;
        bool settingsOn;
        const char *markup;
    } cases[] = {
        {"https://cloud.example/items/9", false,
         "<?php\n$cairn = new CloudCairn('https://cloud.example/items/9/preview', 'files/cloud_cache');\n"
         "$cairn->render();\n?>\n"},
        {"https://cloud.example/items/9", true,
         "<?php\n$cairn = new CloudCairn('https://cloud.example/items/9/preview', 'files/cloud_cache');\n"
         "$cairn->render();\n?>\n"},
        {"https://cloud.example/it's\\9", false,
         "<?php\n$cairn = new CloudCairn('https://cloud.example/it\\'s\\\\9/preview', 'files/cloud_cache');\n"
         "$cairn->render();\n?>\n"},
    };
    // The third case shows escaping for the single-quoted PHP string: the address it's\9 appears
    // as it\'s\\9, a backslash before the quote and each backslash doubled.
    for (const auto &c : cases) {
        TextMarkupSettings settings(c.settingsOn, c.settingsOn, c.settingsOn);
        auto node = cloudInTree(QString::fromUtf8(c.address));
        EXPECT_EQ(node->contentHTMLWithPrefix(QStringLiteral("  "), page), QString::fromUtf8(c.markup));
    }
    // In preview mode, the stored copy; none is the empty string.
    page->params = QVariantMap{{QStringLiteral("mode"), QStringLiteral("preview")}};
    // Background work is held so no fetch can fill the copy before the checks.
    scheduler->deferBackground(true);
    auto node = cloudInTree(QStringLiteral("https://cloud.example/items/9"));
    // In preview mode with no stored copy, innerHTML is empty.
    EXPECT_EQ(node->innerHTML(), QStringLiteral(""));
    node->setCachedContentString(QStringLiteral("<p>c</p>"));
    EXPECT_EQ(node->contentHTMLWithPrefix(QString(), page), QStringLiteral("<p>c</p>"));
}

// The stored copy shows at once; one fetch replaces it and re-renders once;
// after that renders find the cached item and fetch nothing.
TEST_F(QJNodeCloudTest, StaleCopyFirstThenOneRerenderAndNoMoreFetches)
{
    auto node = cloudInTree(item());
    node->setCachedContentString(QStringLiteral("<p>X</p>"));
    scheduler->deferBackground(true);
    // The stored copy shows at once while the fetch waits in the background queue.
    EXPECT_EQ(node->innerPreview(), QStringLiteral("<p>X</p>"));
    // One background task ran and made one request.
    EXPECT_EQ(scheduler->runBackground(), 1);
    EXPECT_EQ(fetches(), 1);
    // Advancing delivers the result on the main thread, which replaces the element's outer markup
    // once in the editor.
    scheduler->advance(1);
    EXPECT_EQ(editor->outer, QStringList{node->outerElementId()});
    EXPECT_EQ(node->innerPreview(), QStringLiteral("<p>Y</p>"));
    // A second round finds the item cached: no new request and no second re-render.
    scheduler->runBackground();
    scheduler->advance(1);
    EXPECT_EQ(editor->outer.size(), 1);
    EXPECT_EQ(fetches(), 1);
    EXPECT_EQ(node->cloudTitle(), QStringLiteral("Nine"));

    // Archiving after the fetch keeps the fresh copy and the address.
    const auto back = std::dynamic_pointer_cast<QJNodeCloud>(
        QJNode::nodeWithArchivedData(QJNode::archivedDataWithNode(node)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cachedContentString(), QStringLiteral("<p>Y</p>"));
    EXPECT_EQ(back->contentURLString(), item());

    // A second element on the same item reads the cached JSON.
    auto other = cloudInTree(item());
    other->innerPreview();
    scheduler->runBackground();
    EXPECT_EQ(other->cachedContentString(), QStringLiteral("<p>Y</p>"));
    EXPECT_EQ(fetches(), 1);

    // Refresh and the end of editing drop the shared entry: the next render of
    // either element fetches again.
    node->cloudRefresh();
    other->innerPreview();
    scheduler->runBackground();
    EXPECT_EQ(fetches(), 2);
    // Ending editing drops the entry as well, so the next render brings the count to 3.
    other->setEditing(true);
    other->setEditing(false);
    node->innerPreview();
    scheduler->runBackground();
    EXPECT_EQ(fetches(), 3);
    // Runs main-thread work left by the last fetch before the test ends.
    scheduler->advance(1);
}

// The fetch holds the element; one removed meanwhile is let go on the main thread.
TEST_F(QJNodeCloudTest, AnElementDroppedMidFetchDiesOnTheMainThread)
{
    // Records the thread its destructor runs on, through a shared slot that outlives the node.
    struct Watched : QJNodeCloud
    {
        explicit Watched(Key key) : QJNodeCloud(key) {}
        ~Watched() override { *diedOn = QThread::currentThread(); }
        std::shared_ptr<QThread *> diedOn = std::make_shared<QThread *>(nullptr);
    };
    auto node = QJNode::make<Watched>();
    node->setContentURLString(item());
    const auto diedOn = node->diedOn;
    scheduler->deferBackground(true);
    node->innerPreview();
    // The test drops its only pointer while the fetch is queued, leaving the fetch as the holder.
    node.reset();
    // Runs the fetch on another thread; the node must not be destroyed there, only when
    // main-thread work runs.
    std::thread([this] { scheduler->runBackground(); }).join();
    EXPECT_EQ(*diedOn, nullptr);
    scheduler->advance(1);
    EXPECT_EQ(*diedOn, QThread::currentThread());
}

TEST_F(QJNodeCloudTest, ArchiveKeysAndAnAddressSetByKeyPath)
{
    auto node = cloudInTree();
    // The address may be set by key path.
    node->setValueForKeyPath(item(), QStringLiteral("contentURLString"));
    EXPECT_EQ(node->contentURLString(), item());
    // The stored copy is not for drops to set, on this element or the text element.
    node->setValueForKeyPath(QStringLiteral("<script>"), QStringLiteral("cachedContentString"));
    EXPECT_NE(node->cachedContentString(), QStringLiteral("<script>"));
    // The text element also takes the address by key path, and its stored copy stays null.
    auto text = QJNode::make<QJNodeText>();
    text->setValueForKeyPath(item(), QStringLiteral("contentURLString"));
    text->setValueForKeyPath(QStringLiteral("<script>"), QStringLiteral("cachedContentString"));
    EXPECT_EQ(text->contentURLString(), item());
    EXPECT_TRUE(text->cachedContentString().isNull());

    // An unlinked element archives with null address and copy, not empty strings.
    const auto empty = std::dynamic_pointer_cast<QJNodeCloud>(
        QJNode::nodeWithArchivedData(QJNode::archivedDataWithNode(QJNode::make<QJNodeCloud>())));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->contentURLString().isNull());
    EXPECT_TRUE(empty->cachedContentString().isNull());
}

} // namespace

namespace {

class QJNodeCloudImageTest : public QJNodeCloudTest
{
protected:
    // Builds a picture element with nid 4 on the test page and no parent; null arguments give null
    // strings.
    std::shared_ptr<QJNodeCloudImage> imageOnPage(const char *address, const char *extension)
    {
        auto node = QJNode::make<QJNodeCloudImage>();
        node->setNid(QStringLiteral("4"));
        node->setPlugin(page);
        node->setContentURLString(address ? QString::fromUtf8(address) : QString());
        node->setExtension(extension ? QString::fromUtf8(extension) : QString());
        return node;
    }
};

TEST_F(QJNodeCloudImageTest, PreviewAndSiteMarkupTable)
{
    // Placeholder expected where a case has no preview.
    const QString placeholder =
        QStringLiteral("<img class='imageStyle' src='") + QJNode::make<QJNodeCloudImage>()->dropImageURL().toString()
        + placeholderTail;
    const struct
    {
        const char *address;
        const char *extension;
        const char *preview; // nullptr: the placeholder
        const char *site;
    } cases[] = {
        {nullptr, nullptr, nullptr, "<div class='centered_image' ></div>"},
        {"https://cloud.example/items/9", nullptr, nullptr, "<div class='centered_image' ></div>"},
        {"https://cloud.example/items/9", "png", "<img class='imageStyle' src='https://cloud.example/items/9/image.png' />",
         "<div class='centered_image' ><?php\n$cairn = new CloudImage('https://cloud.example/items/9/json', 'png', "
         "'files/cloud_cache');\n$cairn->render();\n?>\n<img class='imageStyle' src='files/cloud_cache/9.png' "
         "alt='Cairns Image 4' />\n</div>"},
        {"https://cloud.example/it's\\x/p-1.b_2", "JPG",
         "<img class='imageStyle' src='https://cloud.example/it&#39;s\\x/p-1.b_2/image.JPG' />",
         "<div class='centered_image' ><?php\n$cairn = new CloudImage('https://cloud.example/it\\'s\\\\x/p-1.b_2/json', "
         "'JPG', 'files/cloud_cache');\n$cairn->render();\n?>\n<img class='imageStyle' "
         "src='files/cloud_cache/p-1.b_2.JPG' alt='Cairns Image 4' />\n</div>"},
        // Names that would leave the cache folder or make server code count as missing.
        {"https://cloud.example/items/9", "php", nullptr, "<div class='centered_image' ></div>"},
        {"https://cloud.example/items/9", "png.php", nullptr, "<div class='centered_image' ></div>"},
        {"https://cloud.example/items/..", "png", nullptr, "<div class='centered_image' ></div>"},
        {"https://cloud.example/items/.htaccess", "png", nullptr, "<div class='centered_image' ></div>"},
        {"https://cloud.example/items/a'b", "png", nullptr, "<div class='centered_image' ></div>"},
    };
    // No address or no extension gives the placeholder and an empty centered div. A linked png
    // shows the item's image.png and site PHP that caches the file under files/cloud_cache, named
    // after the address's last segment, as in 9.png. Extensions or segments that could run as
    // server code or leave the folder are refused, and a quote is escaped as &#39; in the preview.
    for (const auto &c : cases) {
        QJLogCapture log;
        auto node = imageOnPage(c.address, c.extension);
        EXPECT_EQ(node->innerPreview(), c.preview ? QString::fromUtf8(c.preview) : placeholder) << c.address;
        EXPECT_EQ(node->contentHTMLWithPrefix(QStringLiteral("  "), page), QString::fromUtf8(c.site)) << c.address;
        // A refusal is a case with both address and extension but no preview; exactly those log
        // one no-picture-name line.
        const bool refused = c.address && c.extension && !c.preview;
        EXPECT_EQ(log.lines().filter(QStringLiteral("no picture name")).size(), refused ? 1 : 0) << c.address;
    }
    // None of these cases made a request.
    EXPECT_EQ(server.totalRequests(), 0);

    // In preview mode the service's picture is shown directly.
    page->params = QVariantMap{{QStringLiteral("mode"), QStringLiteral("preview")}};
    // Preview mode shows the remote picture directly; without an extension there is nothing to
    // show.
    EXPECT_EQ(imageOnPage("https://cloud.example/items/9", "gif")->innerHTML(),
              QStringLiteral("<img class='imageStyle' src='https://cloud.example/items/9/image.gif' />"));
    EXPECT_EQ(imageOnPage("https://cloud.example/items/9", nullptr)->innerHTML(), QStringLiteral(""));
}

// Unlike the plain cloud element, the picture writes the comment lines.
TEST_F(QJNodeCloudImageTest, CommentsIndentsAndLineBreaksWhenSwitchedOn)
{
    // With all three switches on, the comment line comes before and after the markup, and inner
    // lines are indented two spaces more than the prefix.
    TextMarkupSettings settings(true, true, true);
    auto node = imageOnPage(nullptr, nullptr);
    EXPECT_EQ(node->contentHTMLWithPrefix(QStringLiteral("  "), page),
              QStringLiteral("\n  <!-- Cairns Cloud Content 4 -->\n    <div class='centered_image' >\n    \n    "
                             "</div>\n  <!-- Cairns Cloud Content 4 -->\n\n"));
    EXPECT_EQ(node->plugin(), page);
}

TEST_F(QJNodeCloudImageTest, TitleRefreshAndArchive)
{
    auto node = imageOnPage(nullptr, nullptr);
    EXPECT_EQ(node->cloudTitle(), QStringLiteral("Drag an image cairn from Cairns Cloud."));
    EXPECT_EQ(node->description(), QStringLiteral("CloudImage(4)\n"));
    node->setValueForKeyPath(item(), QStringLiteral("contentURLString"));
    node->setValueForKeyPath(QStringLiteral("png"), QStringLiteral("extension"));
    // After both keys are set, the title is the item's Nine with one request made.
    EXPECT_EQ(node->cloudTitle(), QStringLiteral("Nine"));
    EXPECT_EQ(fetches(), 1);
    // Refresh drops the cached entry: the preview is built from the address alone and makes no
    // request, while the title asks again, bringing the count to 2.
    node->cloudRefresh();
    EXPECT_EQ(node->innerPreview(), "<img class='imageStyle' src='" + item() + "/image.png' />");
    EXPECT_EQ(fetches(), 1);
    EXPECT_EQ(node->cloudTitle(), QStringLiteral("Nine"));
    EXPECT_EQ(fetches(), 2);

    // Archive round trip with and without an extension; a missing extension comes back null.
    for (const char *extension : {"png", static_cast<const char *>(nullptr)}) {
        auto linked = imageOnPage("https://cloud.example/items/9", extension);
        const auto back = std::dynamic_pointer_cast<QJNodeCloudImage>(
            QJNode::nodeWithArchivedData(QJNode::archivedDataWithNode(linked)));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->contentURLString(), QStringLiteral("https://cloud.example/items/9"));
        EXPECT_EQ(back->extension(), extension ? QString::fromUtf8(extension) : QString());
    }
    // Runs main-thread work left by the fetches before the test ends.
    scheduler->advance(1);
}

} // namespace
