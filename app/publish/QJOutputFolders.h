#pragma once

#include <QString>
#include <QStringList>

class QJPublishReport;

// The folders a publish writes into, made before the first file is written:
// every one is checked first, then the missing ones are made, so that a
// folder that cannot be made or written into refuses the run with nothing
// written. Each refusal carries the system's reason ("Permission denied",
// "Not a directory").
class QJOutputFolders
{
public:
    // An absolute folder path that files will be written into.
    void add(const QString &folder);

    // Checks and makes every folder; false (with the report refused) when one
    // cannot be made or written into. Folders made before a failure are
    // removed again.
    bool make(QJPublishReport &report) const;

private:
    QStringList m_folders;
};
