/*
 * Unit tests for the tree-editing controller on one small, fixed page. Each test builds a fresh
 * SmallPage, drives the controller, calls endEvent to close the user event, and then undoes or
 * redoes through the page's undo manager. The checks cover the tree shape (written like kBefore),
 * the banners, the document's change count, the undo and redo action names, and the record an undo
 * passes to the controller's apply call. Several tests change the tree outside the undo system
 * between an edit and its undo. This shows how an undo treats neighbours, parents and nodes that
 * have since gone.
 */
#include "QJEditedPage.h"

#include "editor/controllers/QJTreeEdits.h"
#include "foundation/QJLog.h"
#include "nodes/QJNodeImage.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// root
//  ├ A            nid 1
//  │  └ Acont     nid 5, a container
//  │     └ a1     nid 4
//  ├ B            nid 2
//  └ C            nid 3, selected
class SmallPage : public EditedPage
{
public:
    // Builds the tree from the diagram above, then selects C. C is the selection that each
    // record's selectionUid expects.
    SmallPage()
    {
        // Node numbers are fixed so that banners come out predictable: "Move (3)" names C, and
        // "Remove (2)" names B.
        add("root", "A")->setNid(QStringLiteral("1"));
        // Only Acont is made a container. The selection and no-op tests depend on that, because a
        // container is never selected and is the only place inside A.
        add<QJNodeContainer>("A", "Acont")->setNid(QStringLiteral("5"));
        add("Acont", "a1")->setNid(QStringLiteral("4"));
        add("root", "B")->setNid(QStringLiteral("2"));
        add("root", "C")->setNid(QStringLiteral("3"));
        controller->setSelection(node("C"));
        // The result is dropped here. Banners that come from building the page are taken now, so
        // each later banners() check sees only the banners of the edit or undo under test.
        banners();
    }

    // A new block "N" with node number 90.
    std::shared_ptr<QJNode> newNode()
    {
        // The new node has no parent yet. A case that adds it is what gives it a place, and its
        // number 90 shows up as "Add (90)".
        auto node = QJNode::make();
        node->setUid(QStringLiteral("N"));
        node->setNid(QStringLiteral("90"));
        // Entering it in nodes under the uid "N" lets later steps look it up by that name, just
        // like the nodes built in the constructor.
        nodes.insert(node->uid(), node);
        return node;
    }
};

using Edit = std::function<void(SmallPage &)>;

// One row per edit. The loop below checks the row's fields after the edit, after its undo and
// after the redo.
struct RecordCase
{
    const char *name;
    Edit edit;
    QString after;         // the tree after the edit
    QString action;        // the undo action's name
    QString redoAction;    // the redo's: that of the record the undo registers
    QString kind;          // the apply operation undo calls
    QVariantMap record;    // what it is called with ("node" apart)
    QStringList recorded;  // banners of the edit
    QStringList undone;    // banners of its undo
};

// Builds a record whose values are all strings. The key-path row spells out its map instead,
// because its value is the bool false.
QVariantMap rec(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    QVariantMap map;
    for (const auto &[key, value] : entries)
        map.insert(QString::fromLatin1(key), QString::fromLatin1(value));
    return map;
}

// Shape of the starting page: the root's children separated by spaces, each node's children in
// parentheses, and the root itself left out.
const QString kBefore = QStringLiteral("A(Acont(a1)) B C");

