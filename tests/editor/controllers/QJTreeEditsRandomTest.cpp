#include "QJEditedPage.h"

#include "editor/controllers/QJNodeClipboard.h"
#include "editor/controllers/QJNodeSearches.h"
#include "editor/QJPasteboardTypes.h"
#include "editor/views/QJDropTarget.h"
#include "foundation/QJPropertyList.h"
#include "kit/QJSlice.h"
#include "kit/library/LibController.h"

#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

// Random sequences of edits on the sample site's home page: every edit is one
// user event; undoing every event gives back the page root's archive byte for
// byte, redoing them gives the edited one, and undos and redos mixed with new
// edits land on the archive of each earlier state.
//
// The seeds are fixed so that a run is repeatable; QJ_EDIT_SEED=<n> runs one
// seed of your own. A failure names its seed and the edits made so far.
namespace {

QString samples(const QString &path)
{
    return qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QStringLiteral("/examples/") + path;
}

std::shared_ptr<QJTopNode> homePage()
{
    static const int blocks = LibController::addItemsInFolder(samples(QStringLiteral("blocks")));
    EXPECT_GT(blocks, 0);
    QString problem;
    const QVariant plist = QJPropertyList::readFile(samples(QStringLiteral("site/home.plist")), &problem);
    auto root = QJNode::make<QJTopNode>();
    root->addTemplateCairns(plist.toMap().value(QStringLiteral("cairns")).toList(), nullptr);
    return root;
}

// The page root's keyed archive, with the tree as text to show where two
// archives part.
struct Snapshot
{
    QByteArray archive;
    QString tree;
};

// How a placing edit chose its place, for the failure message.
const char *const kWhere[] = {" before", " after", " into"};

class RandomEdits : public EditedPage
{
public:
    explicit RandomEdits(unsigned seed)
        : random(seed)
    {
        setRoot(homePage());
    }

    // The page as the editor shows it. Some values are filled in when first
    // asked for: node numbers (a log line may ask) and a new block's property
    // defaults (its first drawing sets them). Both are asked for first, so
    // that an archive shows the edits and not the asking.
    Snapshot snapshot() const
    {
        walk(root, [](const std::shared_ptr<QJNode> &node) { node->nid(); });
        controller->previewHTML();
        return {QJNode::archivedDataWithNode(root), dump(root)};
    }

    static QString dump(const std::shared_ptr<QJNode> &node, int depth = 0)
    {
        QString text = QString(depth * 2, QLatin1Char(' ')) + node->uid().left(8) + QLatin1Char(' ') + node->sliceUid()
                       + (node->isHidden() ? QStringLiteral(" hidden") : QString()) + QLatin1Char(' ')
                       + QStringList(node->custom().keys()).join(QLatin1Char(',')) + QLatin1Char('\n');
        for (const auto &child : node->_children())
            text += dump(child, depth + 1);
        return text;
    }

    static void walk(const std::shared_ptr<QJNode> &node, const std::function<void(const std::shared_ptr<QJNode> &)> &visit)
    {
        visit(node);
        for (const auto &child : node->_children())
            walk(child, visit);
    }

    std::vector<std::shared_ptr<QJNode>> pageNodes(bool withRoot) const
    {
        std::vector<std::shared_ptr<QJNode>> all;
        walk(root, [&](const std::shared_ptr<QJNode> &node) {
            if (withRoot || node != root)
                all.push_back(node);
        });
        return all;
    }

