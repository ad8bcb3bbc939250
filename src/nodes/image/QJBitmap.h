#pragma once

#include <QImage>
#include <QString>

// A rendered picture: premultiplied ARGB32 (the raster engine's fast path), and
// the "uuid" stamped when a cache keeps it, which preview addresses carry so
// that a changed picture gets a new address.
struct QJBitmap
{
    QImage image;
    QString uuid;
};