// Each edit, undone and redone: the record it leaves, the action name, the
// banners in order, the host told once per recording, and the selection of
// the record's time restored.
TEST(QJTreeEdits, EachEditRecordsLogsAndUndoesAndRedoes)
{
    // Each record names the moved node's old neighbours that existed. For example, B moved into
    // Acont was between A and C, so its record holds prevSiblingUid A and nextSiblingUid C. A,
    // which had nothing before it, records only nextSiblingUid B.
    const QList<RecordCase> cases = {
        {"add before", [](SmallPage &p) { p.controller->addNodeBefore(p.newNode(), p.node("B")); },
         "A(Acont(a1)) N B C", "Layout Addition", "Layout Remove", "add", rec({{"uid", "N"}, {"selectionUid", "C"}}), {"Add (90)"},
         {"Undo Add", "Remove (90)"}},
        {"add after", [](SmallPage &p) { p.controller->addNodeAfter(p.newNode(), p.node("B")); },
         "A(Acont(a1)) B N C", "Layout Addition", "Layout Remove", "add", rec({{"uid", "N"}, {"selectionUid", "C"}}), {"Add (90)"},
         {"Undo Add", "Remove (90)"}},
        {"add to parent", [](SmallPage &p) { p.controller->addNodeToParent(p.newNode(), p.node("Acont")); },
         "A(Acont(a1 N)) B C", "Layout Addition", "Layout Remove", "add", rec({{"uid", "N"}, {"selectionUid", "C"}}), {"Add (90)"},
         {"Undo Add", "Remove (90)"}},
        {"move before", [](SmallPage &p) { p.controller->moveNodeBefore(p.node("C"), p.node("A")); },
         "C A(Acont(a1)) B", "Layout Move", "Layout Move", "move",
         rec({{"uid", "C"}, {"parentUid", "root"}, {"prevSiblingUid", "B"}, {"selectionUid", "C"}}), {"Move (3)"},
         {"Undo Move", "Move (3)"}},
        {"move after", [](SmallPage &p) { p.controller->moveNodeAfter(p.node("A"), p.node("B")); },
         "B A(Acont(a1)) C", "Layout Move", "Layout Move", "move",
         rec({{"uid", "A"}, {"parentUid", "root"}, {"nextSiblingUid", "B"}, {"selectionUid", "C"}}), {"Move (1)"},
         {"Undo Move", "Move (1)"}},
        {"move into a container", [](SmallPage &p) { p.controller->moveNodeToParent(p.node("B"), p.node("Acont")); },
         "A(Acont(a1 B)) C", "Layout Move", "Layout Move", "move",
         rec({{"uid", "B"}, {"parentUid", "root"}, {"prevSiblingUid", "A"}, {"nextSiblingUid", "C"}, {"selectionUid", "C"}}),
         {"Move (2)"}, {"Undo Move", "Move (2)"}},
        // Moving to where it already is still records.
        {"move to its own parent", [](SmallPage &p) { p.controller->moveNodeToParent(p.node("C"), p.root); },
         kBefore, "Layout Move", "Layout Move", "move",
         rec({{"uid", "C"}, {"parentUid", "root"}, {"prevSiblingUid", "B"}, {"selectionUid", "C"}}), {"Move (3)"},
         {"Undo Move", "Move (3)"}},
        {"remove", [](SmallPage &p) { p.controller->clearNode(p.node("B")); }, "A(Acont(a1)) C", "Layout Remove", "Layout Addition", "remove",
         rec({{"uid", "B"}, {"parentUid", "root"}, {"prevSiblingUid", "A"}, {"nextSiblingUid", "C"}, {"selectionUid", "C"}}),
         {"Remove (2)"}, {"Undo Remove", "Add (2)"}},
        {"key path",
         [](SmallPage &p) {
             p.controller->saveUndoStateWithNode(p.node("B"), QStringLiteral("hidden"), QStringLiteral("Hide"));
             p.node("B")->setHidden(true);
         },
         kBefore, "Hide", "Hide", "keyPath",
         QVariantMap{{"uid", "B"}, {"keyPath", "hidden"}, {"value", false}, {"title", "Hide"}, {"selectionUid", "C"}},
         {}, {"Undo"}},
    };
    for (const RecordCase &c : cases) {
        SCOPED_TRACE(c.name);
        SmallPage p;
        // Captured for every row, not only the key-path row, so each undo is also shown to leave
        // B's hidden flag where it was.
        const QVariant hiddenBefore = p.node("B")->valueForKeyPath(QStringLiteral("hidden"));

        c.edit(p);
        p.endEvent();
        EXPECT_EQ(p.shape(), c.after);
        EXPECT_EQ(p.banners(), c.recorded);
        // One user event with a real change counts exactly once.
        EXPECT_EQ(p.document->changeCount(), 1);
        EXPECT_EQ(p.undoManager().undoActionName(), c.action);

        // The selection is moved away from C before undoing. Finding C selected afterwards then
        // proves the undo restored the selection of the record's time.
        p.controller->setSelection(p.node("A"));
        p.undo();
        // One undo makes exactly one apply call, which holds the operation kind and its record.
        ASSERT_EQ(p.controller->applied.size(), 1);
        const auto &[kind, state] = p.controller->applied.first();
        EXPECT_EQ(kind, c.kind);
        QVariantMap record = state;
        // A remove record also holds the removed node object under nodeKey. It is taken out and
        // compared by identity with B, so the rest can be compared with a map of plain strings.
        if (c.kind == QLatin1String("remove")) {
            const auto held = record.take(QJTreeEdits::nodeKey).value<std::shared_ptr<QJArchivedObject>>();
            EXPECT_EQ(held, p.node("B"));
        }
        EXPECT_EQ(record, c.record);
        EXPECT_EQ(p.shape(), kBefore);
        EXPECT_EQ(p.node("B")->valueForKeyPath(QStringLiteral("hidden")), hiddenBefore);
        EXPECT_EQ(p.controller->selection(), p.node("C"));
        EXPECT_EQ(p.banners(), c.undone);
        // Structural undos record their redo, a key-path undo too.
        EXPECT_EQ(p.document->changeCount(), 2);
        EXPECT_EQ(p.undoManager().redoActionName(), c.redoAction);

        p.redo();
        EXPECT_EQ(p.shape(), c.after);
        // Edit, undo and redo each add one change: 1, 2, then 3.
        EXPECT_EQ(p.document->changeCount(), 3);
        EXPECT_EQ(p.undoManager().undoActionName(), c.action);
    }
}

