/*
 * Builds a page for drop tests: a fake preview surface, a plugin and a main view controller, a
 * fixed node tree, and a full layout snapshot whose element boxes the drop target hit-tests. Nodes
 * are kept by uid in a hash so tests can reach them by name. Drag bundles a mime payload with the
 * QJDragInfo that points at it. The string helpers read back the hover hints, the child order and
 * node names for comparison. Members are built in declaration order, so the scheduler scope and
 * controller exist before the drop target that refers to the controller.
 */
#pragma once

#include "../QJFakePreviewSurface.h"
#include "editor/QJPasteboardTypes.h"
#include "editor/controllers/QJMainViewController.h"
#include "editor/views/QJDragData.h"
#include "editor/views/QJDropTarget.h"
#include "foundation/QJManualScheduler.h"
#include "page/QJCairnsKitPlugin.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeContainer.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJNodeText.h"
#include "nodes/QJTopNode.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMimeData>

#include <memory>

// A page in an editor whose preview is a fake with a layout mirror the test
// fills, and the drop target under test. Window points are document points.
//
// root          inner box (0,100)-(800,800)
//  ├ A           block      y 100-300
//  │  └ Acont    container
//  │     └ a1    image element (20,120 200x100)
//  ├ B           block      y 300-500
//  │  └ Bcont    empty container (10,310 780x180)
//  └ C           block      y 500-800, full
//     └ t1       text element holding cloud content (20,520 300x100)
class DropPage
{
public:
    // The surface and plugin are attached before the root is populated, and the root is registered
    // under "root" first so add() can find it as a parent. showBoxes runs last, once every node
    // exists to supply its element ids.
    DropPage()
    {
        controller->setWebView(&surface);
        controller->setPlugin(page);
        root->setUid("root");
        nodes.insert("root", root);
        controller->populateWithNewRootNode(root);
        root->setPlugin(page);
        add("root", "A");
        add<QJNodeContainer>("A", "Acont");
        add<QJNodeImage>("Acont", "a1");
        add("root", "B");
        add<QJNodeContainer>("B", "Bcont");
        add("root", "C");
        add<QJNodeText>("C", "t1")->setClouded(true);
        showBoxes();
    }

    // The parent name must already be registered, since nodes.value() gives a null pointer for an
    // unknown name. Each new node gets the page plugin and is recorded under its uid for later
    // lookup.
    template <class T = QJNode>
    std::shared_ptr<T> add(const QString &parent, const QString &name)
    {
        auto node = QJNode::make<T>();
        node->setUid(name);
        nodes.value(parent)->addNode(node);
        node->setPlugin(page);
        nodes.insert(name, node);
        return node;
    }
    std::shared_ptr<QJNode> node(const QString &name) const { return nodes.value(name); }

    // Rebuilds the whole layout mirror. Each block contributes outer, mez and inner boxes of the
    // same rectangle; the outer one is tagged slice and parented to the root's outer element.
    // Containers and content elements are tagged node. Tests call this again after an edit to send
    // a newer snapshot.
    void showBoxes()
    {
        const auto block = [this](const QString &name, double y, double h) {
            const auto n = node(name);
            box(n->outerElementId(), name, "slice", node("root")->outerElementId(), 0, y, 800, h);
            box(n->mezElementId(), name, "", n->outerElementId(), 0, y, 800, h);
            box(n->innerElementId(), name, "", n->outerElementId(), 0, y, 800, h);
        };
        // Content boxes use the node's inner element id under whatever parent element the caller
        // names, whereas container boxes use their outer id.
        const auto content = [this](const QString &name, const QString &parentElement, double x, double y, double w,
                                    double h) { box(node(name)->innerElementId(), name, "node", parentElement, x, y, w, h); };
        box(root->outerElementId(), "root", "slice", "", 0, 0, 800, 1000);
        box(root->innerElementId(), "root", "", root->outerElementId(), 0, 100, 800, 700);
        block("A", 100, 200);
        box(node("Acont")->outerElementId(), "Acont", "node", node("A")->innerElementId(), 10, 110, 780, 180);
        content("a1", node("Acont")->outerElementId(), 20, 120, 200, 100);
        block("B", 300, 200);
        box(node("Bcont")->outerElementId(), "Bcont", "node", node("B")->innerElementId(), 10, 310, 780, 180);
        block("C", 500, 300);
        content("t1", node("C")->innerElementId(), 20, 520, 300, 100);
        // Each snapshot carries a generation one higher than the last. The viewport equals the
        // content size and the scroll is zero, so window points equal document points.
        surface.layout.applySnapshot(QJsonObject{{"kind", "full"},
                                                 {"generation", double(++generation)},
                                                 {"scroll", QJsonArray{0, 0}},
                                                 {"contentSize", QJsonArray{800, 1000}},
                                                 {"viewport", QJsonArray{800, 1000}},
                                                 {"elements", elements}});
        // Cleared so the next call starts from an empty element list.
        elements = QJsonArray();
    }

