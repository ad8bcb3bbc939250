#include "framework/QJPageEntryPoints.h"

#include "foundation/QJLog.h"
#include "foundation/QJProblem.h"
#include "foundation/QJPropertyList.h"
#include "foundation/QJUserDefaults.h"
#include "framework/QJEntryPoints.h"
#include "framework/QJEntryPointSupport.h"
#include "framework/QJPageExportParameters.h"
#include "framework/QJPageHandle.h"
#include "framework/QJPublishOutput.h"
#include "host/RWExportParameters.h"
#include "host/RWPage.h"
#include "kit/library/QJSlicesController.h"
#include "kit/QJSlice.h"
#include "nodes/QJPageFilePictures.h"
#include "nodes/QJTopNode.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <mutex>
#include <typeinfo>
#include <utility>

namespace {

QString text(const char *utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QStringLiteral("");
}

QJsonValue jsonValue(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), jsonValue(it.value()));
        return object;
    }
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant &item : value.toList())
            array.append(jsonValue(item));
        return array;
    }
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toBase64());
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    default:
        return QJsonValue::fromVariant(value);
    }
}

QString fileName(const QVariantMap &entry)
{
    return entry.contains(QStringLiteral("fileName")) ? entry.value(QStringLiteral("fileName")).toString()
                                                      : entry.value(QStringLiteral("filename")).toString();
}

// The resource files of "file" template entries, with their block type's
// resources folder.
QList<QJPublishFile> entryFiles(const QJSlice &slice, const std::optional<QVariantList> &entries)
{
    QList<QJPublishFile> files;
    const QString folder = slice.resourcePath();
    for (const QVariant &entry : entries.value_or(QVariantList())) {
        // The bundle's own lookup refuses a name that leads out of it.
        const QString name = fileName(entry.toMap());
        const QString path = name.isEmpty() ? QString() : slice.resourceFilePath(name);
        if (!path.isNull())
            files << QJPublishFile{path, folder};
    }
    return files;
}

QList<QJPublishFile> pathFiles(const QJSlice &slice, const std::optional<QStringList> &paths)
{
    QList<QJPublishFile> files;
    for (const QString &path : paths.value_or(QStringList()))
        files << QJPublishFile{path, slice.resourcePath()};
    return files;
}

bool hasSiteOutput(const QJSlice &slice)
{
    return !slice.htmlSite().isEmpty() || !slice.cssSite().isEmpty() || !slice.jsSite().isEmpty()
           || !slice.phpSite().isEmpty() || slice.filesSite().has_value();
}

// Each file a block type names, with the resources folder it must come from,
// so that the loader can refuse a name that leads elsewhere. Block types are
// visited in the page's order, each once.
void addBlockFiles(QJPagePublishOutput &output, const QJNode::SliceList &slices)
{
    for (const auto &slice : slices) {
        output.assets += pathFiles(*slice, slice->assets());
        output.siteAssets += pathFiles(*slice, slice->siteAssets());
        output.filesEach += entryFiles(*slice, slice->filesEach());
        output.filesPage += entryFiles(*slice, slice->filesPage());
        if (hasSiteOutput(*slice))
            output.siteBlockTypes << slice->uid();
    }
}

void addMissing(const QString &uid, QStringList &missing)
{
    if (!missing.contains(uid))
        missing << uid;
}

// Each library uid a saved-template tree names that no library holds. The
// built-in elements ("%text%", "%image%", ...) are no library uids. The walk
// keeps its own list of items to visit: a page file is outside input, and may
// nest deeper than a call stack goes.
void addMissingBlockTypes(const QVariantList &items, QStringList &missing)
{
    QVariantList pending = items;
    for (qsizetype next = 0; next < pending.size(); ++next) {
        const QVariantMap map = pending.at(next).toMap();
        const QString uid = map.value(QStringLiteral("type")).toString();
        const bool builtIn = uid.startsWith(QLatin1Char('%')) && uid.endsWith(QLatin1Char('%'));
        if (!uid.isEmpty() && !builtIn && !QJSlicesController::itemForUid(uid))
            addMissing(uid, missing);
        pending += map.value(QStringLiteral("cairns")).toList();
    }
}