// Each of these edits is refused or has no effect. The page keeps kBefore, nothing can be undone,
// the change count stays 0 and no banner appears. A node cannot move into its own subtree (Acont
// and a1 lie inside A). A node that already has a parent, like a1, cannot be added again. Nothing
// can be placed beside the root or remove it.
TEST(QJTreeEdits, EditsThatChangeNothingRecordNothing)
{
    const QList<std::pair<const char *, Edit>> cases = {
        {"move before itself", [](SmallPage &p) { p.controller->moveNodeBefore(p.node("B"), p.node("B")); }},
        {"move after itself", [](SmallPage &p) { p.controller->moveNodeAfter(p.node("B"), p.node("B")); }},
        {"move into its own subtree", [](SmallPage &p) { p.controller->moveNodeToParent(p.node("A"), p.node("Acont")); }},
        {"move beside its own child", [](SmallPage &p) { p.controller->moveNodeAfter(p.node("A"), p.node("a1")); }},
        {"move into itself", [](SmallPage &p) { p.controller->moveNodeToParent(p.node("A"), p.node("A")); }},
        {"add a node that has a parent", [](SmallPage &p) { p.controller->addNodeAfter(p.node("a1"), p.node("C")); }},
        {"add beside the root", [](SmallPage &p) { p.controller->addNodeAfter(p.newNode(), p.root); }},
        {"remove the root", [](SmallPage &p) { p.controller->clearNode(p.root); }},
    };
    for (const auto &[name, edit] : cases) {
        SCOPED_TRACE(name);
        SmallPage p;
        edit(p);
        p.endEvent();
        EXPECT_EQ(p.shape(), kBefore);
        EXPECT_FALSE(p.undoManager().canUndo());
        EXPECT_EQ(p.document->changeCount(), 0);
        EXPECT_TRUE(p.banners().isEmpty());
    }
}

