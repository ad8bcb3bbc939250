#pragma once

#include "../QJEditorTestPage.h"
#include "../QJFakePreviewSurface.h"
#include "editor/controllers/QJMainViewController.h"
#include "foundation/QJManualScheduler.h"
#include "host/RWDocument.h"
#include "page/QJCairnsKitPlugin.h"
#include "page/QJSandwich.h"
#include "page/QJSandwichImageStore.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeContainer.h"
#include "nodes/QJTopNode.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariantMap>

// An editor that keeps each record it is asked to apply.
class RecordingController : public QJMainViewController
{
public:
    void setStateWithKeyPath(const QVariantMap &state) override
    {
        applied.append({QStringLiteral("keyPath"), state});
        QJMainViewController::setStateWithKeyPath(state);
    }
    void setStateWithAdd(const QVariantMap &state) override
    {
        applied.append({QStringLiteral("add"), state});
        QJMainViewController::setStateWithAdd(state);
    }
    void setStateWithMove(const QVariantMap &state) override
    {
        applied.append({QStringLiteral("move"), state});
        QJMainViewController::setStateWithMove(state);
    }
    void setStateWithRemove(const QVariantMap &state) override
    {
        applied.append({QStringLiteral("remove"), state});
        QJMainViewController::setStateWithRemove(state);
    }

    QList<QPair<QString, QVariantMap>> applied;
};

// One page in a headless editor, as a host document holds it: the document
// with its undo manager, the page object, a document store for the log and
// the pictures, a fake preview, and a manual clock that ends each user event.
class EditedPage
{
public:
    EditedPage()
    {
        page->setDocument(document);
        page->setNodeController(controller);
        root->setSandwichController(store);
        controller->setWebView(&surface);
        controller->setPlugin(page);
        setRoot(QJNode::make<QJTopNode>());
    }
    ~EditedPage()
    {
        // The document's records hold nodes; drop them before the page goes.
        document->undoManager().removeAllActions();
        if (sandwich)
            sandwich->cleanup();
    }

    void setRoot(const std::shared_ptr<QJTopNode> &newRoot)
    {
        root = newRoot;
        root->setUid(QStringLiteral("root"));
        root->setSandwichController(store);
        root->setPlugin(page);
        controller->populateWithNewRootNode(root);
        nodes.clear();
        nodes.insert(QStringLiteral("root"), root);
    }

    template <class T = QJNode>
    std::shared_ptr<T> add(const QString &parentName, const QString &name)
    {
        return addNamedNode<T>(nodes, parentName, name);
    }
    std::shared_ptr<QJNode> node(const QString &name) const { return nodes.value(name); }

    // The tree below the root as "A(a1 a2) B": children in parentheses, a
    // node the page did not add by name (a copy, say) as "*".
    QString shape() const { return shape(root); }
    QString shape(const std::shared_ptr<QJNode> &node) const
    {
        QStringList parts;
        for (const auto &child : node->_children()) {
            const QString name = nodes.value(child->uid()) == child ? child->uid() : QStringLiteral("*");
            const QString inner = shape(child);
            parts << (inner.isEmpty() ? name : name + QLatin1Char('(') + inner + QLatin1Char(')'));
        }
        return parts.join(QLatin1Char(' '));
    }

    // Ends the user event: the undo manager closes its group, and the
    // refreshes the edit scheduled run.
    void endEvent() { clock->runMainQueue(); }
    QJUndoManager &undoManager() { return document->undoManager(); }
    void undo()
    {
        undoManager().undo();
        endEvent();
    }
    void redo()
    {
        undoManager().redo();
        endEvent();
    }

    // The banners written to the document log since the last call.
    QStringList banners()
    {
        const QString log = sandwich ? sandwich->log() : QString();
        const QStringList lines = log.mid(m_logSeen).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        m_logSeen = log.size();
        QStringList found;
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("########  ")) && line.endsWith(QLatin1String("  ########")))
                found << line.mid(10, line.size() - 20);
        }
        return found;
    }

    QJManualSchedulerScope clock;
    std::shared_ptr<RWDocument> document = std::make_shared<RWDocument>();
    std::shared_ptr<QJCairnsKitPlugin> page = QJCairnsKitPlugin::createWithSandwich(nullptr);
    std::shared_ptr<QJSandwich> sandwich = QJSandwich::make();
    std::shared_ptr<QJSandwichImageStore> store = std::make_shared<QJSandwichImageStore>(sandwich);
    QJFakePreviewSurface surface;
    std::shared_ptr<RecordingController> controller = std::make_shared<RecordingController>();
    std::shared_ptr<QJTopNode> root = QJNode::make<QJTopNode>();
    QHash<QString, std::shared_ptr<QJNode>> nodes;

private:
    qsizetype m_logSeen = 0;
};
