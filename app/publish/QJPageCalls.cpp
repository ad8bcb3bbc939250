/*
 * Wraps the framework's page entry points. resolve fills each function pointer by its exported
 * name. Every other method turns its Qt arguments into C text, makes one call, and turns the
 * answer back into Qt types. Texts the framework returns, whether results or problem reports, go
 * through m_texts.take right after the call and before the result code is checked, so they are
 * taken on success and failure alike. resolve must succeed before any other method is used, since
 * the others call their pointers unchecked.
 */
#include "publish/QJPageCalls.h"

#include "QJFrameworkLoader.h"

#include <QFile>

namespace {

// Callers pass constData() of the result straight into an entry point; the temporary array lives
// until the end of that full call expression.
QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

} // namespace

bool QJPageCalls::resolve(QJFrameworkLoader &loader, QString *error)
{
    // The && chain stops at the first name that fails to resolve, so the pointers after it stay
    // nullptr and the loader's errorString describes that failure.
    const bool resolved = m_texts.resolve(loader)
                          && loader.resolveInto(m_loadLibraryFolder, "QJCairnsKitLoadLibraryFolder")
                          && loader.resolveInto(m_clearLibrary, "QJCairnsKitClearLibrary")
                          && loader.resolveInto(m_takeLibraryProblems, "QJCairnsKitTakeLibraryProblems")
                          && loader.resolveInto(m_propertyListToJSON, "QJCairnsKitPropertyListToJSON")
                          && loader.resolveInto(m_pageCreate, "QJCairnsKitPageCreate")
                          && loader.resolveInto(m_pageDestroy, "QJCairnsKitPageDestroy")
                          && loader.resolveInto(m_setExportParameters, "QJCairnsKitPageSetExportParameters")
                          && loader.resolveInto(m_buildRoot, "QJCairnsKitPageBuildRoot")
                          && loader.resolveInto(m_publish, "QJCairnsKitPagePublish")
                          && loader.resolveInto(m_siteOutput, "QJCairnsKitPageSiteOutput")
                          && loader.resolveInto(m_missingBlockTypes, "QJCairnsKitPageMissingBlockTypes")
                          && loader.resolveInto(m_selectableNodeCount, "QJCairnsKitPageSelectableNodeCount")
                          && loader.resolveInto(m_exportAsset, "QJCairnsKitExportAsset")
                          && loader.resolveInto(m_setHTMLOutputSettings, "QJCairnsKitSetHTMLOutputSettings");
    if (!resolved && error)
        *error = loader.errorString();
    return resolved;
}

int QJPageCalls::loadLibraryFolder(const QString &folder) const
{
    // Folder paths go in the file system's encoding (QFile::encodeName), not UTF-8;
    // loadLibraryFolders reads a negative answer as a missing folder.
    return m_loadLibraryFolder(QFile::encodeName(folder).constData());
}

QStringList QJPageCalls::loadLibraryFolders(const QStringList &folders, QStringList *problems) const
{
    QStringList missing;
    for (const QString &folder : folders) {
        // Every folder is tried even after one is missing, so there is one line for each missing
        // folder.
        if (loadLibraryFolder(folder) < 0)
            missing << QStringLiteral("the block library folder %1 is missing").arg(folder);
    }
    // Taken in every case, so that the next load starts with none.
    const QString logged = m_texts.take(m_takeLibraryProblems());
    // With nothing logged, *problems is left as it was, not cleared.
    if (problems && !logged.isEmpty())
        *problems = logged.split(QLatin1Char('\n'));
    return missing;
}

void QJPageCalls::clearLibrary() const
{
    m_clearLibrary();
}

QJsonValue QJPageCalls::propertyList(const QByteArray &bytes, QString *error) const
{
    char *problem = nullptr;
    // The reason is taken even when a document comes back, so a problem text handed over beside a
    // result is still consumed.
    const auto document = m_texts.takeJSON(m_propertyListToJSON(bytes.constData(), size_t(bytes.size()), &problem));
    const QString reason = m_texts.take(problem);
    if (!document) {
        if (error)
            *error = reason;
        return QJsonValue(QJsonValue::Undefined);
    }
    // Any document that is not an object is returned as its array.
    return document->isObject() ? QJsonValue(document->object()) : QJsonValue(document->array());
}