TEST(QJTreeEdits, RemovingABlockWhoseParentsTemplateIsFixedDoesNothing)
{
    SmallPage p;
    // A container whose template is fixed refuses to lose its child a1, so the shape stays the
    // same and no undo is registered.
    p.node("Acont")->setTemplateMutable(false);
    p.controller->clearNode(p.node("a1"));
    EXPECT_EQ(p.shape(), kBefore);
    EXPECT_FALSE(p.undoManager().canUndo());
}

// The removed node's previous sibling is selected first, then its next sibling, then its nearest
// selectable ancestor. Fixing A's template makes A unselectable, which is why the second row falls
// through to C.
TEST(QJTreeEdits, RemovingSelectsTheNearestSelectableNeighbourFirst)
{
    struct Case
    {
        const char *removed;
        const char *unselectable;
        const char *selected;
    };
    const QList<Case> cases = {
        {"B", "", "A"},       // the previous sibling
        {"B", "A", "C"},      // else the next one
        {"a1", "", "A"},      // else the nearest selectable ancestor (a container never is)
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.removed);
        SmallPage p;
        // An empty string means no node is made unselectable for this row.
        if (*c.unselectable)
            p.node(c.unselectable)->setTemplateMutable(false);
        p.controller->clearNode(p.node(c.removed));
        EXPECT_EQ(p.controller->selection(), p.node(c.selected));
        // Whichever node gets selected, the removed node itself is detached from the tree.
        EXPECT_EQ(p.node(c.removed)->_parent(), nullptr);
    }
}

TEST(QJTreeEdits, ADuplicateHasFreshIdentitiesAndItsUndoLeavesTheOriginal)
{
    SmallPage p;
    // The copy of A is placed after C, so it becomes the root's last child, and its whole subtree
    // of Acont and a1 is copied with it.
    const auto copy = p.controller->duplicateNodeAfter(p.node("A"), p.node("C"));
    p.endEvent();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->_parent(), p.root);
    ASSERT_EQ(copy->prevSibling(), p.node("C"));
    const auto copiedContainer = copy->firstChild();
    ASSERT_NE(copiedContainer, nullptr);
    const auto copiedElement = copiedContainer->firstChild();
    ASSERT_NE(copiedElement, nullptr);
    // Every node in the copied subtree gets a uid and a node number different from its original.
    for (const auto &[original, copied] : {std::pair{p.node("A"), copy}, std::pair{p.node("Acont"), copiedContainer},
                                           std::pair{p.node("a1"), copiedElement}}) {
        EXPECT_NE(copied->uid(), original->uid());
        EXPECT_NE(copied->nid(), original->nid());
    }
    EXPECT_EQ(p.banners(), QStringList{QStringLiteral("Add (%1)").arg(copy->nid())});
    EXPECT_EQ(p.undoManager().undoActionName(), QStringLiteral("Layout Addition"));

    p.undo();
    EXPECT_EQ(p.shape(), kBefore);
    // Undo detaches the copy and leaves the original A. Redo then reattaches that same copy
    // object, as the parent and uid checks show.
    EXPECT_EQ(copy->_parent(), nullptr);
    p.redo();
    EXPECT_EQ(copy->_parent(), p.root);
    EXPECT_EQ(p.root->lastChild()->uid(), copy->uid());
}