// Block nodes whose block type no library holds (a page read from a document
// keeps such nodes, with their uid and no block type).
void addMissingBlockTypes(const QJNode &root, QStringList &missing)
{
    QJNode::NodeList pending = root._children();
    for (qsizetype next = 0; next < pending.size(); ++next) {
        const std::shared_ptr<QJNode> node = pending.at(next);
        if (!node->sliceUid().isEmpty() && !node->slice() && typeid(*node) == typeid(QJNode))
            addMissing(node->sliceUid(), missing);
        pending += node->_children();
    }
}

// The tree of a saved-template file: the wrapper's "cairns" list, or a bare
// node dictionary as a one-item list. A wrapper has the type "template", or no
// type and a "cairns" list.
std::optional<QVariantList> templateTree(const QVariant &plist)
{
    if (plist.metaType() == QMetaType::fromType<QVariantList>())
        return plist.toList();
    if (plist.metaType() != QMetaType::fromType<QVariantMap>())
        return std::nullopt;
    const QVariantMap map = plist.toMap();
    const QVariant type = map.value(QStringLiteral("type"));
    const QVariant cairns = map.value(QStringLiteral("cairns"));
    const bool isWrapper = type.toString() == QLatin1String("template") || (!type.isValid() && cairns.isValid());
    if (!isWrapper)
        return QVariantList{map};
    if (cairns.metaType() != QMetaType::fromType<QVariantList>())
        return std::nullopt;
    return cairns.toList();
}

// The block types the page names that no library holds: those its page file
// named when it was built, and its block nodes' (a document's page).
QStringList missingBlockTypes(const QJPageHandle &page)
{
    QStringList missing = page.missingBlockTypes;
    if (page.root)
        addMissingBlockTypes(*page.root, missing);
    return missing;
}

// The problems a capture holds, each once, as they cross to the loader.
QList<QJPublishProblem> publishProblems(const QJProblemCapture &capture)
{
    // The kinds are listed in the same order on both sides.
    static_assert(int(QJProblem::Kind::CloudRead) == int(QJPublishProblem::Kind::CloudRead));
    QList<QJPublishProblem> found;
    for (const QJProblem &problem : capture.distinct()) {
        found << QJPublishProblem{.kind = QJPublishProblem::Kind(problem.kind),
                                  .text = problem.text,
                                  .blockUid = problem.blockUid,
                                  .blockTitle = problem.blockTitle,
                                  .element = problem.element,
                                  .key = problem.key,
                                  .value = problem.value,
                                  .expected = problem.expected,
                                  .child = problem.child,
                                  .position = problem.position,
                                  .file = problem.file,
                                  .bundle = problem.bundle,
                                  .candidates = problem.candidates};
    }
    return found;
}

// What loading library folders logged, until the loader takes it.
std::mutex libraryProblemsLock;
QStringList libraryProblems;

} // namespace

QJ_EXPORT int QJCairnsKitLoadLibraryFolder(const char *folder)
{
    QJEntryPointSupport::finishLoading();
    const QString path = folder ? QFile::decodeName(folder) : QString();
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return -1;
    QJLogCapture capture;
    const int added = LibController::addItemsInFolder(QFileInfo(path).absoluteFilePath());
    std::lock_guard lock(libraryProblemsLock);
    libraryProblems << capture.lines();
    return added;
}

QJ_EXPORT char *QJCairnsKitTakeLibraryProblems()
{
    QJEntryPointSupport::finishLoading();
    std::lock_guard lock(libraryProblemsLock);
    if (libraryProblems.isEmpty())
        return nullptr;
    return QJEntryPointSupport::copyText(std::exchange(libraryProblems, QStringList()).join(QLatin1Char('\n')));
}

QJ_EXPORT void QJCairnsKitClearLibrary()
{
    QJEntryPointSupport::finishLoading();
    LibController::removeAllItems();
}

