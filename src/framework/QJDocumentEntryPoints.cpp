/*
 * Converts between the loader's QJContainerData and the framework's containers and document
 * stores, and exports the document and container calls as C functions. Opening reads each
 * container's binary filling in place, checks its file and sub-container names, builds an
 * RMSandwich recursively, wraps it in a QJSandwich made with the running version and build, and
 * attaches an image store and a root node to the page. Saving runs the other way: sub-containers
 * are encoded first so that their types can go into the parent's filling. A QJContainerHandle ties
 * the store, the image store and the document together until QJCairnsKitContainerClose. Failures
 * reach the caller as text through QJEntryPointSupport::fail.
 */
#include "framework/QJDocumentEntryPoints.h"
#include "framework/QJDocumentHandle.h"

#include "QJBundleInfo.h"
#include "foundation/QJLog.h"
#include "foundation/QJPropertyList.h"
#include "foundation/QJSafeName.h"
#include "framework/QJEntryPointSupport.h"
#include "framework/QJEntryPoints.h"
#include "framework/QJPageHandle.h"
#include "host/RMSandwich.h"
#include "host/RWDocument.h"
#include "host/RWPage.h"
#include "page/QJSandwich.h"
#include "page/QJSandwichException.h"
#include "page/QJSandwichImageStore.h"
#include "nodes/QJGlobalController.h"
#include "nodes/QJTopNode.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <limits>

// Made by attach and owned by the caller from then on; only QJCairnsKitContainerClose deletes it.
struct QJContainerHandle
{
    std::shared_ptr<QJSandwich> sandwich;
    // The root holds it weakly; the container keeps it (and so the store) alive.
    std::shared_ptr<QJSandwichImageStore> imageStore;
    // Kept so that Save and Report can find the document's global controller with no document
    // handle passed in.
    std::shared_ptr<RWDocument> document;
};

