#pragma once

#include "editor/controllers/QJPreviewLookup.h"
#include "editor/controllers/QJSelectionController.h"
#include "editor/controllers/QJSelectionHost.h"
#include "editor/views/QJLayoutMirror.h"
#include "foundation/QJManualScheduler.h"
#include "kit/QJPreviewEditor.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeContainer.h"
#include "nodes/QJPagePlugin.h"
#include "nodes/QJTopNode.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

// A content element whose capabilities and editor a test sets.
class FakeElement : public QJNode
{
public:
    explicit FakeElement(Key key) : QJNode(key) {}

    bool isSelectable() const override { return false; }
    bool isPickable() const override { return pickable; }
    bool isEditable() const override { return editable; }
    bool isReplaceable() const override { return replaceable; }
    QString tag() const override { return QStringLiteral("content"); }
    void setEditing(bool on) override
    {
        QJNode::setEditing(on);
        calls << (on ? QStringLiteral("open") : QStringLiteral("close"));
    }
    float heightWithWidth(float) const override { return editorHeight; }
    void updateEditingView() override { calls << QStringLiteral("frame"); }

    bool pickable = true;
    bool editable = true;
    bool replaceable = false;
    float editorHeight = 40.0f;
    QStringList calls;
};

// The page editor as the nodes see it: marks answered by the selection under
// test, preview writes recorded in order.
class RecordingPreview : public QJPreviewEditor
{
public:
    std::shared_ptr<QJTopNode> root() const override { return pageRoot; }
    std::shared_ptr<QJNode> selection() const override { return marks ? marks->selection() : nullptr; }
    std::shared_ptr<QJNode> pick() const override { return marks ? marks->pick() : nullptr; }
    void setClassName(const QString &id, const QString &name) override { classWrites.append({id, name}); }

    std::shared_ptr<QJTopNode> pageRoot;
    const QJSelectionController *marks = nullptr;
    QList<QPair<QString, QString>> classWrites;
};

// A new node of type T whose uid is its name, appended to the named node.
template <class T = QJNode>
std::shared_ptr<T> addNamedNode(QHash<QString, std::shared_ptr<QJNode>> &nodes, const QString &parentName,
                                const QString &name)
{
    auto node = QJNode::make<T>();
    node->setUid(name);
    nodes.value(parentName)->addNode(node);
    nodes.insert(name, node);
    return node;
}

class TestPagePlugin : public QJPagePlugin
{
public:
    QString pageID() const override { return QStringLiteral("p1"); }
    std::optional<QVariantMap> exportParams() const override { return QVariantMap{{"mode", "preview"}}; }
    std::shared_ptr<QJPreviewEditor> nodeController() const override { return preview; }
    bool hasDocument() const override { return false; }

    std::shared_ptr<RecordingPreview> preview = std::make_shared<RecordingPreview>();
};

// A page with a manual clock, a recording preview, the selection and the
// lookups under test, and a mirror the test fills by hand. Nodes are named by
// their uid.
class TestPage : public QJSelectionHost
{
public:
    TestPage()
    {
        root->setUid(QStringLiteral("root"));
        root->setPlugin(plugin);
        plugin->preview->pageRoot = root;
        plugin->preview->marks = &selection;
        lookup.setMirror(&mirror);
        nodes.insert(QStringLiteral("root"), root);
    }

    std::shared_ptr<QJNode> rootNode() const override { return root; }
    // The window shows the document from windowOrigin on, scrolled by the mirror's scroll position.
    QPointF documentPointFromWindowPoint(QPointF windowPoint) const override
    {
        return windowPoint - windowOrigin + mirror.scrollPosition();
    }
    void updateToolbarAndInfo() override { ++toolbarUpdates; }

    template <class T = QJNode>
    std::shared_ptr<T> add(const QString &parentName, const QString &name)
    {
        return addNamedNode<T>(nodes, parentName, name);
    }
    std::shared_ptr<QJNode> node(const QString &name) const { return nodes.value(name); }
    static QString nameOf(const std::shared_ptr<QJNode> &node) { return node ? node->uid() : QStringLiteral("-"); }

    // The nodes that redrew their selection frame since the last call, in order.
    QStringList redrawn()
    {
        clock->advance(1.0);
        QHash<QString, QString> byMez;
        for (auto it = nodes.cbegin(); it != nodes.cend(); ++it)
            byMez.insert(it.value()->mezElementId(), it.key());
        QStringList names;
        for (const auto &write : std::as_const(plugin->preview->classWrites)) {
            if (byMez.contains(write.first))
                names << byMez.value(write.first);
        }
        plugin->preview->classWrites.clear();
        return names;
    }
    QString outer(const QString &name) const { return node(name)->outerElementId(); }
    QString inner(const QString &name) const { return node(name)->innerElementId(); }
    QString mez(const QString &name) const { return node(name)->mezElementId(); }

