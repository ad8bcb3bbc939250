#pragma once

#include <QImage>
#include <QSize>

// A picture as the decoder gives it: upright, in sRGB, premultiplied ARGB32.
// `pixels` may hold a reduced decode of the picture (a JPEG read at 1/2, 1/4 or
// 1/8), so everything that measures the picture uses `size`, its full upright
// pixel size, and only drawing reads the pixels.
struct QJDecodedImage
{
    QImage pixels;
    QSize size;
};