namespace {

// Sub-containers nest at most this deep, as the host's reader allows.
constexpr int maximumNesting = 8;

// QString::toInt answers 0 when the build text is not a whole number.
int runningBuild()
{
    return QString::fromLatin1(QJBundleInfo::build).toInt();
}

QString runningVersion()
{
    return QString::fromLatin1(QJBundleInfo::version);
}

QString textOf(const char *utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// A host container from the loader's data; the type of a sub-container comes
// from its parent's filling.
std::shared_ptr<RMSandwich> sandwichFromData(const QJContainerData &data, const QString &type, QString *error,
                                             int depth = 0)
{
    // The root is at depth 0, so a root with eight nested levels of sub-containers passes, and a
    // ninth level (depth 9) fails here.
    if (depth > maximumNesting) {
        *error = QStringLiteral("sub-containers nest deeper than %1 levels").arg(maximumNesting);
        return nullptr;
    }
    QString problem;
    QVariant filling;
    // Read in place: the values read are the reader's own copies.
    if (data.filling && data.fillingSize <= size_t(std::numeric_limits<qsizetype>::max()))
        filling = QJPropertyList::read(QByteArray::fromRawData(data.filling, qsizetype(data.fillingSize)), &problem);
    const QVariant dictionary = filling.toMap().value(QStringLiteral("dictionary"));
    // The filling and its "dictionary" must both be maps. For example, a filling whose
    // "dictionary" is an array fails here, and the reader's problem text is appended only when it
    // gave one.
    if (filling.typeId() != QMetaType::QVariantMap || dictionary.typeId() != QMetaType::QVariantMap) {
        *error = QStringLiteral("the container's filling.plist is unreadable%1")
                     .arg(problem.isEmpty() ? QString() : QStringLiteral(": ") + problem);
        return nullptr;
    }
    RMSandwichFilling::Files files;
    // The files come from the loader's name and path arrays, not from the filling's "files" list;
    // the first bad entry fails the whole container.
    for (size_t i = 0; i < data.fileCount; ++i) {
        const QString name = textOf(data.fileNames[i]);
        const QString path = textOf(data.filePaths[i]);
        if (!QJSafeName::isPlainFileName(name) || !QFileInfo(path).isAbsolute()) {
            *error = QStringLiteral("the container names a file '%1' that is no plain file name").arg(name);
            return nullptr;
        }
        files.insert(name, path);
    }
    const QVariantMap subTypes = filling.toMap().value(QStringLiteral("subsandwiches")).toMap();
    RMSandwichFilling::Subsandwiches subsandwiches;
    // The first sub-container that fails ends the loop; the recursive call has already set *error.
    for (size_t i = 0; i < data.subsandwichCount; ++i) {
        const QJContainerData *subData = data.subsandwiches[i];
        const QString name = subData ? textOf(subData->name) : QString();
        if (!QJSafeName::isPlainFileName(name)) {
            *error = QStringLiteral("the container names a sub-container '%1' that is no plain file name").arg(name);
            return nullptr;
        }
        // A sub-container's type is looked up by its name in the parent's "subsandwiches" map; a
        // name missing from that map gives an empty type.
        auto sub = sandwichFromData(*subData, subTypes.value(name).toString(), error, depth + 1);
        if (!sub)
            return nullptr;
        subsandwiches.insert(name, sub);
    }
    // Built only after every file and sub-container has passed, so a failure never leaves a partly
    // filled container.
    auto sandwich = RMSandwich::sandwichWithType(type);
    sandwich->setFilling(RMSandwichFilling::sandwichFillingWithDictionary(dictionary.toMap(), files, subsandwiches));
    return sandwich;
}

// The encoding is depth-first: each sub-container is encoded before its parent, so the child's
// type can be recorded in subTypes before the parent's binary filling is written. Null
// sub-container entries are skipped. The first failure answers null, with *error already set.
std::unique_ptr<QJOwnedContainerData> dataFromSandwich(const RMSandwich &sandwich, const QString &name,
                                                       QString *error)
{
    QVariantMap subTypes;
    std::vector<std::unique_ptr<QJOwnedContainerData>> subs;
    const RMSandwichFilling::Subsandwiches subsandwiches = sandwich.subsandwiches();
    for (auto it = subsandwiches.cbegin(); it != subsandwiches.cend(); ++it) {
        if (!it.value())
            continue;
        auto sub = dataFromSandwich(*it.value(), it.key(), error);
        if (!sub)
            return nullptr;
        subTypes.insert(it.key(), it.value()->type());
        subs.push_back(std::move(sub));
    }
    const RMSandwichFilling::Files files = sandwich.files();
    const QVariantMap filling{{QStringLiteral("dictionary"), sandwich.dictionary()},
                              {QStringLiteral("files"), QStringList(files.keys())},
                              {QStringLiteral("subsandwiches"), subTypes}};
    QString problem;
    const QByteArray bytes = QJPropertyList::write(filling, QJPropertyList::Format::Binary, &problem);
    // An empty result from the writer counts as failure, with the writer's problem text as the
    // reason.
    if (bytes.isEmpty()) {
        *error = QStringLiteral("the container's filling cannot be written: %1").arg(problem);
        return nullptr;
    }
    // The root is encoded with an empty name, which QJOwnedContainerData turns into a null name.
    // The sub-containers move in only after the parent exists, since each parent owns its
    // children.
    auto data = std::make_unique<QJOwnedContainerData>(name, sandwich.type(), bytes, files);
    for (auto &sub : subs)
        data->addSubsandwich(std::move(sub));
    return data;
}

// Only the top container takes its type from its own `type` field; the recursion takes each
// sub-container's type from its parent's filling.
std::shared_ptr<RMSandwich> sandwichFromLoader(const QJContainerData *data, QString *error)
{
    if (!data) {
        *error = QStringLiteral("no container given");
        return nullptr;
    }
    return sandwichFromData(*data, textOf(data->type), error);
}

// Gives the page its document and root, and the root the store: the image store
// object first, then the page, so that the tree's local images are copied into
// the store as the page takes them.
QJContainerHandle *attach(QJDocumentHandle *document, QJPageHandle *page, std::shared_ptr<QJSandwich> sandwich,
                          std::shared_ptr<QJTopNode> root)
{
    // Held in a unique_ptr until the end, then released to the caller.
    auto container = std::make_unique<QJContainerHandle>();
    container->sandwich = std::move(sandwich);
    // The image store is made from the same store object that the handle keeps.
    container->imageStore = std::make_shared<QJSandwichImageStore>(container->sandwich);
    container->document = document->document;
    page->page->setDocument(document->document);
    if (!root)
        root = QJNode::make<QJTopNode>();
    // A root built for the page already has it; it takes the page again once
    // the store is in place.
    root->setPlugin(nullptr);
    root->setSandwichController(container->imageStore);
    root->setPlugin(page->page);
    page->root = root;
    // From here the caller owns the handle and gives it back through QJCairnsKitContainerClose.
    return container.release();
}

} // namespace

// A null uuid becomes an empty text. The header says that RWDocument then makes a new key.
QJ_EXPORT QJDocumentHandle *QJCairnsKitDocumentCreate(const char *uuid)
{
    QJEntryPointSupport::finishLoading();
    auto handle = std::make_unique<QJDocumentHandle>();
    handle->document = std::make_shared<RWDocument>(uuid ? QString::fromUtf8(uuid) : QString());
    return handle.release();
}

QJ_EXPORT void QJCairnsKitDocumentDestroy(QJDocumentHandle *document)
{
    if (!document)
        return;
    // The controller is removed while the handle still holds the document it is registered under;
    // the unique_ptr then deletes the handle.
    QJGlobalController::removeControllerForDocument(document->document);
    std::unique_ptr<QJDocumentHandle> owned(document);
}

// The steps run in this order: read the container, make the store, drop the dictionary that was
// read, load the global values, copy the page settings to the host page, and attach. Any failure
// before attach answers null with *error set, and nothing is attached.
QJ_EXPORT QJContainerHandle *QJCairnsKitContainerOpen(QJDocumentHandle *document, QJPageHandle *page,
                                                      const QJContainerData *description, char **error)
{
    QJEntryPointSupport::finishLoading();
    if (error)
        *error = nullptr;
    if (!document || !page || !page->page)
        return QJEntryPointSupport::fail(error, QStringLiteral("no document or page given"));
    QString problem;
    const auto original = sandwichFromLoader(description, &problem);
    if (!original)
        return QJEntryPointSupport::fail(error, problem);
    auto sandwich = QJSandwich::sandwichWithRMSandwich(original, runningVersion(), runningBuild());
    if (!sandwich)
        return QJEntryPointSupport::fail(error, QStringLiteral("no store folder can be made in %1").arg(QJSandwich::cachePath()));
    // The container as read stays with the store for the files it names; its
    // dictionary (the page's archived tree above all, megabytes for a large
    // page) is now in the store and the page, and is never read from there
    // again: held, it would double what a page keeps while it is open.
    original->setDictionary(QVariantMap());
    // A missing saved properties map loads as an empty one.
    if (const auto controller = QJGlobalController::controllerForDocument(document->document))
        controller->loadProperties(sandwich->topProperties().value_or(QVariantMap()));
    // The host's page data lives in the page settings.
    if (const std::shared_ptr<RWPage> hostPage = page->page->hostPage()) {
        const QVariantMap settings = sandwich->topSettings().value_or(QVariantMap());
        hostPage->setTitle(settings.value(QStringLiteral("title")).toString());
        hostPage->setLocation(settings.value(QStringLiteral("location")).toString());
        hostPage->setFileName(settings.value(QStringLiteral("fileName")).toString());
    }
    // A store with no saved root hands attach a null root, and attach then makes a new empty one.
    return attach(document, page, sandwich, sandwich->topNode());
}

QJ_EXPORT QJContainerHandle *QJCairnsKitContainerCreate(QJDocumentHandle *document, QJPageHandle *page, char **error)
{
    QJEntryPointSupport::finishLoading();
    if (error)
        *error = nullptr;
    if (!document || !page || !page->page)
        return QJEntryPointSupport::fail(error, QStringLiteral("no document or page given"));
    // Unlike Open, the root is the one the page already built, and there are no saved global
    // values to load.
    auto sandwich = QJSandwich::make();
    if (!sandwich)
        return QJEntryPointSupport::fail(error, QStringLiteral("no store folder can be made in %1").arg(QJSandwich::cachePath()));
    // The store starts with an empty settings map, which SetSetting then fills one key at a time.
    sandwich->setTopSettings(QVariantMap());
    return attach(document, page, sandwich, page->root);
}

QJ_EXPORT void QJCairnsKitContainerSetSetting(QJContainerHandle *container, const char *key, const char *value)
{
    if (!container || !key)
        return;
    // Each call reads and writes back the whole map. A null value is stored as an empty text, and
    // a null key or container does nothing.
    QVariantMap settings = container->sandwich->topSettings().value_or(QVariantMap());
    settings.insert(QString::fromUtf8(key), value ? QString::fromUtf8(value) : QString());
    container->sandwich->setTopSettings(settings);
}

QJ_EXPORT QJContainerData *QJCairnsKitContainerSave(QJContainerHandle *container, QJPageHandle *page,
                                                    const char *type, char **failureName, char **error)
{
    QJEntryPointSupport::finishLoading();
    if (failureName)
        *failureName = nullptr;
    if (error)
        *error = nullptr;
    if (!container || !page)
        return QJEntryPointSupport::fail(error, QStringLiteral("no container or page given"));
    // The page's current root and the document's global values go into the store first, and unused
    // images are pruned before the store makes the container.
    QJSandwich &sandwich = *container->sandwich;
    sandwich.setTopNode(page->root);
    if (const auto controller = QJGlobalController::controllerForDocument(container->document))
        sandwich.setTopProperties(controller->allProperties());
    sandwich.pruneUnusedImages();
    std::shared_ptr<RMSandwich> saved;
    // Only QJSandwichException is caught. Its name is copied into *failureName, and its reason
    // becomes *error.
    try {
        saved = sandwich.RMSandwichWithType(type ? QString::fromUtf8(type) : QString(), runningVersion(), runningBuild());
    } catch (const QJSandwichException &exception) {
        if (failureName)
            *failureName = QJEntryPointSupport::copyText(exception.name());
        return QJEntryPointSupport::fail(error, exception.reason());
    }
    QString problem;
    std::unique_ptr<QJOwnedContainerData> data = dataFromSandwich(*saved, QString(), &problem);
    if (!data)
        return QJEntryPointSupport::fail(error, problem);
    // Ownership passes to the caller until QJCairnsKitContainerDataFree.
    return data.release();
}

QJ_EXPORT void QJCairnsKitContainerDataFree(QJContainerData *data)
{
    // Only what QJCairnsKitContainerSave answered comes back here.
    std::unique_ptr<QJOwnedContainerData> owned(static_cast<QJOwnedContainerData *>(data));
}

// Answers 0 on success, or -1 with *error set. The store's tree and settings are left as they are;
// only the container it was opened from, and its sub-containers, are replaced.
QJ_EXPORT int QJCairnsKitContainerRepoint(QJContainerHandle *container, const QJContainerData *description,
                                          char **error)
{
    QJEntryPointSupport::finishLoading();
    if (error)
        *error = nullptr;
    if (!container) {
        QJEntryPointSupport::fail(error, QStringLiteral("no container given"));
        return -1;
    }
    QString problem;
    const auto written = sandwichFromLoader(description, &problem);
    if (!written) {
        QJEntryPointSupport::fail(error, problem);
        return -1;
    }
    container->sandwich->setOriginalSandwich(written);
    container->sandwich->setSubsandwiches(written->subsandwiches());
    return 0;
}

// Answers null when either handle is missing; otherwise JSON text for the caller to free.
QJ_EXPORT char *QJCairnsKitContainerReport(QJContainerHandle *container, QJPageHandle *page, int withTree, int withLog)
{
    QJEntryPointSupport::finishLoading();
    if (!container || !page)
        return nullptr;
    const QJSandwich &sandwich = *container->sandwich;
    QJsonObject report;
    report.insert(QStringLiteral("damaged"), sandwich.isCairnsDamaged());
    const QVariant version = sandwich.version();
    // Only a numeric version is reported. For example, a saved integer 4210 gives 4210, but the
    // text "4210" converts and is still reported as null.
    report.insert(QStringLiteral("savedBuild"),
                  version.canConvert<qlonglong>() && version.typeId() != QMetaType::QString
                      ? QJsonValue(version.toLongLong())
                      : QJsonValue());
    report.insert(QStringLiteral("settings"), QJsonObject::fromVariantMap(sandwich.topSettings().value_or(QVariantMap())));
    const std::shared_ptr<QJTopNode> root = page->root;
    report.insert(QStringLiteral("nodeCount"), root ? root->nodeCount() : 0);
    // Found means stored in the working folder, without asking the store (whose
    // lookups write to the log that the next save keeps).
    QJsonArray found;
    QJsonArray missing;
    const QJSandwich::FileMap files = sandwich.files();
    // With no root, or no image list, both arrays stay empty. A name counts as found only when the
    // store maps it to a URL whose local file exists.
    for (const QString &name : root ? root->images().value_or(QStringList()) : QStringList()) {
        const QUrl url = files.value(name);
        if (!url.isEmpty() && QFileInfo(url.toLocalFile()).isFile())
            found.append(name);
        else
            missing.append(name);
    }
    report.insert(QStringLiteral("imagesFound"), found);
    report.insert(QStringLiteral("imagesMissing"), missing);
    if (const auto controller = QJGlobalController::controllerForDocument(container->document))
        report.insert(QStringLiteral("globalProperties"), QJsonObject::fromVariantMap(controller->allProperties()));
    if (withTree)
        report.insert(QStringLiteral("tree"), root ? root->descriptionWithPrefix(QString()) : QString());
    if (withLog)
        report.insert(QStringLiteral("log"), sandwich.log());
    return QJEntryPointSupport::copyJSON(report);
}

QJ_EXPORT void QJCairnsKitContainerClose(QJContainerHandle *container)
{
    if (!container)
        return;
    std::unique_ptr<QJContainerHandle> owned(container);
    // cleanup runs while `owned` still holds the handle; the handle is deleted when the function
    // returns.
    owned->sandwich->cleanup();
}
