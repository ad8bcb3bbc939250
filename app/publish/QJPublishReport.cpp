#include "publish/QJPublishReport.h"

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
        return Refused;
    return m_lines.isEmpty() ? Ok : Problems;
}
