#pragma once

#include <QString>

// The clipboard and drag types the editor reads and writes, each under a MIME
// type of our own. The clipboard, drops on the page, the library's tiles and
// the inspector's image well all name their data through these, so a block
// dragged from one place is understood by every other.
namespace QJPasteboardTypes {

// The uid of a node on a page, as a keyed archive of its string.
inline const QString CairnsNodeUidType = QStringLiteral("application/x-qjcairns-node-uid");
// A block type of the library.
inline const QString QJCairnsSliceDragType = QStringLiteral("application/x-qjcairns-slice");
// A saved template of the library.
inline const QString QJCairnsTemplateDragType = QStringLiteral("application/x-qjcairns-template");
// A user block.
inline const QString QJCairnsUserCairnDragType = QStringLiteral("application/x-qjcairns-user-cairn");
// Paths of pictures from the media browser.
inline const QString QJCairnsMediaDragType = QStringLiteral("application/x-qjcairns-media");
// A node with its subtree, as a keyed archive. The name keeps its old spelling:
// stored clipboards and drops from other copies of the editor use it.
inline const QString CairnsNodeArchveType = QStringLiteral("application/x-qjcairns-node-archive");
// An image element's picture and settings.
inline const QString CairnsNodeImageDictionaryType = QStringLiteral("application/x-qjcairns-node-image-dictionary");
// Files from the file manager; only local files are read.
inline const QString FileNamesType = QStringLiteral("text/uri-list");
// Blocks described as JSON by other programs.
inline const QString JSONType = QStringLiteral("text/json");
inline const QString PlainStringType = QStringLiteral("text/plain");

} // namespace QJPasteboardTypes
