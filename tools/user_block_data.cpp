// Writes the saved node ("cairn.dat") of the sample user block: a headline
// block with its own title, level, colour and a background picture, archived
// as the editor's "save as user block" archives a copy of a page's block.
//
// Usage: user_block_data <examples/blocks folder> <output cairn.dat>
// (scripts/write-user-block-data.sh builds and runs it for the sample.)

#include "foundation/QJArchiveClassRegistry.h"
#include "kit/library/LibController.h"
#include "nodes/QJNode.h"

#include <QColor>
#include <QCoreApplication>
#include <QSaveFile>
#include <QUrl>

#include <cstdio>

namespace {

const QString headlineUid = QStringLiteral("org.example.cairns.headline");

// The picture's address where the saving page kept it. Only its last component
// counts once the block is a bundle: the picture travels as the bundle's
// "note-picture.png" (its "images" list), found by name when the block is used.
const QUrl pictureURL = QUrl(QStringLiteral("file:///saved-note-page/files/note-picture.png"));

std::shared_ptr<QJNode> savedNote()
{
    const auto node = QJNode::nodeWithSliceUid(headlineUid);
    if (!node)
        return nullptr;
    // Fixed identity, so that running the generator again gives the same bytes.
    node->setUid(QStringLiteral("5A7ED0E5-0000-4000-8000-00000000CA1D"));
    node->setNid(QStringLiteral("1"));
    node->setGlobalContentId(QStringLiteral("Global Content 1"));
    node->setCustom({{QStringLiteral("title"), QStringLiteral("Remember the stones")},
                     {QStringLiteral("level"), 3},
                     {QStringLiteral("titleColour"), QColor(QStringLiteral("#5A4632"))},
                     {QStringLiteral("showRule"), true}});
    node->setBackgroundMode(2);
    node->setBackgroundImage(pictureURL);
    node->setPaddingWidth(12);
    return node;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() != 2) {
        std::fputs("Usage: user_block_data <examples/blocks folder> <output cairn.dat>\n", stderr);
        return 1;
    }
    QJNode::registerArchiveClasses(QJArchiveClassRegistry::shared());
    LibController::addItemsInFolder(arguments.at(0));
    const auto node = savedNote();
    if (!node) {
        std::fprintf(stderr, "user_block_data: no block %s in %s\n", qPrintable(headlineUid), qPrintable(arguments.at(0)));
        return 2;
    }
    // The saved node is the archive's root object, as every saved user block holds it.
    const QByteArray data = QJNode::archivedDataWithNode(node, QStringLiteral("root"));
    QSaveFile file(arguments.at(1));
    if (data.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        std::fprintf(stderr, "user_block_data: cannot write %s\n", qPrintable(arguments.at(1)));
        return 2;
    }
    return 0;
}
