/*
 * Builds test pictures in memory: a four-quarter image, its encoding in any format Qt can write, a
 * JPEG with an EXIF orientation segment spliced in, a hand-built GIF of solid frames, and a PNG
 * whose header claims more than its data holds. The GIF, PNG and zlib bytes are assembled here
 * directly, with the CRC-32 and Adler-32 sums those formats check. near() compares a decoded pixel
 * with an expected colour.
 */
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include <vector>

// Pictures made by the tests: four coloured quarters, so that a position in an
// output names the part of the picture that landed there.
namespace QJPictureFixtures {

inline const QColor topLeft{255, 0, 0};
inline const QColor topRight{0, 255, 0};
inline const QColor bottomLeft{0, 0, 255};
inline const QColor bottomRight{255, 255, 0};

// With odd sizes the right and bottom quarters take the extra pixel: width 5 gives columns 0-1 the
// left colours and columns 2-4 the right ones, so every pixel is painted.
inline QImage quadrants(int width, int height, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    QImage image(width, height, format);
    QPainter painter(&image);
    const int w = width / 2;
    const int h = height / 2;
    painter.fillRect(0, 0, w, h, topLeft);
    painter.fillRect(w, 0, width - w, h, topRight);
    painter.fillRect(0, h, w, height - h, bottomLeft);
    painter.fillRect(w, h, width - w, height - h, bottomRight);
    return image;
}

inline QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// A JPEG with an EXIF orientation tag, inserted as an APP1 segment after SOI.
inline QByteArray withOrientation(const QByteArray &jpeg, int orientation)
{
    // With the one IFD entry and the fields below, this block is 32 bytes, so the segment's length
    // field reads 34: it counts its own two bytes but not the marker.
    QByteArray exif("Exif\0\0", 6);
    exif += QByteArray("MM\0\x2A\0\0\0\x08", 8);                    // big-endian TIFF header, IFD at 8
    exif += QByteArray("\0\x01", 2);                                 // one entry
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);               // Orientation, SHORT, count 1
    // The SHORT value sits left-aligned and big-endian in the entry's four-byte value field: a
    // zero high byte, the orientation as the low byte, then two bytes of padding, so the
    // orientation must fit in one byte.
    exif += char(0) + QByteArray(1, char(orientation)) + QByteArray(2, '\0');
    exif += QByteArray(4, '\0');                                     // no next IFD
    QByteArray segment("\xFF\xE1", 2);
    const quint16 length = quint16(exif.size() + 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += exif;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// A GIF of solid frames in a four-colour palette. Its LZW stream restarts the
// table after every two pixels, so every code stays three bits wide.
inline QByteArray gif(int width, int height, const std::vector<int> &frameColours, const std::vector<QColor> &palette)
{
    QByteArray bytes("GIF89a");
    const auto le16 = [&](int value) {
        bytes += char(value & 0xFF);
        bytes += char(value >> 8);
    };
    le16(width);
    le16(height);
    bytes += char(0xF1); // global table of 4 colours
    bytes += char(0);
    bytes += char(0);
    for (int i = 0; i < 4; ++i) {
        const QColor colour = i < int(palette.size()) ? palette[size_t(i)] : QColor(Qt::black);
        bytes += char(colour.red());
        bytes += char(colour.green());
        bytes += char(colour.blue());
    }
    for (const int index : frameColours) {
        bytes += QByteArray("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);
        bytes += char(0x2C);
        le16(0);
        le16(0);
        le16(width);
        le16(height);
        bytes += char(0);
        // A minimum code size of 2 makes 4 the clear code and 5 the end code, and codes begin
        // three bits wide.
        bytes += char(2); // minimum code size
        QByteArray stream;
        quint32 bits = 0;
        int count = 0;
        const auto put = [&](int code) {
            bits |= quint32(code) << count;
            count += 3;
            while (count >= 8) {
                stream += char(bits & 0xFF);
                bits >>= 8;
                count -= 8;
            }
        };
        // For a 2 by 2 frame the codes are 4,i,i,4,i,i and then 5: seven codes, 21 bits, packed
        // low bit first into two full bytes plus a third byte that holds the last five bits.
        for (int pixel = 0; pixel < width * height; ++pixel) {
            if (pixel % 2 == 0)
                put(4);
            put(index);
        }
        put(5);
        if (count > 0)
            stream += char(bits & 0xFF);
        // Data goes out in sub-blocks of at most 255 bytes, each led by its length; the zero byte
        // after them ends the frame.
        for (int at = 0; at < stream.size(); at += 255) {
            const QByteArray block = stream.mid(at, 255);
            bytes += char(block.size());
            bytes += block;
        }
        bytes += char(0);
    }
    bytes += char(0x3B);
    return bytes;
}

inline quint32 crc32Of(const QByteArray &bytes)
{
    // Bit-by-bit CRC-32 as PNG chunks use it, starting from all ones and complemented at the end.
    // The mask 0u - (crc & 1) is all ones only when the low bit is set, so the polynomial is
    // applied without a branch.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header claims a size; its data holds one row, stored in a zlib
// stream without compression.
inline QByteArray pngClaiming(quint32 width, quint32 height)
{
    // A PNG chunk: a big-endian length that counts the data only, the type, the data, then a CRC
    // over type and data.
    const auto chunk = [](const char *kind, const QByteArray &data) {
        const QByteArray body = QByteArray(kind, 4) + data;
        QByteArray out(4, '\0');
        qToBigEndian(quint32(data.size()), out.data());
        QByteArray crc(4, '\0');
        qToBigEndian(crc32Of(body), crc.data());
        return out + body + crc;
    };
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    const QByteArray row(1 + 4 * 16, '\0');
    // Adler-32 of the row. Every byte is zero, so a stays 1 and b grows by 1 per byte, ending at
    // 65; the sum is 0x00410001.
    quint32 a = 1, b = 0;
    for (const char byte : row) {
        a = (a + quint8(byte)) % 65521;
        b = (b + a) % 65521;
    }
    // The zlib header, then one final stored block: its length 65 as 0x41 0x00 and that length's
    // ones' complement, both little-endian.
    QByteArray stream("\x78\x01\x01", 3);
    stream += char(row.size() & 0xFF);
    stream += char(row.size() >> 8);
    stream += char(~row.size() & 0xFF);
    stream += char((~row.size() >> 8) & 0xFF);
    stream += row;
    QByteArray adler(4, '\0');
    qToBigEndian((b << 16) | a, adler.data());
    stream += adler;
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", stream)
           + chunk("IEND", QByteArray());
}

inline bool near(QRgb actual, const QColor &expected, int tolerance)
{
    // The pixel is unpremultiplied first, so a translucent pixel is compared by its straight
    // colour. Alpha is checked as well, and QColor(r, g, b) expects 255.
    const QColor colour = QColor::fromRgba(qUnpremultiply(actual));
    return std::abs(colour.red() - expected.red()) <= tolerance
           && std::abs(colour.green() - expected.green()) <= tolerance
           && std::abs(colour.blue() - expected.blue()) <= tolerance
           && std::abs(colour.alpha() - expected.alpha()) <= tolerance;
}

} // namespace QJPictureFixtures