    QString mezClassWritten(const QString &name)
    {
        clock->advance(1.0);
        QString last;
        for (const auto &write : std::as_const(plugin->preview->classWrites)) {
            if (write.first == node(name)->mezElementId())
                last = write.second;
        }
        return last;
    }

    // A full snapshot of boxes; each entry is {id, uid, tag, parent, x, y, w, h}.
    struct Box
    {
        QString id, uid, tag, parent;
        double x, y, w, h;
    };
    void showBoxes(const QList<Box> &boxes, QPointF scroll = QPointF())
    {
        QJsonArray elements;
        for (const Box &box : boxes) {
            elements.append(QJsonObject{{"id", box.id},
                                        {"uid", box.uid},
                                        {"tag", box.tag},
                                        {"class", ""},
                                        {"parent", box.parent},
                                        {"box", QJsonArray{box.x, box.y, box.w, box.h}}});
        }
        mirror.applySnapshot(QJsonObject{{"kind", "full"},
                                         {"generation", double(++generation)},
                                         {"scroll", QJsonArray{scroll.x(), scroll.y()}},
                                         {"contentSize", QJsonArray{1000, 2000}},
                                         {"viewport", QJsonArray{1000, 600}},
                                         {"elements", elements}});
    }

    QJManualSchedulerScope clock;
    std::shared_ptr<TestPagePlugin> plugin = std::make_shared<TestPagePlugin>();
    std::shared_ptr<QJTopNode> root = QJNode::make<QJTopNode>();
    QHash<QString, std::shared_ptr<QJNode>> nodes;
    QJLayoutMirror mirror;
    QJSelectionController selection{*this};
    QJPreviewLookup lookup{*this};
    QPointF windowOrigin;
    int toolbarUpdates = 0;
    int generation = 0;
};

// root
//  ├ A            block
//  │  └ Acont     container
//  │     └ a1     element
//  ├ Cols         block with two columns
//  │  ├ col1 ─ B, C
//  │  └ col2 ─ D
//  ├ L            locked block
//  │  └ Lcont ─ E (a block inside a locked block: not selectable)
//  └ F            block
class ColumnsPage : public TestPage
{
public:
    ColumnsPage()
    {
        add("root", "A");
        add<QJNodeContainer>("A", "Acont");
        add<FakeElement>("Acont", "a1");
        add("root", "Cols");
        add<QJNodeContainer>("Cols", "col1");
        add("col1", "B");
        add("col1", "C");
        add<QJNodeContainer>("Cols", "col2");
        add("col2", "D");
        add("root", "L")->setLocked(true);
        add<QJNodeContainer>("L", "Lcont");
        add("Lcont", "E");
        add("root", "F");
    }
};

// The preview of the columns page as the markup nests it: a block's outer
// element (tag "slice") holds its frame and inner element; a container's outer
// element carries tag "node", as does each element's inner element. The window
// shows the document from (100, 50) on, scrolled down by 200.
class PreviewPage : public ColumnsPage
{
public:
    PreviewPage()
    {
        windowOrigin = QPointF(100, 50);
        showBoxes({
            {outer("root"), "root", "slice", "", 0, 0, 800, 2000},
            {outer("A"), "A", "slice", outer("root"), 0, 0, 800, 300},
            {mez("A"), "A", "", outer("A"), 0, 0, 800, 300},
            {inner("A"), "A", "", outer("A"), 10, 10, 780, 280},
            {outer("Acont"), "Acont", "node", inner("A"), 10, 10, 780, 280},
            {inner("a1"), "a1", "node", outer("Acont"), 20, 20, 300, 100},
            {outer("Cols"), "Cols", "slice", outer("root"), 0, 300, 800, 300},
            {inner("Cols"), "Cols", "", outer("Cols"), 0, 300, 800, 300},
            {outer("col1"), "col1", "node", inner("Cols"), 0, 300, 400, 300},
            {outer("B"), "B", "slice", outer("col1"), 0, 300, 400, 150},
            {outer("C"), "C", "slice", outer("col1"), 0, 450, 400, 150},
            {outer("col2"), "col2", "node", inner("Cols"), 400, 300, 400, 300},
            {outer("D"), "D", "slice", outer("col2"), 400, 300, 400, 100},
            // An element whose uid no node has, and one whose tag differs in case.
            {"#1", "ghost", "node", outer("D"), 400, 300, 50, 50},
            {"#2", "D", "Node", outer("D"), 500, 300, 50, 50},
            {outer("L"), "L", "slice", outer("root"), 0, 600, 800, 200},
            {outer("E"), "E", "slice", outer("L"), 0, 650, 800, 100},
        },
                  QPointF(0, 200));
    }
    // A window point for a document point.
    static QPointF at(double x, double y) { return QPointF(x + 100, y + 50 - 200); }
};
