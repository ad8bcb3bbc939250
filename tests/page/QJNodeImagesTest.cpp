/*
 * Tests how a node lists, checks, clears and rehomes the image references in its custom property
 * values and background image. A fake image store resolves only the names in its public names
 * list. It turns each copied-in URL into a "stored-" name, which it then also knows. Its log goes
 * to a real sandwich, so the tests can read what the node code logged. Page ties a store to a top
 * node, so nodes added under that root reach the store, while nodes left unattached show the
 * fallback behaviour.
 */
#include "foundation/QJLog.h"
#include "nodes/QJCairnsImageSaving.h"
#include "page/QJSandwich.h"
#include "nodes/QJNode.h"
#include "nodes/QJTopNode.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// A store that knows the names it was given and records what it copies in;
// its log is a real document store's.
class NamedImageStore : public QJCairnsImageSaving
{
public:
    QString addImage(const QUrl &) override { return QString(); }
    void addImage(const QUrl &, const QString &) override {}
    QUrl addCustomImage(const QUrl &url) override
    {
        copied << url;
        const QString name = QStringLiteral("stored-") + url.fileName();
        names << name;
        return QUrl(name);
    }
    // Looks up by file name alone, so the folder part of the URL plays no part.
    QUrl urlForUrl(const QUrl &url) override { return urlForFilename(url.fileName()); }
    QUrl urlForFilename(const QString &name) override
    {
        return names.contains(name) ? QUrl(QStringLiteral("file:///store/") + name) : QUrl();
    }
    std::shared_ptr<QJSandwich> qjSandwich() override { return sandwich; }
    void log(const QString &text) override { sandwich->log(text); }
    void displayFatalLog(const QString &message) override { sandwich->displayFatalLog(message); }

    QStringList names;
    QList<QUrl> copied;
    std::shared_ptr<QJSandwich> sandwich = QJSandwich::make();
};

struct Page
{
    std::shared_ptr<NamedImageStore> store = std::make_shared<NamedImageStore>();
    std::shared_ptr<QJTopNode> root = QJNode::make<QJTopNode>();
    // Nodes added under root reach this store through the root's sandwich controller.
    Page() { root->setSandwichController(store); }
    // Cleans up the sandwich the store created once the test no longer needs it.
    ~Page() { store->sandwich->cleanup(); }
};

QStringList logLines(const Page &page, const QString &fragment)
{
    // Splits the whole sandwich log into lines and keeps those containing fragment, so counts in
    // the tests are per logged message.
    return page.store->sandwich->log().split(QLatin1Char('\n')).filter(fragment);
}

// The node's own custom URLs are listed by file name with repeats kept (the two a.png) and text
// values skipped, then its background; the child's a.png and back.png are already present, so only
// b.png is added.
TEST(QJNodeImages, ListingKeepsOwnRepeatsAndChildrenNamesOnce)
{
    auto node = QJNode::make();
    node->setCustom({{"a", QUrl("file:///x/a.png")}, {"b", QStringLiteral("text")}, {"c", QUrl("a.png")}});
    node->setBackgroundImage(QUrl("file:///y/back.png"));
    auto child = QJNode::make();
    child->setCustom({{"a", QUrl("a.png")}, {"b", QUrl("b.png")}});
    child->setBackgroundImage(QUrl("back.png"));
    node->addNode(child);
    EXPECT_EQ(node->images(), (QStringList{"a.png", "a.png", "back.png", "b.png"}));
    // customImages covers only the node's own custom URLs, not its background or its children.
    EXPECT_EQ(node->customImages(), (QStringList{"a.png", "a.png"}));
}

TEST(QJNodeImages, ClearingRemovesMissingReferencesAndLogsEach)
{
    Page page;
    page.store->names = {"kept.png"};
    auto node = QJNode::make();
    node->setCustom({{"gone1", QUrl("gone1.png")}, {"gone2", QUrl("gone2.png")}, {"kept", QUrl("kept.png")}});
    auto child = QJNode::make();
    child->setBackgroundImage(QUrl("back.png"));
    node->addNode(child);
    page.root->addNode(node);

    // gone1.png, gone2.png and the child's back.png are unknown to the store, giving 3, while
    // kept.png survives.
    EXPECT_EQ(page.root->clearBrokenImages(), 3);
    EXPECT_EQ(node->custom().keys(), QStringList{"kept"});
    EXPECT_TRUE(child->backgroundImage().isEmpty());
    EXPECT_EQ(logLines(page, "QJNode::clearBrokenCustomImages: Clearing a broken image. Detail: Custom URL = ").size(), 2);
    EXPECT_EQ(logLines(page, "QJNode::clearBrokenImages: Clearing a broken image. Detail: Background Image URL = ")
                  .size(),
              1);
    // After each node logs one line per cleared reference, the top node logs one summary with the
    // total.
    EXPECT_EQ(logLines(page, "QJTopNode::clearBrokenImages: Cleared 3 broken images from a Cairns page.").size(), 1);
}

