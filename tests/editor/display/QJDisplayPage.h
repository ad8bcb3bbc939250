#pragma once

#include "editor/controllers/QJCairnsKitPluginViews.h"
#include "editor/controllers/QJMainViewController.h"
#include "editor/views/QJWebControlView.h"
#include "editor/views/QJWebView.h"
#include "foundation/QJPropertyList.h"
#include "page/QJCairnsKitPlugin.h"
#include "kit/library/LibController.h"
#include "nodes/QJPageFilePictures.h"
#include "nodes/QJTopNode.h"
#include "support/QJPixelColour.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

// One page shown in the editor as the host shows it: the page object's views
// in a window, the preview a real web view, its root given to the controller.
class QJDisplayPage
{
public:
    // The sample site's page made from its saved template ("home", "about"),
    // its pictures taken from the site folder into the store, as the site's
    // document takes them (the pages without pictures need no store).
    static std::shared_ptr<QJTopNode> samplePage(const QString &name,
                                                 const std::shared_ptr<QJCairnsImageSaving> &store = nullptr)
    {
        const QString source = qEnvironmentVariable("CAIRNS_SOURCE_DIR");
        static const int blocks = LibController::addItemsInFolder(source + QStringLiteral("/examples/blocks"));
        EXPECT_GT(blocks, 0);
        QString problem;
        const QVariant plist =
            QJPropertyList::readFile(source + QStringLiteral("/examples/site/%1.plist").arg(name), &problem);
        const QJPageFilePictures::Scope pictures(source + QStringLiteral("/examples/site"));
        auto root = QJNode::make<QJTopNode>();
        if (store)
            root->setSandwichController(store);
        root->addTemplateCairns(plist.toMap().value(QStringLiteral("cairns")).toList(), nullptr);
        return root;
    }

    explicit QJDisplayPage(const std::shared_ptr<QJTopNode> &pageRoot, QSize size = QSize(1000, 700))
        : root(pageRoot)
    {
        QJCairnsKitPluginViews::install([](QWidget *parent) { return new QJWebView(parent); });
        root->setPlugin(page);
        window = static_cast<QWidget *>(page->userInteractionAndEditingView());
        window->resize(size);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        views = static_cast<QJCairnsKitPluginViews *>(page->views());
        controller = views->nodeController();
        webView = static_cast<QJWebView *>(views->webView());
        controller->populateWithNewRootNode(root);
        QSignalSpy loaded(webView, &QJWebView::documentLoaded);
        page->pluginWasSelected();
        EXPECT_TRUE(loaded.wait(30000));
        waitForSnapshot();
    }

    ~QJDisplayPage() { QJPageViews::setFactory(nullptr); }

    // Waits until the mirror has taken a snapshot after the one it holds now.
    bool waitForSnapshot(int milliseconds = 10000)
    {
        const quint64 generation = webView->layoutMirror().generation();
        return QTest::qWaitFor([&] { return webView->layoutMirror().generation() > generation; }, milliseconds);
    }

    // Shows a document of the test's own in place of the page, until the
    // mirror holds the element with the id.
    bool showFixture(const QString &html, const QString &id)
    {
        webView->loadDocument(html, QUrl(QStringLiteral("file:///")));
        return waitForSnapshot()
            && QTest::qWaitFor([&] { return webView->layoutMirror().element(id).has_value(); }, 10000);
    }

    // Runs a script in the editor's world and waits for its answer.
    QVariant evaluate(const QString &script)
    {
        QVariant answer;
        bool done = false;
        webView->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &value) {
            answer = value;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
        return answer;
    }

    QImage screenshot() { return webView->grab().toImage(); }

    // Within a few steps of the colour in each channel.
    static bool isColour(QRgb pixel, QColor colour) { return ::isColour(pixel, colour); }

    std::shared_ptr<QJTopNode> root;
    std::shared_ptr<QJCairnsKitPlugin> page = QJCairnsKitPlugin::make();
    QWidget *window = nullptr;
    QJCairnsKitPluginViews *views = nullptr;
    std::shared_ptr<QJMainViewController> controller;
    QJWebView *webView = nullptr;
};
