/*
 * Holds one site document open in the host: the index, a framework host document, and per page a
 * page handle and its container. Every create() or open() starts with begin(), which closes what
 * was open, clears earlier messages and resolves the entry points once. Saving collects every
 * page's container before a QJDocumentWriter writes anything, then reads the written folders back
 * and repoints each store at them. m_pages and m_index.pages are kept at the same positions, and
 * save() and publish() pair them by index. The same file steps object is handed to each writer
 * made for a restore or a save.
 */
#include "document/QJSiteDocument.h"

#include "document/QJDocumentReader.h"
#include "document/QJDocumentWriter.h"
#include "publish/QJPageProblem.h"
#include "publish/QJSiteDescription.h"
#include "publish/QJSitePublisher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QUuid>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

// Makes the path absolute against the working folder and drops ".", ".." and doubled slashes, so
// that save() can compare a target with m_path as strings.
QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The container type this host asks the framework's stores for.
QString pageContainerType()
{
    // Stored in each new page's index entry as its containerType, which save() passes to the store
    // and sets on every container read back.
    return QStringLiteral("QJCairnsKitPage");
}

} // namespace

// The default steps make the real system calls; setFileSteps() replaces them for every later
// restore and save.
QJSiteDocument::QJSiteDocument(QJFrameworkLoader &loader)
    : m_loader(loader), m_steps(std::make_shared<QJFileSteps>())
{
}

QJSiteDocument::~QJSiteDocument()
{
    close();
}

bool QJSiteDocument::fail(const QString &error)
{
    // Records the message and returns false, so that callers can end with "return fail(...)".
    m_error = error;
    return false;
}

bool QJSiteDocument::resolve()
{
    // m_resolved is set only when both sets resolve, so a failure is tried again on the next call;
    // the page calls go first, and a failure there skips the document calls.
    if (m_resolved)
        return true;
    QString error;
    if (!m_pageCalls.resolve(m_loader, &error) || !m_calls.resolve(m_loader, &error))
        return fail(error);
    m_resolved = true;
    return true;
}

bool QJSiteDocument::isSiteDocument(const QString &path)
{
    // True only for an existing folder: the suffix alone is enough; otherwise the index inside
    // must be a regular file.
    const QFileInfo info(path);
    return info.isDir()
        && (info.fileName().endsWith(QLatin1String(".cairnssite"))
            || QFileInfo(QDir(path).filePath(QJDocumentWriter::indexFileName())).isFile());
}

bool QJSiteDocument::begin(const QString &path)
{
    // Closing first releases the previous document's containers, pages and library before m_path
    // changes.
    close();
    m_error.clear();
    m_warnings.clear();
    m_missingLibraries.clear();
    m_path = cleanAbsolute(path);
    return resolve();
}

void QJSiteDocument::loadLibraries()
{
    QStringList problems;
    // Folders are resolved from m_path; the lines naming missing folders go both into
    // m_missingLibraries and into m_warnings, so that publish() can tell them from other problems
    // by membership.
    m_missingLibraries = m_pageCalls.loadLibraryFolders(m_index.libraryPaths(m_path), &problems);
    m_warnings << m_missingLibraries << problems;
}

