/*
 * Test doubles shared by the inspector tests. The node returns built-in property definitions and
 * an editable flag that the test sets. The editor records each undo request as "title keyPath"
 * instead of keeping undo state. The page records each file handed to its store and answers with a
 * numbered relative name, or an empty URL when told to fail. definition() builds the map a
 * property is made from.
 */
#pragma once

#include "foundation/QJManualScheduler.h"
#include "kit/QJPreviewEditor.h"
#include "nodes/QJNode.h"
#include "nodes/QJPagePlugin.h"
#include "nodes/QJTopNode.h"

#include <QStringList>
#include <QUrl>

// A node with built-in definitions of its own, besides its block's.
class InspectedNode : public QJNode
{
public:
    explicit InspectedNode(Key key) : QJNode(key) {}
    // Built-ins are returned under the "properties" key of the default controls.
    QVariantMap defaultControls() const override { return {{QStringLiteral("properties"), builtIns}}; }
    // A built-in element edited in place (a text element).
    bool isEditable() const override { return editable; }
    QVariantList builtIns;
    bool editable = false;
};

class InspectorEditor : public QJPreviewEditor
{
public:
    std::shared_ptr<QJTopNode> root() const override { return pageRoot; }
    void saveUndoStateWithNode(const std::shared_ptr<QJNode> &, const QString &keyPath, const QString &title) override
    {
        // One string per request, e.g. a step titled "size Change" on custom.size records "size
        // Change custom.size".
        undoRecords << title + u' ' + keyPath;
    }
    std::shared_ptr<QJTopNode> pageRoot;
    QStringList undoRecords;
};

// A page whose document store takes every file under a name of its own.
class InspectorPage : public QJPagePlugin
{
public:
    QString pageID() const override { return QStringLiteral("p1"); }
    std::optional<QVariantMap> exportParams() const override { return std::nullopt; }
    std::shared_ptr<QJPreviewEditor> nodeController() const override { return editor; }
    bool hasDocument() const override { return false; }
    QUrl addCustomImage(const QUrl &fileURL) override
    {
        stored << fileURL.toLocalFile();
        // The name counts the files recorded so far, so the first call answers stored-1.png; with
        // failStore the file is still recorded but the answer is an empty URL.
        return failStore ? QUrl() : QUrl(QStringLiteral("stored-%1.png").arg(stored.size()));
    }
    // A stored name resolves under /store/, e.g. stored-1.png becomes the local file
    // /store/stored-1.png.
    QUrl urlForUrl(const QUrl &url) const override { return QUrl::fromLocalFile(QStringLiteral("/store/") + url.path()); }

    std::shared_ptr<InspectorEditor> editor = std::make_shared<InspectorEditor>();
    QStringList stored;
    bool failStore = false;
};

inline QVariantMap definition(const QString &id, const QString &type, const QString &group = QString())
{
    QVariantMap map{{QStringLiteral("id"), id}, {QStringLiteral("type"), type}, {QStringLiteral("title"), id}};
    // Only a null group leaves the key out; an empty, non-null group is still inserted.
    if (!group.isNull())
        map.insert(QStringLiteral("group"), group);
    return map;
}
