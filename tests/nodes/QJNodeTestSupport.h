/*
 * Test doubles for node tests, which stand in for the page, the preview editor, the plugin and the
 * image store. `FakeEditor` only hands back a page root. `RecordingEditor` turns each preview
 * write into a short string in call order, so a test can compare the whole sequence at once.
 * `FakePlugin` wires a fixed page ID, optional export params and an editor into a node. `HookNode`
 * logs which overridden hooks ran, into its own list and, when given a shared journal, into a list
 * other nodes write to as well.
 */
#pragma once

#include "nodes/QJCairnsImageSaving.h"
#include "kit/QJPreviewEditor.h"
#include "nodes/QJNode.h"
#include "nodes/QJPagePlugin.h"
#include "nodes/QJTopNode.h"

#include <QStringList>

#include <functional>
#include <utility>

// A page and an editor for nodes under test.
class FakeEditor : public QJPreviewEditor
{
public:
    // Returns whatever the test stored in `pageRoot`, which is null until set.
    std::shared_ptr<QJTopNode> root() const override { return pageRoot; }
    std::shared_ptr<QJTopNode> pageRoot;
};

// Records every write the model makes to the preview, in order.
class RecordingEditor : public FakeEditor
{
public:
    std::shared_ptr<QJNode> selection() const override { return selected; }
    std::shared_ptr<QJNode> pick() const override { return picked; }
    void setClassName(const QString &id, const QString &name) override
    {
        writes << QStringLiteral("class %1=%2").arg(id, name);
        // `std::exchange` clears `onWrite` before calling it, so the callback fires on the first
        // class write only, and a class write made from inside the callback cannot re-enter it.
        if (onWrite)
            std::exchange(onWrite, nullptr)();
    }
    void setStyleProperty(const QString &id, const QString &property, const QString &value) override
    {
        writes << QStringLiteral("style %1 %2=%3").arg(id, property, value);
    }
    void replaceOuterHTML(const QString &id, const QString &) override { writes << QStringLiteral("outer ") + id; }
    // Only the first 30 characters are kept, so tests match the start of long markup rather than
    // all of it.
    void replaceBody(const QString &markup) override { writes << QStringLiteral("body ") + markup.left(30); }
    void setNeedsDisplayOnWebview() override { writes << QStringLiteral("redraw"); }

    std::shared_ptr<QJNode> selected;
    std::shared_ptr<QJNode> picked;
    QStringList writes;
    // One-shot hook run after a class-name write; other kinds of write never trigger it.
    std::function<void()> onWrite;
};

class FakePlugin : public QJPagePlugin
{
public:
    QString pageID() const override { return QStringLiteral("page-7"); }
    // `params` is an empty optional by default, so export params read as absent until a test sets
    // them.
    std::optional<QVariantMap> exportParams() const override { return params; }
    std::shared_ptr<QJPreviewEditor> nodeController() const override { return editor; }
    bool hasDocument() const override { return document; }

    std::optional<QVariantMap> params;
    std::shared_ptr<FakeEditor> editor;
    // Defaults to true, so nodes see a document unless a test turns it off.
    bool document = true;
};

// An image store with no storage: every method returns an empty string, an empty URL or null.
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
    // Shared between nodes so several `HookNode`s append to one list, each entry prefixed with
    // that node's `name`.
    std::shared_ptr<QStringList> journal;

private:
    // Every overridden hook funnels through here, so `hooks` and the journal get entries in the
    // same order.
    void record(const QString &hook)
    {
        hooks << hook;
        if (journal)
            *journal << name + QLatin1Char(':') + hook;
    }
};