bool QJSiteDocument::canBeMadeAt(const QString &path)
{
    // Said of the place the person named, not of the lock file the save
    // would fail to make beside it.
    const QFileInfo parent(QFileInfo(path).path());
    // Stays 0 only when the parent folder is a folder that can be written and searched. A missing
    // parent fails access() with its errno, for instance ENOENT.
    int error = 0;
    if (parent.exists() && !parent.isDir())
        error = ENOTDIR;
    else if (::access(QFile::encodeName(parent.filePath()).constData(), W_OK | X_OK) != 0)
        error = errno;
    if (error == 0)
        return true;
    return fail(QStringLiteral("cannot make %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

bool QJSiteDocument::create(const QString &path, const QString &title, const QStringList &libraryFolders)
{
    if (!begin(path))
        return false;
    // QFileInfo::exists follows links, so a dangling link reads as absent; isSymLink() refuses it
    // too.
    if (QFileInfo::exists(m_path) || QFileInfo(m_path).isSymLink())
        return fail(QStringLiteral("%1 exists already").arg(m_path));
    // Said before the pages are built.
    if (!canBeMadeAt(m_path))
        return false;
    // Nothing is written here: the new document lives only in memory until save().
    m_index = QJDocumentIndex();
    m_index.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_index.title = title;
    m_index.setLibraryPaths(libraryFolders, m_path);
    m_document = m_calls.createDocument(m_index.uuid);
    loadLibraries();
    return true;
}

bool QJSiteDocument::addPage(const QString &id, const QString &title, const QString &location,
                             const QByteArray &templatePlist, QList<QJPageProblem> *problems,
                             const QString &siteFolder, const QString &templatePath)
{
    // m_document is set only by create() or open().
    if (!m_document)
        return fail(QStringLiteral("no document is open"));
    if (!QJSiteDescription::isValidPageID(id))
        return fail(QStringLiteral("'%1' is no page id: use ASCII letters, digits, \"_\" and \"-\"").arg(id));
    const QString fileName = QStringLiteral("index.html");
    Page page;
    page.entry.id = id;
    page.entry.folder = QStringLiteral("pages/") + id;
    page.entry.containerType = pageContainerType();
    page.title = title;
    page.location = location;
    page.handle = m_pageCalls.createPage(id, title, location, fileName);
    QString error;
    // Empty template bytes leave the root unbuilt. A build failure destroys the page handle before
    // returning, so neither m_index nor m_pages gains the page.
    if (!templatePlist.isEmpty() && m_pageCalls.buildRoot(page.handle, templatePlist, siteFolder, problems, &error) < 0) {
        m_pageCalls.destroyPage(page.handle);
        const QString subject = QJPageProblem::pageName(id, title);
        return fail(templatePath.isEmpty() ? QStringLiteral("%1: %2").arg(subject, error)
                                           : QStringLiteral("%1: %2: %3").arg(subject, templatePath, error));
    }
    // The store is given to the root next, and its pictures are copied in then.
    page.container = m_calls.createContainer(m_document, page.handle, &error);
    // The handle is destroyed here too, leaving the lists as they were.
    if (!page.container) {
        m_pageCalls.destroyPage(page.handle);
        return fail(QStringLiteral("%1: %2").arg(QJPageProblem::pageName(id, title), error));
    }
    m_calls.setSetting(page.container, QStringLiteral("title"), title);
    m_calls.setSetting(page.container, QStringLiteral("location"), location);
    m_calls.setSetting(page.container, QStringLiteral("fileName"), fileName);
    // Appended together so that the entry and the page stay at the same position.
    m_index.pages << page.entry;
    m_pages << page;
    return true;
}

bool QJSiteDocument::open(const QString &path)
{
    if (!begin(path))
        return false;
    // Under the writer's lock, a folder missing after an interrupted save is put back before it is
    // read.
    QJDocumentWriter writer(m_path);
    writer.setFileSteps(m_steps);
    if (!writer.restore())
        return fail(writer.errorString());
    QJDocumentReader reader(m_path);
    if (!reader.read())
        return fail(reader.errorString());
    m_index = reader.index();
    // A fresh uuid is kept in m_index and so is written at the next save.
    if (m_index.uuid.isEmpty())
        m_index.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_document = m_calls.createDocument(m_index.uuid);
    // Reading a page's tree looks its block types up in the library.
    loadLibraries();
    // Each page's container is let go once the page has read it, so that the
    // saved form of the pages to come is all the document holds beside the
    // pages already open.
    for (QJDocumentReader::Page &read : reader.takePages()) {
        Page page;
        page.entry = read.entry;
        page.recovery = read.recovery;
        // Title and location are left empty here and taken from the container's settings below.
        page.handle = m_pageCalls.createPage(read.entry.id, QString(), QString(), QString());
        QString error;
        page.container = m_calls.openContainer(m_document, page.handle, read.container, &error);
        if (!page.container) {
            m_pageCalls.destroyPage(page.handle);
            // Releases the pages opened so far and the document; m_path stays set.
            close();
            return fail(QStringLiteral("%1 (%2): %3").arg(QJPageProblem::pageName(read.entry.id, QString()),
                                                            read.entry.folder, error));
        }
        // The settings object holds the title and location that addPage() stored with
        // setSetting().
        const QJsonObject report = m_calls.report(page.container, page.handle, false, false);
        const QJsonObject settings = report.value(QStringLiteral("settings")).toObject();
        page.damaged = report.value(QStringLiteral("damaged")).toBool();
        // Only a damaged page's original is saved again (as its recovery
        // copy); an intact page's would only double its memory while open.
        if (page.damaged)
            page.original = read.container;
        read.container = QJContainerDescription();
        page.title = settings.value(QStringLiteral("title")).toString();
        page.location = settings.value(QStringLiteral("location")).toString();
        m_pages << page;
    }
    return true;
}

// Gathers every folder the index names, main and recovery alike, then tries the base name and then
// "-2", "-3" and so on. For "pages/home" with "pages/home.recovery" taken, this gives
// "pages/home.recovery-2".
QString QJSiteDocument::recoveryFolderFor(const Page &page) const
{
    QSet<QString> taken;
    for (const QJDocumentIndex::Page &entry : m_index.pages) {
        taken.insert(entry.folder);
        for (const QString &folder : entry.recovery)
            taken.insert(folder);
    }
    const QString base = page.entry.folder + QStringLiteral(".recovery");
    QString folder = base;
    for (int n = 2; taken.contains(folder); ++n)
        folder = base + QStringLiteral("-%1").arg(n);
    return folder;
}

bool QJSiteDocument::save(const QString &asPath)
{
    m_error.clear();
    if (!m_document)
        return fail(QStringLiteral("no document is open"));
    // Cleaned the same way as m_path, so that saving to the document's own path takes the first
    // branch of both checks below.
    const QString target = asPath.isEmpty() ? m_path : cleanAbsolute(asPath);
    // An existing site document at another path is replaced; anything else there refuses the save.
    if (target != m_path && QFileInfo::exists(target) && !isSiteDocument(target))
        return fail(QStringLiteral("%1 exists and is no site document").arg(target));
    if (target != m_path && !canBeMadeAt(target))
        return false;

    // Every store makes its container before anything is written, so a failing
    // page leaves the document on disk as it was.
    QJDocumentWriter::Contents contents;
    QJDocumentIndex index = m_index;
    index.savingBuild = m_calls.build();
    // Saved elsewhere, the document names the same library folders from there.
    index.setLibraryPaths(m_index.libraryPaths(m_path), target);
    index.pages.clear();
    QList<QString> keptFolders;
    // Per page: its main folder, then its recovery copies, with names and descriptions paired by
    // position for as far as both lists reach.
    for (const Page &page : m_pages) {
        QString failureName;
        QString error;
        QJContainerDescription description;
        if (!m_calls.saveContainer(page.container, page.handle, page.entry.containerType, &description, &failureName,
                                   &error))
            return fail(QStringLiteral("%1 cannot be saved: %2: %3")
                            .arg(QJPageProblem::pageName(page.entry.id, page.title), failureName.isEmpty() ? QStringLiteral("error") : failureName, error));
        QJDocumentIndex::Page entry = page.entry;
        contents.containers.emplace_back(entry.folder, description);
        for (qsizetype i = 0; i < entry.recovery.size() && i < qsizetype(page.recovery.size()); ++i)
            contents.containers.emplace_back(entry.recovery[i], page.recovery[size_t(i)]);
        // A damaged page's original goes along once; from then on it is one of
        // the page's recovery copies.
        QString kept;
        // The original goes along only when it has filling. keptFolders gets one entry per page,
        // left empty when nothing was kept, so that it lines up with m_pages after the save.
        if (page.damaged && !page.original.filling.isNull()) {
            kept = recoveryFolderFor(page);
            entry.recovery << kept;
            contents.containers.emplace_back(kept, page.original);
        }
        keptFolders << kept;
        index.pages << entry;
    }
    // Built only after every page gave its container; the writer writes the index last.
    contents.index = index.write();

    QJDocumentWriter writer(target);
    writer.setFileSteps(m_steps);
    // On failure m_path, m_index and the pages are left as they were.
    if (!writer.save(contents))
        return fail(writer.errorString());

    m_path = target;
    m_index = index;
    // The stores' opened containers and the recovery copies named files in the
    // copy that was just replaced: point them at the written one.
    for (qsizetype i = 0; i < m_pages.size(); ++i) {
        Page &page = m_pages[i];
        page.entry = index.pages[i];
        // The original is now one of the page's recovery folders, read back below into
        // page.recovery.
        page.original = QJContainerDescription();
        // A page counts as intact again only when its original was kept in this save.
        if (!keptFolders[i].isEmpty())
            page.damaged = false;
        QString error;
        QJContainerDescription written;
        // Reads back from the written copy on disk. The chained && skips every later read once one
        // fails, so that error holds the first failure; that failure is only a warning, because
        // the disk already holds the new document.
        bool repointed = QJDocumentReader::readContainer(m_path, page.entry.folder, &written, &error);
        written.type = page.entry.containerType;
        repointed = repointed && m_calls.repointContainer(page.container, written, &error);
        page.recovery.clear();
        for (const QString &folder : page.entry.recovery) {
            QJContainerDescription kept;
            repointed = repointed && QJDocumentReader::readContainer(m_path, folder, &kept, &error);
            kept.type = page.entry.containerType;
            page.recovery.push_back(std::move(kept));
        }
        if (!repointed)
            m_warnings << QStringLiteral("%1: saved, but cannot read the saved copy back: %2")
                              .arg(QJPageProblem::pageName(page.entry.id, page.title), error);
    }
    return true;
}

void QJSiteDocument::close()
{
    // Each container is closed before its page handle is destroyed, and the document goes last.
    // The library is cleared only when a document existed. std::as_const keeps the QList from
    // detaching.
    for (const Page &page : std::as_const(m_pages)) {
        if (page.container)
            m_calls.closeContainer(page.container);
        if (page.handle)
            m_pageCalls.destroyPage(page.handle);
    }
    m_pages.clear();
    if (m_document) {
        m_calls.destroyDocument(m_document);
        m_document = nullptr;
        m_pageCalls.clearLibrary();
    }
}

QJsonObject QJSiteDocument::report(const Page &page, bool withTree, bool withLog) const
{
    // Passes straight to the framework with this page's container and handle.
    return m_calls.report(page.container, page.handle, withTree, withLog);
}

QJPublishReport QJSiteDocument::publish(const QString &outputFolder, bool preview) const
{
    QJPublishReport report;
    QJSiteDescription site;
    site.title = m_index.title;
    site.isWholeSite = true;
    QList<QJSitePublisher::OpenPage> pages;
    for (const Page &page : m_pages) {
        // The page's tree is open already; the folder it came from stands where
        // a site folder names a template file.
        site.pages << QJPageDescription{page.entry.id, page.title, page.location,
                                        m_path + QLatin1Char('/') + page.entry.folder};
        QStringList problems;
        // pages.size() is the position of the entry just appended to site.pages, because both
        // lists grow by one per page.
        const QString name = QJPageProblem::pageName(site.pages.at(pages.size()));
        if (page.damaged)
            problems << name + QStringLiteral(": its saved data was damaged; what could be read is published");
        // The element whose picture is gone publishes nothing in its place.
        for (const QJsonValue &picture : this->report(page, false, false).value(QStringLiteral("imagesMissing")).toArray())
            problems << QStringLiteral("%1: the picture \"%2\" is missing from the document's folder %3; it is not "
                                       "published")
                            .arg(name, picture.toString(), page.entry.folder);
        pages.append({page.handle, problems});
    }
    QJSitePublisher::checkSite(site, outputFolder, report);
    // A missing library folder refuses, as it does for a site folder; what
    // else opening reported (a block bundle refused) is a problem.
    for (const QString &line : m_warnings) {
        // A line naming a missing library refuses the run; every other opening warning is only a
        // problem.
        if (m_missingLibraries.contains(line))
            report.refuse(line);
        else
            report.problem(line);
    }
    QJSitePublisher publisher(m_pageCalls);
    publisher.setPreview(preview);
    publisher.publishPages(site, pages, outputFolder, false, report);
    return report;
}

QJPublishReport QJSiteDocument::publishDocument(QJFrameworkLoader &loader, const QString &path,
                                                const QString &outputFolder, bool preview)
{
    // The document closes in its destructor once publish() returns; a failed open is turned into a
    // refusing report.
    QJSiteDocument document(loader);
    if (!document.open(path)) {
        QJPublishReport report;
        report.refuse(document.errorString());
        return report;
    }
    return document.publish(outputFolder, preview);
}