    int below(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T>
    const T &pick(const std::vector<T> &items) { return items.at(std::size_t(below(int(items.size())))); }
    // A block the user can take hold of (select, drag, delete); the slots
    // of a block are its own and stay in it. None on a page without blocks.
    std::shared_ptr<QJNode> anyBlock()
    {
        std::vector<std::shared_ptr<QJNode>> blocks;
        for (const auto &node : pageNodes(false)) {
            if (QJNodeSearches::draggableParentOf(node) == node)
                blocks.push_back(node);
        }
        return blocks.empty() ? nullptr : pick(blocks);
    }
    // A block's place: the root or a container, found from any node.
    std::shared_ptr<QJNode> anyContainer()
    {
        const auto container = QJNodeSearches::firstFreeContainerOfNode(pick(pageNodes(true)));
        return container ? container : std::static_pointer_cast<QJNode>(root);
    }

    static std::shared_ptr<QJSlice> slice(const char *bundle)
    {
        return QJSlice::sliceWithPath(samples(QStringLiteral("blocks/%1.cairn").arg(QLatin1String(bundle))));
    }

    // Puts a new node somewhere: before or after a block, or at the end of a
    // container.
    void place(const std::shared_ptr<QJNode> &node)
    {
        const int where = below(3);
        history.last() += kWhere[where];
        if (where == 0)
            controller->addNodeBefore(node, anyBlock());
        else if (where == 1)
            controller->addNodeAfter(node, anyBlock());
        else
            controller->addNodeToParent(node, anyContainer());
    }

    std::mt19937 random;
    QStringList history; // what was done, for the failure message
    int customKeys = 0;
};

// A drop onto the page as the editing surface takes it. The fake preview
// reports no layout, so the page root takes the drop.
void dropOnto(RandomEdits &p, QMimeData &data)
{
    QJDropTarget target(*p.controller);
    const QJDragInfo drag{&data, QPointF(10, 10), true};
    target.draggingEntered(drag);
    target.draggingUpdated(drag);
    EXPECT_TRUE(target.performDragOperation(drag)) << "the drop was refused";
    target.draggingEnded();
}

// The edits a sequence draws from, equally likely.
struct EditKind
{
    const char *name;
    std::function<void(RandomEdits &)> edit;
};

const std::vector<EditKind> &editKinds()
{
    static const std::vector<EditKind> kinds = {
        {"add block",
         [](RandomEdits &p) {
             static const std::vector<const char *> bundles = {"Headline", "Panel", "Columns", "Greeter"};
             p.place(QJNode::nodeWithSlice(RandomEdits::slice(p.pick(bundles))));
         }},
        {"add template", [](RandomEdits &p) { p.place(QJNode::nodeWithSlice(RandomEdits::slice("Starter Template"))); }},
        {"duplicate",
         [](RandomEdits &p) {
             const auto node = p.anyBlock();
             const int where = p.below(3);
             p.history.last() += kWhere[where];
             if (where == 0)
                 p.controller->duplicateNodeBefore(node, p.anyBlock());
             else if (where == 1)
                 p.controller->duplicateNodeAfter(node, p.anyBlock());
             else
                 p.controller->duplicateNodeToParent(node, p.anyContainer());
         }},
        {"paste",
         [](RandomEdits &p) {
             const auto copied = p.anyBlock();
             if (!copied)
                 return;
             const auto data = QJNodeClipboard::mimeDataForNode(copied);
             p.controller->setSelection(p.chance(80) ? p.anyBlock() : nullptr);
             p.controller->clipboard().pasteData(data.get());
         }},
        {"move",
         [](RandomEdits &p) {
             const auto node = p.anyBlock();
             if (!node)
                 return;
             // Now and then its own anchor, which moves nothing.
             const auto anchor = p.chance(15) ? node : p.anyBlock();
             const int where = p.below(3);
             p.history.last() += kWhere[where];
             if (where == 0)
                 p.controller->moveNodeBefore(node, anchor);
             else if (where == 1)
                 p.controller->moveNodeAfter(node, anchor);
             else
                 p.controller->moveNodeToParent(node, p.chance(15) ? node->_parent() : p.anyContainer());
         }},
        {"remove",
         [](RandomEdits &p) {
             p.controller->clearNode(p.anyBlock());
         }},
        {"key path",
         [](RandomEdits &p) {
             const auto node = p.anyBlock();
             if (!node)
                 return;
             QString keyPath;
             QVariant value;
             if (p.chance(50)) {
                 keyPath = QStringLiteral("hidden");
                 value = !node->isHidden();
             } else {
                 // Mostly a value set where there was none.
                 const int key = p.chance(70) ? ++p.customKeys : p.below(p.customKeys + 1);
                 keyPath = QStringLiteral("custom.random%1").arg(key);
                 value = QStringLiteral("value %1").arg(p.below(1000));
             }
             p.history.last() += QLatin1Char(' ') + keyPath;
             p.controller->saveUndoStateWithNode(node, keyPath, QStringLiteral("Change"));
             node->setValueForKeyPath(value, keyPath);
         }},
        {"JSON drop",
         [](RandomEdits &p) {
             QMimeData data;
             data.setData(QJPasteboardTypes::JSONType,
                          QStringLiteral(R"({"cairn": {"id": "org.example.cairns.panel", "properties":
                              {"heading": "Dropped %1", "###width": %2}}})")
                              .arg(p.below(1000))
                              .arg(50 + p.below(50))
                              .toUtf8());
             dropOnto(p, data);
         }},
        {"file drop",
         [](RandomEdits &p) {
             static QTemporaryDir folder;
             static const QString picture = [] {
                 const QString path = folder.filePath(QStringLiteral("dropped.png"));
                 QImage image(6, 4, QImage::Format_RGB32);
                 image.fill(Qt::green);
                 image.save(path);
                 return path;
             }();
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(picture)});
             dropOnto(p, data);
         }},
    };
    return kinds;
}