QJ_EXPORT char *QJCairnsKitPropertyListToJSON(const char *bytes, size_t length, char **error)
{
    QJEntryPointSupport::finishLoading();
    if (error)
        *error = nullptr;
    if (!bytes)
        return QJEntryPointSupport::fail(error, QStringLiteral("no property list given"));
    QString problem;
    const QVariant plist = QJPropertyList::read(QByteArrayView(bytes, qsizetype(length)), &problem);
    if (!plist.isValid())
        return QJEntryPointSupport::fail(error, problem.isEmpty() ? QStringLiteral("no property list") : problem);
    const QJsonValue value = jsonValue(plist);
    const QJsonDocument document = value.isObject() ? QJsonDocument(value.toObject()) : QJsonDocument(value.toArray());
    if (!value.isObject() && !value.isArray())
        return QJEntryPointSupport::fail(error, QStringLiteral("the property list holds no dictionary or array"));
    return QJEntryPointSupport::copyBytes(document.toJson(QJsonDocument::Compact));
}

QJ_EXPORT QJPageHandle *QJCairnsKitPageCreate(const char *pageID, const char *title, const char *location,
                                              const char *fileName)
{
    QJEntryPointSupport::finishLoading();
    auto handle = std::make_unique<QJPageHandle>();
    handle->page = QJCairnsKitPlugin::make();
    auto hostPage = std::make_shared<RWPage>();
    hostPage->setPageID(text(pageID));
    hostPage->setTitle(text(title));
    hostPage->setLocation(text(location));
    hostPage->setFileName(text(fileName));
    handle->page->setHostPage(hostPage);
    return handle.release();
}

QJ_EXPORT void QJCairnsKitPageDestroy(QJPageHandle *page)
{
    QJEntryPointSupport::finishLoading();
    if (!page)
        return;
    const std::unique_ptr<QJPageHandle> owned(page);
    QJCairnsKitPlugin::removePage(owned->page);
}

QJ_EXPORT int QJCairnsKitPageSetExportParameters(QJPageHandle *page, const QJPageExportParameters *parameters,
                                                 char **error)
{
    QJEntryPointSupport::finishLoading();
    if (error)
        *error = nullptr;
    if (!page || !page->page || !parameters) {
        QJEntryPointSupport::fail(error, QStringLiteral("no page, or no export parameters given"));
        return -1;
    }
    auto params = std::make_shared<RWExportParameters>();
    params->setLocation(parameters->location);
    params->setFilesFolderName(parameters->filesFolderName);
    params->setPluginCommonPath(parameters->pluginCommonPath);
    params->setThemeCommonPath(parameters->themeCommonPath);
    if (!parameters->resourcesFolderName.isNull())
        params->setResourcesFolderName(parameters->resourcesFolderName);
    if (!parameters->assetsFolderName.isNull())
        params->setAssetsFolderName(parameters->assetsFolderName);
    const QString mode = parameters->mode == QJPageExportParameters::Mode::Preview ? QStringLiteral("preview")
                                                                                   : QStringLiteral("publish");
    QVariantMap dictionary = params->dictionary();
    dictionary.insert(QStringLiteral("mode"), mode);
    params->setDictionary(dictionary);
    page->page->setEParams(params);
    page->page->setExportParams(QVariantMap{{QStringLiteral("mode"), mode}});
    return 0;
}

