#pragma once

#include "document/QJContainerDescription.h"
#include "document/QJDocumentIndex.h"

#include <QString>

#include <vector>

// Reads a site document folder into its index and one container description
// per page (and per kept recovery copy), without changing anything on disk.
//
// Everything in the folder is outside input. Every name must be a plain file
// name, every folder a real folder and every file a regular one: a symbolic
// link, a FIFO, a device or a folder where a file belongs makes the document
// unreadable, and nothing outside the document is ever opened. Sub-containers
// nest at most QJContainerDescription::maximumNesting deep; an index of a newer
// format is refused.
class QJDocumentReader
{
public:
    struct Page
    {
        QJDocumentIndex::Page entry;
        QJContainerDescription container;
        // The kept originals, in the index's order.
        std::vector<QJContainerDescription> recovery;
    };

    explicit QJDocumentReader(const QString &documentPath);

    // The index and every page's container; false with errorString() set.
    bool read();
    // The index alone.
    bool readIndex();

    const QJDocumentIndex &index() const { return m_index; }
    const std::vector<Page> &pages() const { return m_pages; }
    // The pages handed over, which the reader then no longer holds.
    std::vector<Page> takePages() { return std::move(m_pages); }
    QString errorString() const { return m_error; }
    QString documentPath() const { return m_path; }

    // The container folder at a relative path inside the document. False with
    // *error set when any part of it breaks the rules above.
    static bool readContainer(const QString &documentPath, const QString &relativeFolder,
                              QJContainerDescription *container, QString *error);

    // "filling.plist" files larger than this are refused.
    static constexpr qint64 maximumFillingSize = qint64(256) << 20;
    // Files named by one container, at most.
    static constexpr int maximumFileCount = 100000;

private:
    static bool readContainerFolder(const QString &folder, const QString &shownPath, QJContainerDescription *container,
                                    QString *error, int depth);

    QString m_path;
    QJDocumentIndex m_index;
    std::vector<Page> m_pages;
    QString m_error;
};
