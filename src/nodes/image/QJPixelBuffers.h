#pragma once

#include <QImage>
#include <QSize>

// Pixel memory for the large pictures a render makes and drops again: the
// bitmap it draws into, a shadow's group and its blur planes. The allocator
// maps a buffer that large afresh each time and the system faults in and
// zeroes every page of it on first touch, a quarter of a large render's time;
// here a buffer dropped by one render is handed, already in memory, to the
// next picture it fits. Buffers nobody uses are kept up to `keptBytes`, the
// oldest let go first. Safe on any thread.
class QJPixelBuffers
{
public:
    // Smaller pictures come from the allocator, which keeps them well enough.
    static constexpr qsizetype smallestKept = qsizetype(1) << 20;
    static constexpr qsizetype keptBytes = qsizetype(256) << 20;

    // A picture of that size and format whose pixels are not set; null when
    // there is no memory for it.
    static QImage image(const QSize &size, QImage::Format format);
};