QJPageHandle *QJPageCalls::createPage(const QString &pageID, const QString &title, const QString &location,
                                      const QString &fileName) const
{
    return m_pageCreate(utf8(pageID).constData(), utf8(title).constData(), utf8(location).constData(),
                        utf8(fileName).constData());
}

void QJPageCalls::destroyPage(QJPageHandle *page) const
{
    m_pageDestroy(page);
}

bool QJPageCalls::setExportParameters(QJPageHandle *page, const QJPageExportParameters &parameters,
                                      QString *error) const
{
    char *problem = nullptr;
    // Zero is success; any other result fails, and *error is written only then.
    const int result = m_setExportParameters(page, &parameters, &problem);
    const QString reason = m_texts.take(problem);
    if (result != 0 && error)
        *error = reason;
    return result == 0;
}

int QJPageCalls::buildRoot(QJPageHandle *page, const QByteArray &plist, const QString &siteFolder,
                           QList<QJPageProblem> *problems, QString *error) const
{
    QList<QJPublishProblem> found;
    char *problem = nullptr;
    // An empty site folder goes over as nullptr rather than as an empty path; the entry point
    // collects its problems into found.
    const int result = m_buildRoot(page, plist.constData(), size_t(plist.size()),
                                   siteFolder.isEmpty() ? nullptr : QFile::encodeName(siteFolder).constData(), &found,
                                   &problem);
    const QString reason = m_texts.take(problem);
    if (result < 0 && error)
        *error = reason;
    // Problems are copied out only for a positive result; on 0, *problems is left untouched.
    if (result > 0 && problems) {
        *problems = QJPageCalls::problems(found);
        // Lines are matched by their ending, so these two messages are dropped whatever prefix the
        // framework puts before them.
        problems->removeIf([](const QJPageProblem &line) {
            return line.text.endsWith(QLatin1String("sandwichController: no sandwich controller and no plugin"))
                || line.text.endsWith(QLatin1String("Adding an image but don't yet have a file to add it to"));
        });
    }
    return result;
}

QList<QJPageProblem> QJPageCalls::problems(const QList<QJPublishProblem> &found)
{
    // Each QJPublishProblem becomes a QJPageProblem through its converting constructor.
    return QList<QJPageProblem>(found.cbegin(), found.cend());
}

std::optional<QJPagePublishOutput> QJPageCalls::publish(QJPageHandle *page, QString *error) const
{
    char *problem = nullptr;
    QJPagePublishOutput output;
    // The entry point fills output, which is returned only when the call answers 0.
    const int result = m_publish(page, &output, &problem);
    const QString reason = m_texts.take(problem);
    if (result != 0) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    return output;
}

QStringList QJPageCalls::missingBlockTypes(QJPageHandle *page) const
{
    const QString lines = m_texts.take(m_missingBlockTypes(page));
    // An empty text means no missing types; splitting it would give one empty entry instead of an
    // empty list.
    return lines.isEmpty() ? QStringList() : lines.split(QLatin1Char('\n'));
}

int QJPageCalls::selectableNodeCount(QJPageHandle *page, int *blockCount) const
{
    return m_selectableNodeCount(page, blockCount);
}

std::optional<QJSitePublishOutput> QJPageCalls::siteOutput(QJPageHandle *page, const QString &uid, QString *error) const
{
    char *problem = nullptr;
    QJSitePublishOutput output;
    const int result = m_siteOutput(page, utf8(uid).constData(), &output, &problem);
    const QString reason = m_texts.take(problem);
    if (result != 0) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    return output;
}

bool QJPageCalls::exportAsset(const QString &source, const QString &destination) const
{
    // Only an answer of exactly 1 counts as exported; 0 or any other value is false.
    return m_exportAsset(QFile::encodeName(source).constData(), QFile::encodeName(destination).constData()) == 1;
}

void QJPageCalls::setHTMLOutputSettings(int comments, int indents, int linebreaks) const
{
    m_setHTMLOutputSettings(comments, indents, linebreaks);
}
