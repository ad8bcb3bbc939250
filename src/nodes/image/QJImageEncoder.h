#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Writes pictures as the system publishes them. Files are written through a
// save file: a failure leaves no file (and an earlier file at the path as it
// was), and logs one line naming the path and the reason.
class QJImageEncoder
{
public:
    // JPEG at a quality in percent, held to 0–100.
    static bool writeJPEG(const QImage &image, const QString &path, int quality);
    static bool writePNG(const QImage &image, const QString &path);
    // PNG at zlib's fastest level, for preview bodies that are made on every
    // settings change and read once.
    static QByteArray fastPNG(const QImage &image);

private:
    static bool write(const QImage &image, const QString &path, const char *format, int quality);
};