// A neighbour that left the parent is skipped: previous sibling, next
// sibling, then the end of the parent.
TEST(QJTreeEdits, UndoOfAMovePutsTheNodeBackBetweenTheNeighboursThatAreLeft)
{
    struct Case
    {
        const char *name;
        Edit later; // made after the move, not recorded
        QString undone;
    };
    // In the first row the anchors A and C are still there, so B returns between them even though
    // other blocks were added. In the second, A is gone and C is used. In the third, both are gone
    // and B goes to the end of the root.
    const QList<Case> cases = {
        {"blocks added elsewhere",
         [](SmallPage &p) {
             p.add("Acont", "x");
             p.root->insertNodeBefore(p.newNode(), p.node("A"));
         },
         "N A(Acont(a1 x)) B C"},
        {"previous sibling gone", [](SmallPage &p) { p.node("A")->removeFromParent(); }, "B C"},
        {"both gone",
         [](SmallPage &p) {
             p.node("A")->removeFromParent();
             p.node("C")->removeFromParent();
         },
         "B"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SmallPage p;
        // Moving B to its own parent puts it at the end, giving "A C B". The record keeps A as the
        // previous sibling and C as the next one.
        p.controller->moveNodeToParent(p.node("B"), p.root);
        p.endEvent();
        ASSERT_EQ(p.shape(), QStringLiteral("A(Acont(a1)) C B"));
        c.later(p);
        p.undo();
        EXPECT_EQ(p.shape(), c.undone);
    }
}

// Records whose nodes or places have gone: nothing is lost and nothing is
// registered for a redo; the selection of the record is still restored.
TEST(QJTreeEdits, StaleRecordsLeaveTheTreeAndRegisterNoRedo)
{
    struct Case
    {
        const char *name;
        Edit edit;  // recorded
        Edit later; // not recorded
        QString undone;
        const char *logged;
    };
    const QList<Case> cases = {
        // A former sibling that now lies deeper is no anchor: B's previous
        // sibling went into the container, so B goes to the end.
        {"sibling moved deeper", [](SmallPage &p) { p.controller->moveNodeBefore(p.node("C"), p.node("A")); },
         [](SmallPage &p) {
             p.node("B")->removeFromParent();
             p.node("Acont")->addNode(p.node("B"));
         },
         "A(Acont(a1 B)) C", nullptr},
        {"moved node's parent gone", [](SmallPage &p) { p.controller->moveNodeToParent(p.node("a1"), p.root); },
         [](SmallPage &p) { p.node("Acont")->removeFromParent(); }, "A B C a1", "former parent of a1 is gone"},
        {"removed node's parent gone", [](SmallPage &p) { p.controller->clearNode(p.node("a1")); },
         [](SmallPage &p) { p.node("Acont")->removeFromParent(); }, "A B C", "former parent of a1 is gone"},
        {"parent now inside the node", [](SmallPage &p) { p.controller->moveNodeToParent(p.node("Acont"), p.root); },
         [](SmallPage &p) {
             p.node("A")->removeFromParent();
             p.node("Acont")->addNode(p.node("A"));
         },
         "B C Acont(a1 A)", "now lies inside it"},
        {"added node gone", [](SmallPage &p) { p.controller->addNodeToParent(p.newNode(), p.root); },
         [](SmallPage &p) { p.root->lastChild()->removeFromParent(); }, kBefore, "no node N"},
        {"moved node gone", [](SmallPage &p) { p.controller->moveNodeBefore(p.node("C"), p.node("B")); },
         [](SmallPage &p) { p.node("C")->removeFromParent(); }, "A(Acont(a1)) B", "no node C"},
        {"changed node gone",
         [](SmallPage &p) {
             p.controller->saveUndoStateWithNode(p.node("B"), QStringLiteral("hidden"), QStringLiteral("Hide"));
             p.node("B")->setHidden(true);
         },
         [](SmallPage &p) { p.node("B")->removeFromParent(); }, "A(Acont(a1)) C", "no node B"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SmallPage p;
        c.edit(p);
        p.endEvent();
        c.later(p);
        // Here A is selected and the record's selection is C. After the undo, C is expected
        // selected when it is still in the tree, and nothing is expected selected when it has been
        // removed.
        p.controller->setSelection(p.node("A"));
        QJLogCapture log;
        p.undo();
        EXPECT_EQ(p.shape(), c.undone);
        EXPECT_EQ(p.controller->selection(), p.node("C")->_parent() ? p.node("C") : nullptr);
        // A logged row writes exactly one log line naming the problem and registers no redo. The
        // row without a message still lands its node, so its undo does register a redo.
        if (c.logged) {
            EXPECT_EQ(log.lines().filter(QString::fromLatin1(c.logged)).size(), 1) << log.lines().join('\n').toStdString();
            EXPECT_FALSE(p.undoManager().canRedo());
        } else {
            EXPECT_TRUE(p.undoManager().canRedo());
        }
    }
}

// Undo of a change from no value clears the value again; a flag, which
// always has one, goes back to it.
TEST(QJTreeEdits, UndoingAChangeFromNoValueClearsIt)
{
    struct Case
    {
        const char *keyPath;
        QVariant value;
    };
    // The custom key and the background image start with no value, and undo must clear them again.
    // The hidden flag always has a value, so undo sets it back to false.
    const QList<Case> cases = {
        {"custom.colour", QStringLiteral("red")},
        {"backgroundImage", QUrl(QStringLiteral("file:///pictures/back.png"))},
        {"hidden", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keyPath);
        SmallPage p;
        const QString keyPath = QString::fromLatin1(c.keyPath);
        const auto b = p.node("B");
        const QVariant before = b->valueForKeyPath(keyPath);
        const QVariantMap customBefore = b->custom();
        p.controller->saveUndoStateWithNode(b, keyPath, QStringLiteral("Change"));
        b->setValueForKeyPath(c.value, keyPath);
        p.endEvent();
        ASSERT_EQ(b->valueForKeyPath(keyPath), c.value);

        p.undo();
        EXPECT_EQ(b->valueForKeyPath(keyPath), before);
        // The custom map must equal the one from before. Undo may not leave behind a key holding
        // an empty value.
        EXPECT_EQ(b->custom(), customBefore);
        p.redo();
        EXPECT_EQ(b->valueForKeyPath(keyPath), c.value);
        // A second undo after the redo shows that the record the redo registered also returns to
        // "no value".
        p.undo();
        EXPECT_EQ(b->valueForKeyPath(keyPath), before);
    }
}

TEST(QJTreeEdits, DeletingClearsAPickedImageBeforeItsBlockAndNothingWhileEditing)
{
    SmallPage p;
    auto image = p.add<QJNodeImage>("Acont", "img");
    image->setImageName(QStringLiteral("picture.png"));
    p.controller->setSelection(p.node("A"));
    p.controller->setPick(image);
    ASSERT_EQ(p.controller->pick(), image);
    const QString before = p.shape();

    // While the click road is editing, deleteSlice does nothing: the image name stays and nothing
    // is recorded.
    p.controller->clickRoad().setEditing(true);
    p.controller->deleteSlice();
    EXPECT_EQ(image->imageName(), QStringLiteral("picture.png"));
    EXPECT_FALSE(p.undoManager().canUndo());
    p.controller->clickRoad().setEditing(false);

    // With editing off, the picked image loses its picture first. The blocks all stay, and the
    // change is recorded under the name "Clear".
    p.controller->deleteSlice();
    p.endEvent();
    EXPECT_TRUE(image->imageName().isNull());
    EXPECT_EQ(p.shape(), before);
    EXPECT_EQ(p.undoManager().undoActionName(), QStringLiteral("Clear"));
    p.undo();
    EXPECT_EQ(image->imageName(), QStringLiteral("picture.png"));

    // Without a clearable pick the selected block goes.
    p.controller->setSelection(p.node("B"));
    p.controller->deleteSlice();
    p.endEvent();
    EXPECT_EQ(p.shape(), QStringLiteral("A(Acont(a1 img)) C"));
    EXPECT_EQ(p.undoManager().undoActionName(), QStringLiteral("Layout Remove"));
}

} // namespace
