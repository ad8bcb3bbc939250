#pragma once

#include "app/QJSampleSite.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

// Debian's headless Chromium, run on published pages: screenshots checked by
// the colour regions the blocks paint, and the DOM after the pages' scripts.
namespace QJBrowser {

constexpr int kTimeout = 90000;

// The flags every run needs as root in a container, with a fresh profile so
// that no earlier run's state leaks in.
inline QStringList chromiumFlags(const QTemporaryDir &profile)
{
    return {QStringLiteral("--headless"),
            QStringLiteral("--no-sandbox"),
            QStringLiteral("--disable-gpu"),
            QStringLiteral("--no-first-run"),
            QStringLiteral("--disable-background-networking"),
            QStringLiteral("--disable-component-update"),
            QStringLiteral("--disable-sync"),
            QStringLiteral("--user-data-dir=") + profile.path()};
}

// The page as a window of the given size shows it, one CSS pixel a pixel.
inline QImage screenshot(const QString &page, const QSize &window)
{
    QTemporaryDir profile;
    QTemporaryDir shots;
    const QString png = shots.filePath(QStringLiteral("page.png"));
    const auto run = QJSampleSite::run(
        QJSampleSite::tool("chromium"),
        chromiumFlags(profile) + QStringList{QStringLiteral("--hide-scrollbars"),
                                             QStringLiteral("--force-device-scale-factor=1"),
                                             QStringLiteral("--window-size=%1,%2").arg(window.width()).arg(window.height()),
                                             QStringLiteral("--screenshot=") + png,
                                             QUrl::fromLocalFile(page).toString()},
        kTimeout);
    EXPECT_TRUE(run.finished) << "chromium did not finish within the timeout";
    QImage image(png);
    EXPECT_FALSE(image.isNull()) << "no screenshot of " << page.toStdString() << "\n" << run.err.toStdString();
    return image.convertToFormat(QImage::Format_RGB32);
}

inline QString renderedDom(const QString &page)
{
    QTemporaryDir profile;
    const auto run = QJSampleSite::run(QJSampleSite::tool("chromium"),
                                       chromiumFlags(profile) + QStringList{QStringLiteral("--dump-dom"),
                                                                            QUrl::fromLocalFile(page).toString()},
                                       kTimeout);
    EXPECT_TRUE(run.finished) << "chromium did not finish within the timeout";
    return QString::fromUtf8(run.out);
}

// Whether a pixel has the colour, within a small tolerance that absorbs
// rounding in the compositor.
inline bool matches(QRgb pixel, QRgb colour)
{
    const auto near = [](int a, int b) { return std::abs(a - b) <= 6; };
    return near(qRed(pixel), qRed(colour)) && near(qGreen(pixel), qGreen(colour)) && near(qBlue(pixel), qBlue(colour));
}

// The horizontal runs of at least eight pixels of one colour in a line of the
// image: painted areas, not the anti-aliased edges of text.
inline QList<QRect> runs(const QImage &image, int y, QRgb colour)
{
    constexpr int kLeastRun = 8;
    QList<QRect> found;
    const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    for (int x = 0; x < image.width();) {
        int end = x;
        while (end < image.width() && matches(line[end], colour))
            ++end;
        if (end - x >= kLeastRun)
            found << QRect(x, y, end - x, 1);
        x = std::max(end, x + 1);
    }
    return found;
}

// The bounding box of the runs of one colour; null when there is none.
inline QRect region(const QImage &image, QRgb colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (const QRect &run : runs(image, y, colour))
            box |= run;
    }
    return box;
}

inline std::string describe(const QRect &box)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height()).toStdString();
}

} // namespace QJBrowser
