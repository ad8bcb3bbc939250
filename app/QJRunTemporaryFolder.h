#pragma once

#include "QJStopSignals.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A private temporary folder for one run of a command, and the process's
// temporary path (TMPDIR) pointed into it while the object lives, so that
// every temporary folder and file the framework makes during the run (a
// page's "cairns-XXXXXX" folder) is made inside. The folder goes when the
// object goes, and when SIGINT or SIGTERM stops the run, which then ends with
// 130 or 143 (QJStopSignals); an interrupted run thus leaves no temporary
// files behind. Made before the framework first asks for the temporary path;
// when the folder cannot be made, the run keeps the system's temporary folder.
class QJRunTemporaryFolder
{
public:
    // The folder is "<command>-XXXXXX" in the system's temporary folder.
    explicit QJRunTemporaryFolder(const QString &command);
    ~QJRunTemporaryFolder();
    Q_DISABLE_COPY_MOVE(QJRunTemporaryFolder)

private:
    QTemporaryDir m_folder;
    // TMPDIR as it was before the run, none when it was not set.
    std::optional<QByteArray> m_previousPath;
    std::unique_ptr<QJStopSignals> m_stopSignals;
};