    // A drag offering one type with its data, from outside unless told.
    struct Drag
    {
        QMimeData data;
        QJDragInfo info;
        // info.data points at this Drag's own data member, so the info is valid only while the
        // Drag lives.
        Drag(const QString &type, const QByteArray &bytes) { data.setData(type, bytes); info.data = &data; }
        // Returns the Drag itself, so a point can be set inside an expression such as drag->at(x,
        // y).info.
        Drag &at(double x, double y)
        {
            info.windowPoint = QPointF(x, y);
            return *this;
        }
    };
    static std::unique_ptr<Drag> archived(const QString &type, const QString &value)
    {
        return std::make_unique<Drag>(type, QJDragData::archivedDataWithString(value));
    }
    // A block of this page dragged out of it.
    std::unique_ptr<Drag> blockDrag(const QString &name, bool copyOnly = false)
    {
        auto drag = archived(QJPasteboardTypes::CairnsNodeUidType, node(name)->uid());
        drag->info.source = controller.get();
        drag->info.fromSelf = true;
        drag->info.copyOnly = copyOnly;
        return drag;
    }

    // Lists, in tree order, each named node whose hoverState is nonzero as name=state, separated
    // by spaces. The result is empty when no hint shows.
    QString hints() const
    {
        QStringList list;
        for (const char *name : {"root", "A", "Acont", "a1", "B", "Bcont", "C", "t1"}) {
            if (node(name)->hoverState())
                list << QStringLiteral("%1=%2").arg(name).arg(node(name)->hoverState());
        }
        return list.join(' ');
    }
    // A null node prints as a dash, which tests use for "no container" or "nothing replaced".
    static QString nameOf(const std::shared_ptr<QJNode> &node) { return node ? node->uid() : QStringLiteral("-"); }
    QString children(const QString &name) const
    {
        QStringList list;
        for (const auto &child : node(name)->_children())
            list << child->uid();
        return list.join(' ');
    }

    // Declared first, so the manual scheduler scope is in place before the surface and controller
    // are built.
    QJManualSchedulerScope clock;
    QJFakePreviewSurface surface;
    std::shared_ptr<QJCairnsKitPlugin> page = QJCairnsKitPlugin::createWithSandwich(nullptr);
    std::shared_ptr<QJMainViewController> controller = std::make_shared<QJMainViewController>();
    std::shared_ptr<QJTopNode> root = QJNode::make<QJTopNode>();
    QHash<QString, std::shared_ptr<QJNode>> nodes;
    // Built from *controller, which is declared earlier and therefore already constructed.
    QJDropTarget target{*controller};

private:
    // Appends one element record to the pending array, with the box given as x, y, width and
    // height in document points.
    void box(const QString &id, const QString &uid, const QString &tag, const QString &parent, double x, double y,
             double w, double h)
    {
        elements.append(QJsonObject{{"id", id},
                                    {"uid", uid},
                                    {"tag", tag},
                                    {"class", ""},
                                    {"parent", parent},
                                    {"box", QJsonArray{x, y, w, h}}});
    }
    QJsonArray elements;
    int generation = 0;
};
