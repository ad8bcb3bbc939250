#pragma once

#include "framework/QJContainerData.h"

#include <cstddef>

// The framework's exported entry points for the host document: the document's
// identity and global property store, and each page's document store (its
// container, opened, saved, re-pointed and cleaned up). The loader keeps the
// document's folders; these calls only see containers, which cross the
// boundary as QJContainerData: the filling as bytes, never as text.
// Every text the framework answers is freed with QJCairnsKitFreeText.

struct QJPageHandle;
// One open host document: its lasting key and its global property store.
struct QJDocumentHandle;
// One page's document store and the image store object its root reaches.
struct QJContainerHandle;

extern "C" {
// A host document whose key is the given UUID text (a new one when null or
// empty); the global property store is registered under that key.
QJDocumentHandle *QJCairnsKitDocumentCreate(const char *uuid);
// Drops the document's global property store and the document.
void QJCairnsKitDocumentDestroy(QJDocumentHandle *document);

// Opens a page's container: the document store made from it with the running
// version and build, the saved global values handed to the document's store
// (the first page's win), and the page's root (the saved one, or a new empty
// one) given the store and the page. Null with *error set when the container
// cannot be read or no store folder can be made.
QJContainerHandle *QJCairnsKitContainerOpen(QJDocumentHandle *document, QJPageHandle *page,
                                            const QJContainerData *description, char **error);
// A new, empty document store for a page whose root was built (or a new
// empty root), attached the same way; local images the tree names are copied in.
QJContainerHandle *QJCairnsKitContainerCreate(QJDocumentHandle *document, QJPageHandle *page, char **error);
// Sets one text entry of the page settings ("title", "location", "fileName").
void QJCairnsKitContainerSetSetting(QJContainerHandle *container, const char *key, const char *value);
// Saves: the page's root, settings and the document's global values go into
// the store, unused images are pruned, and the store makes a new container of
// the type. Answers it (freed with QJCairnsKitContainerDataFree); on failure
// null with *failureName and *error set to the failure's name and reason.
QJContainerData *QJCairnsKitContainerSave(QJContainerHandle *container, QJPageHandle *page, const char *type,
                                          char **failureName, char **error);
void QJCairnsKitContainerDataFree(QJContainerData *data);
// After the loader wrote a save to disk: the store's opened container and its
// sub-containers become the written ones, whose files outlive the store cache.
int QJCairnsKitContainerRepoint(QJContainerHandle *container, const QJContainerData *description, char **error);
// A JSON report: "damaged" (the saved page data was unreadable or read with
// losses), "savedBuild" (null when none), "settings", "nodeCount",
// "imagesFound" and "imagesMissing" (names), "globalProperties" (the
// document's global values, gid to property map), and, when asked, "tree" (the
// root's descriptionWithPrefix) and "log" (the store log).
char *QJCairnsKitContainerReport(QJContainerHandle *container, QJPageHandle *page, int withTree, int withLog);
// Cleans up the store's folders and releases the container.
void QJCairnsKitContainerClose(QJContainerHandle *container);
}

using QJCairnsKitDocumentCreateFunction = QJDocumentHandle *(*)(const char *uuid);
using QJCairnsKitDocumentDestroyFunction = void (*)(QJDocumentHandle *document);
using QJCairnsKitContainerOpenFunction = QJContainerHandle *(*)(QJDocumentHandle *document, QJPageHandle *page,
                                                               const QJContainerData *description, char **error);
using QJCairnsKitContainerCreateFunction = QJContainerHandle *(*)(QJDocumentHandle *document, QJPageHandle *page,
                                                                 char **error);
using QJCairnsKitContainerSetSettingFunction = void (*)(QJContainerHandle *container, const char *key,
                                                        const char *value);
using QJCairnsKitContainerSaveFunction = QJContainerData *(*)(QJContainerHandle *container, QJPageHandle *page,
                                                              const char *type, char **failureName, char **error);
using QJCairnsKitContainerDataFreeFunction = void (*)(QJContainerData *data);
using QJCairnsKitContainerRepointFunction = int (*)(QJContainerHandle *container, const QJContainerData *description,
                                                    char **error);
using QJCairnsKitContainerReportFunction = char *(*)(QJContainerHandle *container, QJPageHandle *page, int withTree,
                                                     int withLog);
using QJCairnsKitContainerCloseFunction = void (*)(QJContainerHandle *container);