TEST(QJNodeImages, ImageDictionaryLeavesOutUnknownNames)
{
    Page page;
    page.store->names = {"known.png"};
    auto node = QJNode::make();
    node->setCustom({{"k", QUrl("known.png")}, {"u", QUrl("unknown.png")}});
    page.root->addNode(node);
    QJLogCapture log;
    // unknown.png is left out of the dictionary and reported in the log rather than stopping the
    // lookup.
    EXPECT_EQ(node->imageDictionary().keys(), QStringList{"known.png"});
    EXPECT_TRUE(log.contains(QStringLiteral("Cairns Error: imagePaths: image 'unknown.png' doesn't seem to have a url.")));
}

TEST(QJNodeImages, RehomingCopiesOnlyLocalImageFiles)
{
    QTemporaryDir dir;
    const QString image = dir.filePath("real.png");
    QImage(2, 2, QImage::Format_RGB32).save(image);
    const QString text = dir.filePath("notes.png");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();
    const QString fifo = dir.filePath("pipe.png");
    // A FIFO named like an image checks that something other than a regular file is refused, just
    // as a regular file whose contents are not an image is.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    Page page;
    // already.png is known to the store, so that reference is expected to stay as it is and not be
    // copied.
    page.store->names = {"already.png"};
    auto node = QJNode::make();
    node->setCustom({{"image", QUrl::fromLocalFile(image)},
                     {"text", QUrl::fromLocalFile(text)},
                     {"fifo", QUrl::fromLocalFile(fifo)},
                     {"stored", QUrl::fromLocalFile(dir.filePath("already.png"))}});
    node->setBackgroundImage(QUrl::fromLocalFile(image));
    page.root->addNode(node);
    QJLogCapture log;
    // The node's plugin is cleared before rehoming; the expectations show the store is still
    // reached through the page root.
    node->setPlugin(nullptr);
    node->rebaseCustomImages();
    node->rebaseBackgroundImage();

    EXPECT_EQ(node->custom().value("image").toUrl(), QUrl("stored-real.png"));
    EXPECT_EQ(node->custom().value("text").toUrl(), QUrl::fromLocalFile(text));
    EXPECT_EQ(node->custom().value("fifo").toUrl(), QUrl::fromLocalFile(fifo));
    EXPECT_EQ(node->custom().value("stored").toUrl(), QUrl::fromLocalFile(dir.filePath("already.png")));
    EXPECT_EQ(node->backgroundImage(), QUrl("stored-real.png"));
    // The text file and the FIFO each produce one such log line; the already-stored reference
    // produces none.
    EXPECT_EQ(log.lines().filter(QStringLiteral("is not a local image file")).size(), 2);
    // Only the real image went to the store: once for the custom value, once for the background.
    EXPECT_EQ(page.store->copied, (QList<QUrl>{QUrl::fromLocalFile(image), QUrl::fromLocalFile(image)}));
}

// In the editing preview a stored picture, as a property or as the block's
// background, is the page root's store's file.
TEST(QJNodeImages, PreviewShowsStoredPicturesFromThePageStore)
{
    Page page;
    page.store->names = {"stored-a.png", "stored-b.png"};
    auto node = QJNode::make();
    node->setTemplateHTML("<img src='%id=photo%'>");
    node->setCustom({{"photo", QUrl("stored-a.png")}});
    // With background mode 2 and a stored background, the style output is expected to carry the
    // store's address in a background-image url() rule.
    node->setBackgroundMode(2);
    node->setBackgroundImage(QUrl("stored-b.png"));
    page.root->addNode(node);
    QJLogCapture log;
    EXPECT_EQ(node->innerPreview(), QStringLiteral("<img src='file:///store/stored-a.png'>"));
    EXPECT_TRUE(node->inStyleForPublish(false, QString())
                    .contains(QStringLiteral("background-image: url(\"file:///store/stored-b.png\");")))
        << node->inStyleForPublish(false, QString()).toStdString();
    // Resolving both pictures through the store must log nothing that mentions the image store.
    EXPECT_TRUE(log.lines().filter(QStringLiteral("image store")).isEmpty()) << log.lines().join('\n').toStdString();
}

TEST(QJNodeImages, DetachedNodeCountsEveryReferenceAsBroken)
{
    auto node = QJNode::make();
    node->setCustom({{"a", QUrl("a.png")}});
    node->setBackgroundImage(QUrl("b.png"));
    // An empty URL never needs rebasing; a named one does when the node has no store to find it
    // in, and rebaseURL then gives an empty URL.
    EXPECT_FALSE(node->rebaseNeeded(QUrl()));
    EXPECT_TRUE(node->rebaseNeeded(QUrl("a.png")));
    EXPECT_TRUE(node->rebaseURL(QUrl("a.png")).isEmpty());
    // Without a store, both the custom a.png and the background b.png count as broken and are
    // cleared.
    EXPECT_EQ(node->clearBrokenImages(), 2);
    EXPECT_TRUE(node->custom().isEmpty());
}

} // namespace
