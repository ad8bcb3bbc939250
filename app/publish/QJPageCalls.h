#pragma once

#include "QJFrameworkTexts.h"
#include "framework/QJEntryPoints.h"
#include "framework/QJPageEntryPoints.h"
#include "framework/QJPageExportParameters.h"
#include "framework/QJPublishOutput.h"
#include "publish/QJPageProblem.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QJFrameworkLoader;

// The framework's page entry points, resolved once from the loaded framework
// and wrapped in Qt types: texts in and out as QString, JSON answers as
// QJsonValue, export parameters, problems and publishing outputs as the
// structs that cross the boundary, and every text the framework hands over
// freed here.
class QJPageCalls
{
public:
    // Resolves every page entry point; false with *error set when one is missing.
    bool resolve(QJFrameworkLoader &loader, QString *error);

    int loadLibraryFolder(const QString &folder) const;
    // Loads each folder in turn; answers a line for each that is missing, and
    // sets *problems to what loading logged (block bundles refused), one a line.
    QStringList loadLibraryFolders(const QStringList &folders, QStringList *problems = nullptr) const;
    void clearLibrary() const;
    // The property list in the bytes as JSON; Undefined with *error set when
    // the bytes hold none.
    QJsonValue propertyList(const QByteArray &bytes, QString *error) const;

    QJPageHandle *createPage(const QString &pageID, const QString &title, const QString &location,
                             const QString &fileName) const;
    void destroyPage(QJPageHandle *page) const;
    bool setExportParameters(QJPageHandle *page, const QJPageExportParameters &parameters, QString *error) const;
    // -1 refused (with *error), 0 built, 1 built with *problems. The page file
    // names its pictures in the site folder; every caller gives the page its
    // document store next, so the lines of nodes that found none yet are no
    // problems.
    int buildRoot(QJPageHandle *page, const QByteArray &plist, const QString &siteFolder,
                  QList<QJPageProblem> *problems, QString *error) const;
    // The problems of an output, each with its line.
    static QList<QJPageProblem> problems(const QList<QJPublishProblem> &found);
    // Every output of the page root (see QJCairnsKitPagePublish), as the
    // framework made it; none with *error set when the page has no root.
    std::optional<QJPagePublishOutput> publish(QJPageHandle *page, QString *error) const;
    // The block types the page names that no library holds.
    QStringList missingBlockTypes(QJPageHandle *page) const;
    // How many nodes of the page the editor can select, and in *blockCount how
    // many blocks it has; -1 without a tree.
    int selectableNodeCount(QJPageHandle *page, int *blockCount) const;
    // A block type's site output rendered on the page (see
    // QJCairnsKitPageSiteOutput); none with *error set.
    std::optional<QJSitePublishOutput> siteOutput(QJPageHandle *page, const QString &uid, QString *error) const;
    bool exportAsset(const QString &source, const QString &destination) const;
    void setHTMLOutputSettings(int comments, int indents, int linebreaks) const;

private:
    QJFrameworkTexts m_texts;
    QJCairnsKitLoadLibraryFolderFunction m_loadLibraryFolder = nullptr;
    QJCairnsKitClearLibraryFunction m_clearLibrary = nullptr;
    QJCairnsKitTakeLibraryProblemsFunction m_takeLibraryProblems = nullptr;
    QJCairnsKitPropertyListToJSONFunction m_propertyListToJSON = nullptr;
    QJCairnsKitPageCreateFunction m_pageCreate = nullptr;
    QJCairnsKitPageDestroyFunction m_pageDestroy = nullptr;
    QJCairnsKitPageSetExportParametersFunction m_setExportParameters = nullptr;
    QJCairnsKitPageBuildRootFunction m_buildRoot = nullptr;
    QJCairnsKitPagePublishFunction m_publish = nullptr;
    QJCairnsKitPageSiteOutputFunction m_siteOutput = nullptr;
    QJCairnsKitPageMissingBlockTypesFunction m_missingBlockTypes = nullptr;
    QJCairnsKitPageSelectableNodeCountFunction m_selectableNodeCount = nullptr;
    QJCairnsKitExportAssetFunction m_exportAsset = nullptr;
    QJCairnsKitSetHTMLOutputSettingsFunction m_setHTMLOutputSettings = nullptr;
};
