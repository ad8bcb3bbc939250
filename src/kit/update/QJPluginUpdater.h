#pragma once

#include "kit/update/QJUpdater.h"

// The updater of the plug-in bundle: the folder the framework was loaded
// from. Its identity and build are the framework's own, and its signing key
// is a build setting. The loaded library is never written in place: the
// folder is swapped, and the new code runs from the next start.
class QJPluginUpdater : public QJUpdater
{
public:
    using QJUpdater::QJUpdater;

    Installed installed() const override;
};
