#include "publish/QJPublishReport.h"

#include "QJExitCode.h"

void QJPublishReport::refuse(const QString &line)
{
    m_lines << line;
    m_refused = true;
}

void QJPublishReport::problem(const QString &line)
{
    m_lines << line;
}

int QJPublishReport::exitCode() const
{
    if (m_refused)
        return QJExitCode::Failure;
    return m_lines.isEmpty() ? QJExitCode::Ok : QJExitCode::Problems;
}
