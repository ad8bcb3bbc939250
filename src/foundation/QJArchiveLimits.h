#pragma once

#include <QtGlobal>

// Bounds on what a keyed archive from outside may make the reader do. The
// document defaults open a 10,000-node page that still holds legacy image data;
// smaller callers (clipboard, drags) may pass tighter figures.
struct QJArchiveLimits
{
    // Largest archive accepted, in bytes.
    qint64 maxInputBytes = 512LL * 1024 * 1024;
    // Values produced while decoding, counting every repeat of a shared object, so
    // that a small archive whose lists share one sub-list many times cannot expand
    // into a huge value (or a huge archive when it is written again).
    qint64 maxObjects = 4000000;
    // How many references deep one value may nest.
    int maxDepth = 256;

    static QJArchiveLimits documentDefaults() { return {}; }
};