std::vector<unsigned> seeds()
{
    bool ok = false;
    const unsigned chosen = qEnvironmentVariable("QJ_EDIT_SEED").toUInt(&ok);
    if (ok)
        return {chosen};
    return {1, 2, 3, 4};
}

// One random edit as one user event; answers whether it was recorded (an
// edit that changes nothing, such as a move onto itself, records nothing).
bool editOnce(RandomEdits &p)
{
    const int changes = p.document->changeCount();
    const EditKind &kind = p.pick(editKinds());
    p.history << QString::fromLatin1(kind.name);
    kind.edit(p);
    p.endEvent();
    const int recorded = p.document->changeCount() - changes;
    EXPECT_LE(recorded, 1) << "an edit made more than one record";
    return recorded > 0;
}

std::string failureContext(unsigned seed, const RandomEdits &p)
{
    return QStringLiteral("seed %1 (rerun with QJ_EDIT_SEED=%1); steps: %2")
        .arg(seed)
        .arg(p.history.join(QStringLiteral(", ")))
        .toStdString();
}

// The two snapshots hold the same archive, byte for byte.
testing::AssertionResult samePage(unsigned seed, const RandomEdits &p, const Snapshot &now, const Snapshot &expected)
{
    if (now.archive == expected.archive)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << failureContext(seed, p) << "\nthe page now:\n"
                                       << now.tree.toStdString() << "\nexpected:\n"
                                       << expected.tree.toStdString();
}

TEST(QJTreeEditsRandom, UndoingEveryEditGivesBackThePageAndRedoingGivesTheEditedOne)
{
    for (const unsigned seed : seeds()) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        RandomEdits p(seed);
        const Snapshot before = p.snapshot();
        int groups = 0;
        for (int i = 0; i < 40; ++i)
            groups += editOnce(p) ? 1 : 0;
        const Snapshot after = p.snapshot();
        ASSERT_NE(after.archive, before.archive) << failureContext(seed, p);

        for (int i = 0; i < groups; ++i) {
            ASSERT_TRUE(p.undoManager().canUndo()) << failureContext(seed, p);
            p.undo();
        }
        EXPECT_FALSE(p.undoManager().canUndo());
        ASSERT_TRUE(samePage(seed, p, p.snapshot(), before));

        for (int i = 0; i < groups; ++i) {
            ASSERT_TRUE(p.undoManager().canRedo()) << failureContext(seed, p);
            p.redo();
        }
        EXPECT_FALSE(p.undoManager().canRedo());
        ASSERT_TRUE(samePage(seed, p, p.snapshot(), after));
    }
}

TEST(QJTreeEditsRandom, UndosAndRedosMixedWithNewEditsLandOnEachEarlierPage)
{
    for (const unsigned seed : seeds()) {
        SCOPED_TRACE(testing::Message() << "seed " << seed + 1000);
        RandomEdits p(seed + 1000);
        // The page after each recorded step, and where undo has taken us.
        std::vector<Snapshot> states = {p.snapshot()};
        std::size_t at = 0;
        for (int i = 0; i < 60; ++i) {
            const int choice = p.below(10);
            if (choice < 3 && at > 0) {
                p.history << QStringLiteral("UNDO");
                p.undo();
                --at;
            } else if (choice < 5 && at + 1 < states.size()) {
                p.history << QStringLiteral("REDO");
                p.redo();
                ++at;
            } else if (editOnce(p)) {
                // A new edit drops the undone states.
                states.resize(at + 1);
                states.push_back(p.snapshot());
                ++at;
                EXPECT_FALSE(p.undoManager().canRedo());
                continue;
            }
            ASSERT_TRUE(samePage(seed + 1000, p, p.snapshot(), states.at(at)));
        }
    }
}

} // namespace
