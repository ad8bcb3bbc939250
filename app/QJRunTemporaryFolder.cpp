#include "QJRunTemporaryFolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

const char *const temporaryPathVariable = "TMPDIR";

// Removes the folder while the run may still be making files in it: a file
// made during one removal leaves its folder behind, which the next removes.
void removeWhileInUse(const QString &path)
{
    for (int attempt = 0; attempt < 8 && QFileInfo::exists(path); ++attempt)
        QDir(path).removeRecursively();
}

} // namespace

QJRunTemporaryFolder::QJRunTemporaryFolder(const QString &command)
    : m_folder(QDir(QDir::tempPath()).filePath(command + QStringLiteral("-XXXXXX")))
{
    if (!m_folder.isValid())
        return;
    if (qEnvironmentVariableIsSet(temporaryPathVariable))
        m_previousPath = qgetenv(temporaryPathVariable);
    qputenv(temporaryPathVariable, QFile::encodeName(m_folder.path()));
    m_stopSignals = std::make_unique<QJStopSignals>([path = m_folder.path()] { removeWhileInUse(path); });
}

QJRunTemporaryFolder::~QJRunTemporaryFolder()
{
    if (!m_folder.isValid())
        return;
    if (m_previousPath)
        qputenv(temporaryPathVariable, *m_previousPath);
    else
        qunsetenv(temporaryPathVariable);
    // Removed while the signals are still watched, so that a signal now
    // cannot end the program between the two.
    m_folder.remove();
    m_stopSignals.reset();
}