QJ_EXPORT int QJCairnsKitPageBuildRoot(QJPageHandle *page, const char *bytes, size_t length, const char *siteFolder,
                                       QList<QJPublishProblem> *problems, char **error)
{
    QJEntryPointSupport::finishLoading();
    if (problems)
        problems->clear();
    if (error)
        *error = nullptr;
    if (!page || !page->page || !bytes) {
        QJEntryPointSupport::fail(error, QStringLiteral("no page or no property list given"));
        return -1;
    }
    QString problem;
    QVariant plist = QJPropertyList::read(QByteArrayView(bytes, qsizetype(length)), &problem);
    if (!plist.isValid()) {
        QJEntryPointSupport::fail(error, problem.isEmpty() ? QStringLiteral("no property list") : problem);
        return -1;
    }
    std::optional<QVariantList> tree = templateTree(plist);
    if (!tree) {
        QJEntryPointSupport::fail(error, QStringLiteral("the property list holds no saved template: no \"cairns\" list"));
        return -1;
    }
    // The tree alone holds the items from here on, so that each can go below.
    plist = QVariant();
    // The library is read first: its own lines (the scan's notice, a bundle
    // that cannot be read) are no problem of this page.
    QJSlicesController::sharedLibController();
    page->missingBlockTypes.clear();
    addMissingBlockTypes(*tree, page->missingBlockTypes);
    // What the build logs (a block type not in the library, a skipped item) is
    // what the loader reports.
    const QJProblemCapture capture;
    const QJPageFilePictures::Scope pictures(siteFolder ? QFile::decodeName(siteFolder) : QString());
    auto root = QJNode::make<QJTopNode>();
    root->setPlugin(page->page);
    // Each item is let go once its nodes are built (they share its texts): a
    // large page's whole tree would otherwise stay beside all of its nodes.
    for (QVariant &item : *tree) {
        root->addTemplateCairn(item, nullptr);
        item = QVariant();
    }
    page->root = root;
    const QList<QJPublishProblem> found = publishProblems(capture);
    if (found.isEmpty())
        return 0;
    if (problems)
        *problems = found;
    return 1;
}

QJ_EXPORT int QJCairnsKitPagePublish(QJPageHandle *page, QJPagePublishOutput *output, char **error)
{
    QJEntryPointSupport::finishLoading();
    if (error)
        *error = nullptr;
    if (!page || !page->page || !page->root || !output) {
        QJEntryPointSupport::fail(error, QStringLiteral("the page has no root to publish"));
        return -1;
    }
    QJSlicesController::sharedLibController();
    const QJProblemCapture capture;
    QJCairnsKitPlugin &plugin = *page->page;
    QJTopNode &root = *page->root;
    plugin.createFilesFolder();

    // The content first: rendering stores the page in every node and
    // re-instantiates each block's template, which the other outputs read.
    output->content = QJEntryPointSupport::utf8(root.contentHTMLParts(QStringLiteral(""), page->page));
    output->pageHTML = root.pageHTMLForPublish(true);
    output->css = QJEntryPointSupport::utf8({root.pageCSSForPublish(true), root.cssEach()});
    output->js = QJEntryPointSupport::utf8({root.jsPage(), root.jsEach()});
    output->php = QJEntryPointSupport::utf8({root.phpPage(), root.phpEach()});
    output->needsJQuery = root.needsJQuery();
    output->needsJQueryUI = root.needsJQueryUI();
    output->needsMooTools = root.needsMooTools();
    output->needsJavascript = root.needsJavascript();
    output->requiresPhp = root.requiresPhp();
    output->requiresPhpSession = root.requiresPhpSession();
    output->requiresPhpBuffer = root.requiresPhpBuffer();
    addBlockFiles(*output, root.slices().value_or(QJNode::SliceList()));
    output->tempFilesDirectory = plugin.tempFilesDirectory();
    output->relativeDocRoot = plugin.relativeDocRoot();
    output->filesFolderName = plugin.filesFolderName();
    output->cssFileName = plugin.cssFileName();
    output->jsFileName = plugin.jsFileName();
    output->phpFileName = plugin.phpFileName();
    for (const QString &path : {QJCairnsKitPlugin::publishCSSPath(), QJCairnsKitPlugin::publishIECSSPath()}) {
        if (!path.isNull())
            output->styleSheets << path;
    }
    if (root.needsCloud())
        output->cloudPhp = QJCairnsKitPlugin::publishCloudPhpPath();
    output->missingBlockTypes = missingBlockTypes(*page);
    // Several outputs read the same block definitions, which log a problem
    // each time; it is reported once.
    output->problems = publishProblems(capture);
    return 0;
}

