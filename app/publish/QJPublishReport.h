#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// What a publish run reports: one line per problem, each once, and the exit
// code the worst of them gives. A refused input (exit 2) stops the run before
// anything is written; a problem (exit 3) leaves the page published without
// the part that failed.
class QJPublishReport
{
public:
    void refuse(const QString &line);
    void problem(const QString &line);
    void addPublishedPage(const QString &path) { m_publishedPages << path; }
    // A file written; the files shared by the pages count once.
    void addWrittenFile(const QString &path) { m_writtenFiles.insert(path); }

    QStringList lines() const { return m_lines; }
    // The index files written, in the order of the pages.
    QStringList publishedPages() const { return m_publishedPages; }
    bool isRefused() const { return m_refused; }
    int exitCode() const;

    // The run in one line: "2 pages published, 9 files written, no problems
    // in 0.15 s".
    QString summary(qint64 milliseconds) const;

private:
    QStringList m_lines;
    QStringList m_publishedPages;
    QSet<QString> m_writtenFiles;
    bool m_refused = false;
};
