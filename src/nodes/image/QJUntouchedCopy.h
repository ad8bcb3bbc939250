#pragma once

#include <QString>

#include <functional>

// Publishes a stored picture without re-encoding it. JPEG, PNG, GIF and WebP
// content (told by its bytes, not its name) is copied byte for byte; any other
// picture is decoded and written as PNG under the same name with the
// extension ".png", since browsers show no TIFF and PNG bytes under another
// name would mislead servers. A destination holding the same bytes is left
// alone; one holding other bytes (an earlier export) is replaced atomically.
class QJUntouchedCopy
{
public:
    using Log = std::function<void(const QString &line)>;

    // The path written (the destination, or its ".png" form); null on failure,
    // after one line through `log`.
    static QString copy(const QString &source, const QString &destination, const Log &log);
    // Whether browsers show the file's picture format as it is.
    static bool isWebFormat(const QString &path);
    // The destination with its extension changed to ".png".
    static QString pngPath(const QString &destination);
};
