/*
 * Collects a publish run's problem lines, each kept once, with a refusal flag and the pages and
 * files written, and turns them into an exit code and a one-line summary.
 */
#include "publish/QJPublishReport.h"

#include "QJExitCode.h"

namespace {

// Joins a count with the singular or plural noun: 1 gives "1 page", while 0 and 2 give "0 pages"
// and "2 pages".
QString counted(qsizetype count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

} // namespace

void QJPublishReport::refuse(const QString &line)
{
    problem(line);
    m_refused = true;
}

void QJPublishReport::problem(const QString &line)
{
    // A page's build and its rendering may find the same problem.
    if (!m_lines.contains(line))
        m_lines << line;
}

int QJPublishReport::exitCode() const
{
    if (m_refused)
        return QJExitCode::Failure;
    return m_lines.isEmpty() ? QJExitCode::Ok : QJExitCode::Problems;
}

QString QJPublishReport::summary(qint64 milliseconds) const
{
    // The three counts fill %1 to %3 and the seconds fill %4 with two decimals: 150 ms gives
    // "0.15".
    return QStringLiteral("%1 published, %2 written, %3 in %4 s")
        .arg(counted(m_publishedPages.size(), "page", "pages"), counted(m_writtenFiles.size(), "file", "files"),
             m_lines.isEmpty() ? QStringLiteral("no problems") : counted(m_lines.size(), "problem", "problems"))
        .arg(double(milliseconds) / 1000.0, 0, 'f', 2);
}
