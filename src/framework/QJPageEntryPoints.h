#pragma once

#include <QtContainerFwd>

#include <cstddef>

// The framework's exported entry points for pages: the block library the pages
// are built from, page objects and their registration, export parameters,
// building a page root from a property-list tree, and the page root's
// publishing output. The loader reaches them with dlsym; the typedefs below
// name their signatures for its side.
//
// Property-list values cross the boundary as JSON text (UTF-8): dictionaries
// become objects, arrays arrays, strings, numbers and booleans themselves;
// data becomes a base64 string and a date an ISO 8601 string. Every text the
// framework answers is freed by the caller with QJCairnsKitFreeText. Export
// parameters and problems cross as the structs of framework/
// QJPageExportParameters.h and framework/QJPublishProblem.h, which the loader
// owns: it hands the first in, and the framework fills a list of the second
// in place.

// The loader's side sees only the declared name; the framework defines it in
// src/framework/QJPageHandle.h.
struct QJPageHandle;
// The publishing outputs, which the loader passes in and the framework fills
// (framework/QJPublishOutput.h).
struct QJPagePublishOutput;
struct QJSitePublishOutput;
struct QJPageExportParameters;
struct QJPublishProblem;

extern "C" {
// Adds the folder to the block library as an extra library folder, after the
// framework's and the user's (an earlier uid wins; its blocks are never
// uninstallable); answers the number of block bundles ("*.cairn") with a uid
// directly inside it, or -1 when the path is no folder.
int QJCairnsKitLoadLibraryFolder(const char *folder);
// Drops the extra library folders.
void QJCairnsKitClearLibrary();
// The lines logged while library folders were loaded since the last call (a
// block bundle refused, a definition that cannot be read), one a line; null
// when there were none.
char *QJCairnsKitTakeLibraryProblems();

// The property list in the bytes (XML or binary) as JSON text; null with
// *error set when the bytes hold no property list.
char *QJCairnsKitPropertyListToJSON(const char *bytes, size_t length, char **error);

// Makes a page object and registers it; its host page gets the id, title,
// location and file name given (null counts as ""). The loader owns the
// handle and ends it with QJCairnsKitPageDestroy.
QJPageHandle *QJCairnsKitPageCreate(const char *pageID, const char *title, const char *location,
                                    const char *fileName);
// Removes the page from the registry and releases it with its root.
void QJCairnsKitPageDestroy(QJPageHandle *page);

// Sets the page's export parameters; their mode becomes the page's export
// settings. Answers 0, or -1 with *error set when no page or no parameters are
// given.
int QJCairnsKitPageSetExportParameters(QJPageHandle *page, const QJPageExportParameters *parameters, char **error);

// Builds a new page root from a saved-template property list (XML or binary
// bytes): the wrapper's "cairns" list, or a bare node dictionary as a
// one-item list, goes to addTemplateCairns. The root replaces the page's
// earlier one. The page file names its pictures (an image element's, a
// background, a block's image properties) by paths relative to the site
// folder; without one (null) every such picture is refused. The pictures are
// copied into the page's document store once it has one. Answers 0 when the
// build logged nothing; 1 when it logged, with what it found in *problems,
// each once (a block type missing, a key the block does not define, a child
// its template has no place for, a picture refused, any other log line such as
// a skipped item); -1 with *error set when the bytes hold no such tree (no
// root is set).
int QJCairnsKitPageBuildRoot(QJPageHandle *page, const char *bytes, size_t length, const char *siteFolder,
                             QList<QJPublishProblem> *problems, char **error);

// Publishes the page's root with the export parameters last set: prepares the
// page's temporary files folder (createFilesFolder) and fills *output with
// every output the loader writes, the page content among them. Answers 0, or
// -1 with *error set (and *output untouched) when the page has no root.
int QJCairnsKitPagePublish(QJPageHandle *page, QJPagePublishOutput *output, char **error);

// The uids of the block types the page names that no library holds, one a
// line (those its page file named when its root was built, and those of its
// block nodes); null when there are none. The same list as the publish
// output's "missingBlockTypes".
char *QJCairnsKitPageMissingBlockTypes(QJPageHandle *page);

// How many nodes of the page's tree the editor can select (a node built from a
// page file item without "mutable" true is a fixed part of the page), with
// the number of its blocks (nodes made from a block type) in *blockCount; -1
// when the page has no root.
int QJCairnsKitPageSelectableNodeCount(QJPageHandle *page, int *blockCount);

// Renders the "site" templates of the block type with the uid, with the
// page-scope token pass of a root on the page and the page's export parameters
// (the loader sets them to where it writes the site files), and fills *output
// with them and the block type's "site" files. Answers 0, or -1 with *error
// set when no library holds the block type.
int QJCairnsKitPageSiteOutput(QJPageHandle *page, const char *uid, QJSitePublishOutput *output, char **error);

// Copies one file with the page object's exportAsset rules; answers 1 when the
// destination is a file afterwards, else 0.
int QJCairnsKitExportAsset(const char *source, const char *destination);

// Sets the three HTML output settings ("cairnsAddHTMLComments",
// "cairnsAddHTMLIndents", "cairnsAddHTMLLinebreaks") for the rest of this
// process, without saving them: 1 on, 0 off, -1 keeps the saved setting.
void QJCairnsKitSetHTMLOutputSettings(int comments, int indents, int linebreaks);
}

using QJCairnsKitLoadLibraryFolderFunction = int (*)(const char *folder);
using QJCairnsKitClearLibraryFunction = void (*)();
using QJCairnsKitTakeLibraryProblemsFunction = char *(*)();
using QJCairnsKitPropertyListToJSONFunction = char *(*)(const char *bytes, size_t length, char **error);
using QJCairnsKitPageCreateFunction = QJPageHandle *(*)(const char *pageID, const char *title, const char *location,
                                                        const char *fileName);
using QJCairnsKitPageDestroyFunction = void (*)(QJPageHandle *page);
using QJCairnsKitPageSetExportParametersFunction = int (*)(QJPageHandle *page,
                                                          const QJPageExportParameters *parameters, char **error);
using QJCairnsKitPageBuildRootFunction = int (*)(QJPageHandle *page, const char *bytes, size_t length,
                                                 const char *siteFolder, QList<QJPublishProblem> *problems,
                                                 char **error);
using QJCairnsKitPagePublishFunction = int (*)(QJPageHandle *page, QJPagePublishOutput *output, char **error);
using QJCairnsKitPageMissingBlockTypesFunction = char *(*)(QJPageHandle *page);
using QJCairnsKitPageSelectableNodeCountFunction = int (*)(QJPageHandle *page, int *blockCount);
using QJCairnsKitPageSiteOutputFunction = int (*)(QJPageHandle *page, const char *uid, QJSitePublishOutput *output,
                                                  char **error);
using QJCairnsKitExportAssetFunction = int (*)(const char *source, const char *destination);
using QJCairnsKitSetHTMLOutputSettingsFunction = void (*)(int comments, int indents, int linebreaks);
