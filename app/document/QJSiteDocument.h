#pragma once

#include "document/QJContainerDescription.h"
#include "document/QJDocumentCalls.h"
#include "document/QJDocumentIndex.h"
#include "document/QJFileSteps.h"
#include "publish/QJPageCalls.h"
#include "publish/QJPublishReport.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QJFrameworkLoader;

// A site document (a folder "<name>.cairnssite"), open in the host: its index,
// and per page the framework's page object, root and document store.
//
// Opening restores a missing document folder from a whole sibling left by an
// interrupted save, reads the folder (QJDocumentReader), loads the block
// libraries before any page decodes, and opens each page's container in the
// index's order. Saving asks every page's store for its container first (a
// failure ends the save before the disk is touched), writes the whole document
// anew (QJDocumentWriter), and then points every store at the written copy, so
// that its fallbacks outlive the store cache.
//
// A page whose saved data was unreadable or read with losses keeps its
// original container, byte for byte, as a recovery copy ("<folder>.recovery")
// in every later save; nothing removes it but the user.
class QJSiteDocument
{
public:
    struct Page
    {
        QJDocumentIndex::Page entry;
        QJPageHandle *handle = nullptr;
        QJContainerHandle *container = nullptr;
        // A damaged page's container as read at open: its recovery copy.
        QJContainerDescription original;
        std::vector<QJContainerDescription> recovery;
        bool damaged = false;
        QString title;
        QString location;
    };

    explicit QJSiteDocument(QJFrameworkLoader &loader);
    ~QJSiteDocument();
    QJSiteDocument(const QJSiteDocument &) = delete;
    QJSiteDocument &operator=(const QJSiteDocument &) = delete;

    // Resolves the entry points; false with errorString() set.
    bool resolve();

    // A new, unsaved document at a path where nothing exists yet. Library
    // folders are kept relative to the document's parent folder.
    bool create(const QString &path, const QString &title, const QStringList &libraryFolders);
    // A page of a new document: its root built from a saved-template property
    // list (or empty when the bytes are empty), whose pictures are named in
    // the site folder and copied into the page's store. Build problems go to
    // *problems; a list that cannot be built refuses the page, naming the
    // page file it came from, when given.
    bool addPage(const QString &id, const QString &title, const QString &location, const QByteArray &templatePlist,
                 QList<QJPageProblem> *problems, const QString &siteFolder = QString(),
                 const QString &templatePath = QString());

    bool open(const QString &path);
    // Saves to the document's path, or to another path, which then becomes the
    // document's path. False with errorString() set; the document on disk is
    // then unchanged.
    bool save(const QString &asPath = QString());
    // Cleans up every store and releases the pages and the document.
    void close();

    // Publishes every page into a folder through the publishing library's
    // site publisher, as a site folder is published: a missing library refuses
    // the run before anything is written; a damaged page is a problem.
    QJPublishReport publish(const QString &outputFolder, bool preview) const;
    // Opens the document at a path, publishes it and closes it: what
    // `cairns publish --site` does with a site document.
    static QJPublishReport publishDocument(QJFrameworkLoader &loader, const QString &path,
                                           const QString &outputFolder, bool preview);

    // The framework's report on a page (see QJCairnsKitContainerReport).
    QJsonObject report(const Page &page, bool withTree, bool withLog) const;

    // The writer's file steps (tests replace them).
    void setFileSteps(std::shared_ptr<QJFileSteps> steps) { m_steps = std::move(steps); }

    QString path() const { return m_path; }
    const QJDocumentIndex &index() const { return m_index; }
    const QList<Page> &pages() const { return m_pages; }
    // The framework's host document (its undo manager and changed mark).
    QJDocumentHandle *documentHandle() const { return m_document; }
    // What opening or saving reported, one line each: library folders that
    // could not be loaded among them.
    QStringList warnings() const { return m_warnings; }
    // The lines of warnings() for library folders that could not be loaded.
    QStringList missingLibraries() const { return m_missingLibraries; }
    QString errorString() const { return m_error; }
    const QJPageCalls &pageCalls() const { return m_pageCalls; }

    // True for a path that names a site document: a folder ending in
    // ".cairnssite" or one holding "document.plist".
    static bool isSiteDocument(const QString &path);

private:
    bool begin(const QString &path);
    void loadLibraries();
    QString recoveryFolderFor(const Page &page) const;
    bool fail(const QString &error);
    // Whether a document can be made at the path: its folder is there and
    // takes new entries; false with errorString() set to why not.
    bool canBeMadeAt(const QString &path);

    QJFrameworkLoader &m_loader;
    QJPageCalls m_pageCalls;
    QJDocumentCalls m_calls;
    bool m_resolved = false;
    std::shared_ptr<QJFileSteps> m_steps;
    QString m_path;
    QJDocumentIndex m_index;
    QJDocumentHandle *m_document = nullptr;
    QList<Page> m_pages;
    QStringList m_warnings;
    QStringList m_missingLibraries;
    QString m_error;
};
