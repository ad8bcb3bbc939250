#pragma once

#include "kit/QJCairnsImageSaving.h"
#include "kit/QJPreviewEditor.h"
#include "nodes/QJNode.h"
#include "nodes/QJPagePlugin.h"
#include "nodes/QJTopNode.h"

#include <QStringList>

// A page and an editor for nodes under test.
class FakeEditor : public QJPreviewEditor
{
public:
    std::shared_ptr<QJTopNode> root() const override { return pageRoot; }
    std::shared_ptr<QJTopNode> pageRoot;
};

class FakePlugin : public QJPagePlugin
{
public:
    QString pageID() const override { return QStringLiteral("page-7"); }
    std::optional<QVariantMap> exportParams() const override { return params; }
    std::shared_ptr<QJPreviewEditor> nodeController() const override { return editor; }
    bool hasDocument() const override { return document; }

    std::optional<QVariantMap> params;
    std::shared_ptr<FakeEditor> editor;
    bool document = true;
};

class FakeImageStore : public QJCairnsImageSaving
{
public:
    QString addImage(const QUrl &) override { return QString(); }
    void addImage(const QUrl &, const QString &) override {}
    QUrl addCustomImage(const QUrl &) override { return QUrl(); }
    QUrl urlForUrl(const QUrl &) override { return QUrl(); }
    QUrl urlForFilename(const QString &) override { return QUrl(); }
    std::shared_ptr<QJSandwich> qjSandwich() override { return nullptr; }
};

// A block node that records which of the later features' hooks ran, in order;
// with a journal, also "<name>:<hook>" there, to see the order across nodes.
class HookNode : public QJNode
{
public:
    explicit HookNode(Key key) : QJNode(key) {}

    void rebaseCustomImages() override { record(QStringLiteral("rebaseCustomImages")); }
    void rebaseBackgroundImage() override { record(QStringLiteral("rebaseBackgroundImage")); }
    void setupGlobals() override { record(QStringLiteral("setupGlobals")); }
    void globalPropertyChanged(const QJNotification &) override { record(QStringLiteral("globalPropertyChanged")); }
    void globalContentChanged(const QJNotification &) override { record(QStringLiteral("globalContentChanged")); }
    void broadcastGlobalPropertyForKeyPath(const QVariant &, const QString &keyPath) override
    {
        record(QStringLiteral("broadcast:") + keyPath);
    }
    void refresh() override { record(QStringLiteral("refresh")); }
    void setNeedsDisplayOnWebview() override { record(QStringLiteral("setNeedsDisplayOnWebview")); }

    QStringList hooks;
    QString name;
    std::shared_ptr<QStringList> journal;

private:
    void record(const QString &hook)
    {
        hooks << hook;
        if (journal)
            *journal << name + QLatin1Char(':') + hook;
    }
};
