#pragma once

#include <QString>
#include <QStringList>

// What a publish run reports: one line per problem, and the exit code the
// worst of them gives. A refused input (exit 2) stops the run before anything
// is written; a problem (exit 3) leaves the page published without the part
// that failed.
class QJPublishReport
{
public:
    void refuse(const QString &line);
    void problem(const QString &line);
    void addPublishedPage(const QString &path) { m_publishedPages << path; }

    QStringList lines() const { return m_lines; }
    // The index files written, in the order of the pages.
    QStringList publishedPages() const { return m_publishedPages; }
    bool isRefused() const { return m_refused; }
    int exitCode() const;

private:
    QStringList m_lines;
    QStringList m_publishedPages;
    bool m_refused = false;
};
