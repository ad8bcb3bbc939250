#include "editor/views/QJURLProtocol.h"

#include "../QJFakePreviewSurface.h"
#include "editor/controllers/QJMainViewController.h"
#include "foundation/QJManualScheduler.h"
#include "kit/QJCairnsKitPlugin.h"
#include "nodes/QJNode.h"
#include "nodes/QJTopNode.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A page registered under its guid, with one node of uid "n1".
class QJURLProtocolTest : public testing::Test
{
protected:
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

    QString pathOf(const QString &address) const { return QUrl(address).path(QUrl::FullyEncoded); }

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
        EXPECT_EQ(target.node == node, testCase.found) << testCase.name;
        if (testCase.found) {
            EXPECT_EQ(target.key, testCase.key) << testCase.name;
        }
        EXPECT_TRUE(QJURLProtocol::imageDataString(pathOf(testCase.address)).isEmpty()) << testCase.name;
    }
}

TEST_F(QJURLProtocolTest, ADestroyedControllerNoLongerAnswers)
{
    const QString path = pathOf(QStringLiteral("qjcairnspreview:///%1/n1").arg(guid));
    EXPECT_EQ(QJURLProtocol::targetForPath(path).node, node);
    controller.reset();
    EXPECT_EQ(QJURLProtocol::targetForPath(path).node, nullptr);
}

} // namespace
