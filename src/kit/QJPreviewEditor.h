#pragma once

#include <QString>

#include <memory>

class QJNode;
class QJTopNode;

// The page editor as the page model reaches it. The editor implements it; the
// model declares it so that it runs, and is tested, without a display.
//
// Writes apply in call order; a write to an id that is not in the loaded
// document is ignored. The editor hands every value to the web engine as a
// JSON string literal, never spliced into script. Values are not sanitised
// (block markup reaches the preview as it is), so the editor exposes nothing
// privileged to the page's scripts. The writes default to nothing, for
// editors that show no preview.
class QJPreviewEditor
{
public:
    virtual ~QJPreviewEditor() = default;

    // The page root shown in the editor; none before a page is loaded.
    virtual std::shared_ptr<QJTopNode> root() const = 0;
    // The selected block and the picked element; none when there is none.
    virtual std::shared_ptr<QJNode> selection() const { return nullptr; }
    virtual std::shared_ptr<QJNode> pick() const { return nullptr; }

    // Whether the loaded document holds an element with the id.
    virtual bool hasElement(const QString &) const { return false; }
    // Sets the class attribute of the element with the id.
    virtual void setClassName(const QString &, const QString &) {}
    // Sets one inline style property of the element with the id, with an empty priority.
    virtual void setStyleProperty(const QString &, const QString &, const QString &) {}
    // Replaces the outer markup of the element with the id.
    virtual void replaceOuterHTML(const QString &, const QString &) {}
    // Replaces the inner markup of the element with the id.
    virtual void replaceInnerHTML(const QString &, const QString &) {}
    // Replaces the preview body: the editor sets the body's attributes and inner
    // markup from the body element in the markup.
    virtual void replaceBody(const QString &) {}
    // Marks the preview's web view as needing to be redrawn.
    virtual void setNeedsDisplayOnWebview() {}

    // Records the node's value at the key path now as one undo step with the
    // title, before the caller changes it. Nothing for an editor without undo.
    virtual void saveUndoStateWithNode(const std::shared_ptr<QJNode> &, const QString &, const QString &) {}
};
