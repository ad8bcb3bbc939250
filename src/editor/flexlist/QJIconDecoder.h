#pragma once

#include <QImage>
#include <QString>

// Decodes a picture file straight to the size it is shown at, so a large
// photo of the media library costs a scaled decode rather than a full one.
// Safe on any thread.
class QJIconDecoder
{
public:
    // The picture scaled down, keeping its aspect ratio, until neither side
    // exceeds `side`; smaller pictures keep their size. A null image, with a
    // log line, when the file cannot be read or decoded.
    static QImage decodeFitting(const QString &path, int side);
};
