#include "framework/QJPageEntryPoints.h"

#include "foundation/QJLog.h"
#include "foundation/QJPropertyList.h"
#include "foundation/QJUserDefaults.h"
#include "framework/QJEntryPoints.h"
#include "framework/QJEntryPointSupport.h"
#include "framework/QJPageHandle.h"
#include "host/RWExportParameters.h"
#include "host/RWPage.h"
#include "kit/library/QJSlicesController.h"
#include "kit/QJSlice.h"
#include "nodes/QJTopNode.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <mutex>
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

// A null text is left out, so the loader can tell "none" from "".
void insertText(QJsonObject &object, const QString &key, const QString &value)
{
    if (!value.isNull())
        object.insert(key, value);
}

// Two optional texts joined; null only when both are.
QString joined(const QString &first, const QString &second)
{
    if (first.isNull() && second.isNull())
        return QString();
    return first + second;
}

// Each file a block type names, with the resources folder it must come from,
// so that the loader can refuse a name that leads elsewhere. Block types are
// visited in the page's order, each once.
enum class FileList { Assets, SiteAssets, FilesPage };

QJsonArray fileList(const std::optional<QJNode::SliceList> &slices, FileList list)
{
    QJsonArray files;
    if (!slices)
        return files;
    for (const auto &slice : *slices) {
        const QString folder = slice->resourcePath();
        QStringList paths;
        if (list == FileList::Assets) {
            paths = slice->assets().value_or(QStringList());
        } else if (list == FileList::SiteAssets) {
            paths = slice->siteAssets().value_or(QStringList());
        } else {
            for (const QVariant &entry : slice->filesPage().value_or(QVariantList())) {
                const QVariantMap map = entry.toMap();
                const QString name = map.contains(QStringLiteral("fileName")) ? map.value(QStringLiteral("fileName")).toString()
                                                                                : map.value(QStringLiteral("filename")).toString();
                const QString path = name.isEmpty() ? QString() : slice->resourceFilePath(name);
                if (!path.isNull())
                    paths << path;
            }
        }
        for (const QString &path : paths)
            files.append(QJsonObject{{QStringLiteral("source"), path}, {QStringLiteral("folder"), folder}});
    }
    return files;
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
    const QVariant plist = QJPropertyList::read(QByteArray(bytes, qsizetype(length)), &problem);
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

QJ_EXPORT int QJCairnsKitPageSetExportParameters(QJPageHandle *page, const char *json, char **error)
{
    QJEntryPointSupport::finishLoading();
    if (error)
        *error = nullptr;
    const std::optional<QJsonObject> parameters = QJEntryPointSupport::readObject(json);
    if (!page || !page->page || !parameters) {
        QJEntryPointSupport::fail(error, QStringLiteral("no page, or the export parameters are no JSON object"));
        return -1;
    }
    const QJsonObject &object = *parameters;
    auto params = std::make_shared<RWExportParameters>();
    params->setLocation(object.value(QStringLiteral("location")).toString());
    params->setFilesFolderName(object.value(QStringLiteral("filesFolderName")).toString());
    params->setPluginCommonPath(object.value(QStringLiteral("pluginCommonPath")).toString());
    params->setThemeCommonPath(object.value(QStringLiteral("themeCommonPath")).toString());
    if (object.contains(QStringLiteral("resourcesFolderName")))
        params->setResourcesFolderName(object.value(QStringLiteral("resourcesFolderName")).toString());
    if (object.contains(QStringLiteral("assetsFolderName")))
        params->setAssetsFolderName(object.value(QStringLiteral("assetsFolderName")).toString());
    const QString mode = object.value(QStringLiteral("mode")).toString(QStringLiteral("publish"));
    QVariantMap dictionary = params->dictionary();
    dictionary.insert(QStringLiteral("mode"), mode);
    params->setDictionary(dictionary);
    page->page->setEParams(params);
    page->page->setExportParams(QVariantMap{{QStringLiteral("mode"), mode}});
    return 0;
}

QJ_EXPORT int QJCairnsKitPageBuildRoot(QJPageHandle *page, const char *bytes, size_t length, char **problems,
                                       char **error)
{
    QJEntryPointSupport::finishLoading();
    if (problems)
        *problems = nullptr;
    if (error)
        *error = nullptr;
    if (!page || !page->page || !bytes) {
        QJEntryPointSupport::fail(error, QStringLiteral("no page or no property list given"));
        return -1;
    }
    QString problem;
    const QVariant plist = QJPropertyList::read(QByteArray(bytes, qsizetype(length)), &problem);
    if (!plist.isValid()) {
        QJEntryPointSupport::fail(error, problem.isEmpty() ? QStringLiteral("no property list") : problem);
        return -1;
    }
    const std::optional<QVariantList> tree = templateTree(plist);
    if (!tree) {
        QJEntryPointSupport::fail(error, QStringLiteral("the property list holds no saved template: no \"cairns\" list"));
        return -1;
    }
    // The library is read first: its own lines (the scan's notice, a bundle
    // that cannot be read) are no problem of this page.
    QJSlicesController::sharedLibController();
    // What the build logs (a block type not in the library, a skipped item) is
    // what the loader reports.
    const QJLogCapture capture;
    auto root = QJNode::make<QJTopNode>();
    root->setPlugin(page->page);
    root->addTemplateCairns(*tree, nullptr);
    page->root = root;
    const QStringList lines = capture.lines();
    if (lines.isEmpty())
        return 0;
    if (problems)
        *problems = QJEntryPointSupport::copyText(lines.join(QLatin1Char('\n')));
    return 1;
}

QJ_EXPORT char *QJCairnsKitPagePublish(QJPageHandle *page, char **content, char **error)
{
    QJEntryPointSupport::finishLoading();
    if (error)
        *error = nullptr;
    if (content)
        *content = nullptr;
    if (!page || !page->page || !page->root)
        return QJEntryPointSupport::fail(error, QStringLiteral("the page has no root to publish"));
    QJSlicesController::sharedLibController();
    const QJLogCapture capture;
    QJCairnsKitPlugin &plugin = *page->page;
    QJTopNode &root = *page->root;
    plugin.createFilesFolder();

    // The content first: rendering stores the page in every node and
    // re-instantiates each block's template, which the other outputs read.
    const QStringList contentParts = root.contentHTMLParts(QStringLiteral(""), page->page);
    if (content)
        *content = QJEntryPointSupport::copyText(contentParts);
    QJsonObject output;
    output.insert(QStringLiteral("pageHTML"), root.pageHTMLForPublish(true));
    insertText(output, QStringLiteral("css"), joined(root.pageCSSForPublish(true), root.cssEach()));
    insertText(output, QStringLiteral("js"), joined(root.jsPage(), root.jsEach()));
    insertText(output, QStringLiteral("php"), joined(root.phpPage(), root.phpEach()));
    output.insert(QStringLiteral("needsJQuery"), root.needsJQuery());
    output.insert(QStringLiteral("needsJQueryUI"), root.needsJQueryUI());
    output.insert(QStringLiteral("needsMooTools"), root.needsMooTools());
    output.insert(QStringLiteral("needsJavascript"), root.needsJavascript());
    output.insert(QStringLiteral("requiresPhp"), root.requiresPhp());
    output.insert(QStringLiteral("requiresPhpSession"), root.requiresPhpSession());
    output.insert(QStringLiteral("requiresPhpBuffer"), root.requiresPhpBuffer());
    const auto slices = root.slices();
    output.insert(QStringLiteral("assets"), fileList(slices, FileList::Assets));
    output.insert(QStringLiteral("siteAssets"), fileList(slices, FileList::SiteAssets));
    output.insert(QStringLiteral("filesPage"), fileList(slices, FileList::FilesPage));
    insertText(output, QStringLiteral("tempFilesDirectory"), plugin.tempFilesDirectory());
    output.insert(QStringLiteral("relativeDocRoot"), plugin.relativeDocRoot());
    output.insert(QStringLiteral("filesFolderName"), plugin.filesFolderName());
    output.insert(QStringLiteral("cssFileName"), plugin.cssFileName());
    output.insert(QStringLiteral("jsFileName"), plugin.jsFileName());
    output.insert(QStringLiteral("phpFileName"), plugin.phpFileName());
    QJsonArray styleSheets;
    for (const QString &path : {QJCairnsKitPlugin::publishCSSPath(), QJCairnsKitPlugin::publishIECSSPath()}) {
        if (!path.isNull())
            styleSheets.append(path);
    }
    output.insert(QStringLiteral("styleSheets"), styleSheets);
    // The runtime that the cloud snippets call, for the loader to copy.
    if (root.needsCloud())
        insertText(output, QStringLiteral("cloudPhp"), QJCairnsKitPlugin::publishCloudPhpPath());
    // Several outputs read the same block definitions, which log a problem
    // each time; it is reported once.
    QStringList problems = capture.lines();
    problems.removeDuplicates();
    output.insert(QStringLiteral("problems"), QJsonArray::fromStringList(problems));
    return QJEntryPointSupport::copyJSON(output);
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
