#pragma once

#include "page/QJCairnsKitPlugin.h"
#include "page/QJPageViews.h"
#include "page/QJPlainTextView.h"
#include "kit/QJPreviewEditor.h"

#include <QStringList>

#include <memory>

class StringView : public QJPlainTextView
{
public:
    QString text() const override { return value; }
    void setText(const QString &text) override { value = text; }
    void scrollToEnd() override { ++scrolls; }

    QString value;
    int scrolls = 0;
};

// A page's view half whose developer window exists once the interface is
// loaded; it records the calls handed on to it.
class FakeViews : public QJPageViews
{
public:
    void loadNib() override { loaded = true; }
    QObject *userInteractionAndEditingView() override { return nullptr; }
    QObject *optionsAndConfigurationView() override { return nullptr; }
    void pluginWasSelected() override {}
    void pluginWasDeselected() override {}
    QObject *cairnsDocumentWindow() const override { return nullptr; }
    std::optional<uint> viewModeSlideIndex() const override { return std::nullopt; }
    void setViewModeSlideIndex(uint) override {}
    void stopEditingAndRedisplay() override {}
    void refreshInfo() override {}
    void checkPopoverFrames() override {}
    QJPlainTextView *debugLogView() override { return loaded ? &log : nullptr; }
    QJPlainTextView *debugDumpView() override { return loaded ? &dump : nullptr; }
    void doOpenDevWindow() override { calls << QStringLiteral("open"); }
    QString previewHTML() const override { return QStringLiteral("<html>preview</html>"); }
    QString plist() const override { return QStringLiteral("<plist/>"); }
    void doDevReloadLibrary() override { calls << QStringLiteral("reload"); }

    bool loaded = false;
    StringView log;
    StringView dump;
    QStringList calls;
};

class FakeFactory : public QJPageViews::Factory
{
public:
    std::unique_ptr<QJPageViews> viewsForPage(QJCairnsKitPlugin &) override { return std::make_unique<FakeViews>(); }
    QObject *mainWindow() const override { return nullptr; }
};

// A page editor with nothing loaded: a page with one may reload.
class EmptyEditor : public QJPreviewEditor
{
public:
    std::shared_ptr<QJTopNode> root() const override { return nullptr; }
};

// Installs the fake views for the scope of a test.
class FakePageViewsScope
{
public:
    FakePageViewsScope() { QJPageViews::setFactory(factory); }
    ~FakePageViewsScope() { QJPageViews::setFactory(nullptr); }

    // The views of a page, made on first request.
    FakeViews &of(QJCairnsKitPlugin &page)
    {
        return *static_cast<FakeViews *>(page.views());
    }

    std::shared_ptr<FakeFactory> factory = std::make_shared<FakeFactory>();
};