QJ_EXPORT char *QJCairnsKitPageMissingBlockTypes(QJPageHandle *page)
{
    QJEntryPointSupport::finishLoading();
    if (!page || !page->page)
        return nullptr;
    const QStringList missing = missingBlockTypes(*page);
    return missing.isEmpty() ? nullptr : QJEntryPointSupport::copyText(missing.join(QLatin1Char('\n')));
}

QJ_EXPORT int QJCairnsKitPageSelectableNodeCount(QJPageHandle *page, int *blockCount)
{
    QJEntryPointSupport::finishLoading();
    if (!page || !page->root)
        return -1;
    int selectable = 0;
    int blocks = 0;
    QJNode::NodeList pending = page->root->_children();
    for (qsizetype next = 0; next < pending.size(); ++next) {
        const std::shared_ptr<QJNode> node = pending.at(next);
        if (node->isSelectable())
            ++selectable;
        if (!node->sliceUid().isEmpty())
            ++blocks;
        pending += node->_children();
    }
    if (blockCount)
        *blockCount = blocks;
    return selectable;
}

QJ_EXPORT int QJCairnsKitPageSiteOutput(QJPageHandle *page, const char *uid, QJSitePublishOutput *output,
                                        char **error)
{
    QJEntryPointSupport::finishLoading();
    if (error)
        *error = nullptr;
    if (!page || !page->page || !uid || !output) {
        QJEntryPointSupport::fail(error, QStringLiteral("no page or no block type given"));
        return -1;
    }
    const QString name = QString::fromUtf8(uid);
    const auto slice = QJSlicesController::itemForUid(name);
    if (!slice) {
        QJEntryPointSupport::fail(error, QStringLiteral("no library holds the block type %1").arg(name));
        return -1;
    }
    const QJProblemCapture capture;
    // A root of its own on the page, whose export parameters place the site
    // files: the page-scope pass as the page's own root runs it.
    auto root = QJNode::make<QJTopNode>();
    root->setPlugin(page->page);
    const auto rendered = [&](const QString &text, const char *prefix) {
        return text.isEmpty() ? QString() : root->templateString(text, QLatin1String(prefix));
    };
    output->html = rendered(slice->htmlSite(), "");
    output->css = rendered(slice->cssSite(), "../");
    output->js = rendered(slice->jsSite(), "");
    output->php = rendered(slice->phpSite(), "../");
    output->files = entryFiles(*slice, slice->filesSite());
    output->problems = publishProblems(capture);
    return 0;
}

QJ_EXPORT int QJCairnsKitExportAsset(const char *source, const char *destination)
{
    QJEntryPointSupport::finishLoading();
    if (!source || !destination)
        return 0;
    const QString target = QFile::decodeName(destination);
    QJCairnsKitPlugin::exportAsset(QFile::decodeName(source), target);
    const QFileInfo result(target);
    return result.isFile() && !result.isSymLink() ? 1 : 0;
}

QJ_EXPORT void QJCairnsKitSetHTMLOutputSettings(int comments, int indents, int linebreaks)
{
    QJEntryPointSupport::finishLoading();
    if (comments < 0 && indents < 0 && linebreaks < 0)
        return;
    // An in-memory copy of the settings stands in for the saved ones, so that
    // nothing set here reaches the user's settings file.
    QJUserDefaults &saved = QJUserDefaults::standard();
    auto run = QJUserDefaults::makeInMemory();
    for (const char *key : {"cairnsEditViewMode", "cairnsDevToolsEnable", "cairnsAddHTMLComments",
                            "cairnsAddHTMLIndents", "cairnsAddHTMLLinebreaks", "CairnsGroups", "CairnsLibraryViewMode",
                            "CairnsLastCairnCheck"}) {
        const QString name = QString::fromLatin1(key);
        run->setObject(name, saved.objectForKey(name));
    }
    const std::pair<const char *, int> settings[] = {
        {"cairnsAddHTMLComments", comments}, {"cairnsAddHTMLIndents", indents}, {"cairnsAddHTMLLinebreaks", linebreaks}};
    for (const auto &[key, value] : settings) {
        if (value >= 0)
            run->setObject(QString::fromLatin1(key), value != 0);
    }
    QJUserDefaults::setStandard(run);
}
