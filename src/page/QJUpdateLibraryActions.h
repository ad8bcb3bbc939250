#pragma once

#include "kit/library/QJLibraryActions.h"

// The library list's update actions, answered by the process's update
// schedule. Installed by whoever runs the schedule (the host program's update
// command now, the editor when it starts).
class QJUpdateLibraryActions : public QJLibraryActions
{
public:
    bool installing() const override;
    void installSlice(const QString &uid) override;
    void installSlices() override;
    void checkSlices(bool force) override;
};
