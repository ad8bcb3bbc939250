#pragma once

#include "document/QJFileSteps.h"

#include <cerrno>

// Every folder the writer makes is refused, as in a document folder the user
// may not write (root, who runs the tests, may write everywhere).
class QJUnwritableSteps : public QJFileSteps
{
public:
    bool makeFolder(const QString &) override
    {
        errno = EACCES;
        return false;
    }
};
