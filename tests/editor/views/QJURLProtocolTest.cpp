/*
 * Tests the preview URL scheme's path lookup. A path names a page by its guid, then a node uid and
 * an optional key, and it resolves to that node only while the page's controller is alive. The
 * fixture registers a page through a main view controller over a fake preview surface. Image data
 * comes back as PNG for an image node and as nothing otherwise.
 */
#include "editor/views/QJURLProtocol.h"

#include "../QJFakePreviewSurface.h"
#include "page/QJPictureStore.h"
#include "editor/controllers/QJMainViewController.h"
#include "foundation/QJManualScheduler.h"
#include "page/QJCairnsKitPlugin.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJTopNode.h"

#include <QImage>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A page registered under its guid, with one node of uid "n1".
class QJURLProtocolTest : public testing::Test
{
protected:
    // Sets the controller up, then drains the manual main queue so work posted during setup has
    // run before any path is looked up.
    void SetUp() override
    {
        controller->setWebView(&surface);
        controller->setPlugin(page);
        node->setUid(QStringLiteral("n1"));
        root->addNode(node);
        controller->populateWithNewRootNode(root);
        controller->updateWebView();
        clock->runMainQueue();
        guid = page->guid();
    }

    // FullyEncoded keeps percent escapes in the path, so decoding is left to targetForPath:
    // "a%20b%2Fc" gives the key "a b/c", while a literal slash ends the key.
    QString pathOf(const QString &address) const { return QUrl(address).path(QUrl::FullyEncoded); }

    // Declared first, so the manual scheduler scope is built before every other member and
    // destroyed after all of them.
    QJManualSchedulerScope clock;
    QJFakePreviewSurface surface;
    std::shared_ptr<QJCairnsKitPlugin> page = QJCairnsKitPlugin::createWithSandwich(nullptr);
    std::shared_ptr<QJMainViewController> controller = std::make_shared<QJMainViewController>();
    std::shared_ptr<QJTopNode> root = QJNode::make<QJTopNode>();
    std::shared_ptr<QJNode> node = QJNode::make();
    QString guid;
};

TEST_F(QJURLProtocolTest, PathsNameANodeOfARegisteredPage)
{
    struct Case
    {
        const char *name;
        QString address;
        bool found;
        QString key;
    };
    const QList<Case> cases{
        {"without a key", QStringLiteral("qjcairnspreview:///%1/n1?1").arg(guid), true, QString()},
        {"with a key", QStringLiteral("qjcairnspreview:///%1/n1/photo?1").arg(guid), true, QStringLiteral("photo")},
        {"scheme in capitals", QStringLiteral("QJCAIRNSPREVIEW:///%1/n1/photo?1").arg(guid), true, QStringLiteral("photo")},
        {"another query", QStringLiteral("qjcairnspreview:///%1/n1/photo?2").arg(guid), true, QStringLiteral("photo")},
        {"a percent-encoded key", QStringLiteral("qjcairnspreview:///%1/n1/a%20b%2Fc").arg(guid), true,
         QStringLiteral("a b/c")},
        {"a key holding a slash stops at it", QStringLiteral("qjcairnspreview:///%1/n1/a/b").arg(guid), true,
         QStringLiteral("a")},
        {"no uid", QStringLiteral("qjcairnspreview:///%1").arg(guid), false, QString()},
        {"an empty uid", QStringLiteral("qjcairnspreview:///%1//photo").arg(guid), false, QString()},
        {"no guid", QStringLiteral("qjcairnspreview:///"), false, QString()},
        {"an unknown guid", QStringLiteral("qjcairnspreview:///nobody/n1"), false, QString()},
        {"an unknown uid", QStringLiteral("qjcairnspreview:///%1/n2").arg(guid), false, QString()},
    };
    for (const auto &testCase : cases) {
        const auto target = QJURLProtocol::targetForPath(pathOf(testCase.address));
        // A row is not found when its target does not name n1; the key is checked only for rows
        // that are found.
        EXPECT_EQ(target.node == node, testCase.found) << testCase.name;
        if (testCase.found) {
            EXPECT_EQ(target.key, testCase.key) << testCase.name;
        }
        // The plain node n1 has no picture, so every row, found or not, gives empty image data.
        EXPECT_TRUE(QJURLProtocol::imageDataString(pathOf(testCase.address)).isEmpty()) << testCase.name;
    }
}

TEST_F(QJURLProtocolTest, ADestroyedControllerNoLongerAnswers)
{
    const QString path = pathOf(QStringLiteral("qjcairnspreview:///%1/n1").arg(guid));
    EXPECT_EQ(QJURLProtocol::targetForPath(path).node, node);
    // The fixture still holds the page and the root, so it is the controller going away that stops
    // the lookup.
    controller.reset();
    EXPECT_EQ(QJURLProtocol::targetForPath(path).node, nullptr);
}

TEST_F(QJURLProtocolTest, AnImageElementAnswersItsPictureAsPng)
{
    // The picture store's folder gets a real PNG file, which the image node names and reaches
    // through the root's sandwich controller.
    const auto store = std::make_shared<PictureStore>();
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(store->folder.filePath(QStringLiteral("leaf.png"))));
    root->setSandwichController(store);
    auto image = QJNode::make<QJNodeImage>();
    image->setUid(QStringLiteral("i1"));
    image->setImageName(QStringLiteral("leaf.png"));
    // The image sits under n1 rather than directly under the root, and it is still found by its
    // uid i1.
    node->addNode(image);

    const QByteArray body = QJURLProtocol::imageDataString(pathOf(QStringLiteral("qjcairnspreview:///%1/i1?1").arg(guid)));
    // The body starts with the PNG file signature and decodes back to the same size and colour.
    ASSERT_TRUE(body.startsWith("\x89PNG"));
    const QImage served = QImage::fromData(body, "PNG");
    EXPECT_EQ(served.size(), QSize(24, 16));
    EXPECT_EQ(served.pixel(3, 3), QColor(Qt::darkCyan).rgb());
}

} // namespace
