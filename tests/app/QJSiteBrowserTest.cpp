#include "app/QJBrowser.h"

#include <gtest/gtest.h>

// Debian's headless Chromium renders the published sample site; the
// screenshots are checked by the colour regions the sample's blocks paint
// (examples/site/home.plist, about.plist and code.plist give the colours).
namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 900;

using QJBrowser::describe;
using QJBrowser::region;
using QJBrowser::renderedDom;

QImage screenshot(const QString &page)
{
    return QJBrowser::screenshot(page, QSize(kWidth, kHeight));
}

const QRgb kFullWidth = qRgb(0xFF, 0xD2, 0x4D);
const QRgb kCentred = qRgb(0x33, 0x66, 0xCC);
const QRgb kRow = qRgb(0xDD, 0xDD, 0xDD);
const QRgb kBoxes[] = {qRgb(0xCC, 0x33, 0x33), qRgb(0x33, 0xAA, 0x33), qRgb(0xEE, 0x99, 0x22)};
// Painted by the Greeter block's script, and the Greeter's asset picture.
const QRgb kScriptPaint = qRgb(0x00, 0xCC, 0xCC);
const QRgb kAsset = qRgb(0xCC, 0x00, 0xCC);
// The two pieces of bold code on the raw HTML page: one at the top level, one
// in a block that does not render its code in the editor.
const QRgb kBoldCode = qRgb(0x88, 0x22, 0xAA);
const QRgb kHeldCode = qRgb(0x11, 0xAA, 0x88);
// The picture page (examples/site/pictures.plist): the grounds of its pictures
// (scripts/draw-pictures.py) and the photograph's frame.
const QRgb kUntouched = qRgb(0xE0, 0x70, 0x30);
const QRgb kPhotoFrame = qRgb(0x99, 0x33, 0x66);
const QRgb kGif = qRgb(0x33, 0x99, 0xCC);
const QRgb kNamedJpeg = qRgb(0x22, 0x88, 0x44);
const QRgb kCover = qRgb(0x66, 0x33, 0x99);
const QRgb kGalleryGround = qRgb(0xEE, 0xDD, 0x99);

class QJSiteBrowser : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_out = QJSampleSite::publish().release(); }
    static void TearDownTestSuite()
    {
        delete s_out;
        s_out = nullptr;
    }
    static QString page(int index) { return QJSampleSite::pages(*s_out).at(index); }

    static inline QTemporaryDir *s_out = nullptr;
};

TEST_F(QJSiteBrowser, HomePageLaysOutItsBlocks)
{
    const QImage image = screenshot(page(0));
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));

    // 100 percent: the block spans the body (the browser's 8 px margin aside).
    const QRect full = region(image, kFullWidth);
    ASSERT_FALSE(full.isNull());
    EXPECT_LE(full.left(), 10) << describe(full);
    EXPECT_GE(full.right(), kWidth - 11) << describe(full);

    // 50 percent, centred: half the body's width less its 4 px border on
    // each side, with equal space left and right.
    const QRect centred = region(image, kCentred);
    ASSERT_FALSE(centred.isNull());
    EXPECT_GT(centred.top(), full.bottom());
    EXPECT_NEAR(centred.width() + 8, full.width() / 2.0, 3) << describe(centred) << describe(full);
    EXPECT_NEAR(centred.left() - full.left(), full.right() - centred.right(), 2) << describe(centred);

    // Three boxes floated side by side, inside the panel that holds them; each
    // 200 px wide less its 8 px margins.
    const QRect row = region(image, kRow);
    ASSERT_FALSE(row.isNull());
    EXPECT_GT(row.top(), centred.bottom());
    QRect previous;
    for (const QRgb colour : kBoxes) {
        const QRect box = region(image, colour);
        ASSERT_FALSE(box.isNull()) << std::hex << colour;
        EXPECT_NEAR(box.width(), 184, 2) << describe(box);
        EXPECT_TRUE(row.contains(box)) << describe(box) << " outside " << describe(row);
        if (!previous.isNull()) {
            EXPECT_EQ(box.top(), previous.top()) << describe(box) << describe(previous);
            EXPECT_GT(box.left(), previous.right()) << describe(box) << describe(previous);
        }
        previous = box;
    }

    // Below them, the script block: its script painted its text, and its
    // picture came through "%assetPath%".
    const QRect painted = region(image, kScriptPaint);
    EXPECT_GT(painted.top(), row.bottom()) << describe(painted);
    const QRect asset = region(image, kAsset);
    EXPECT_EQ(asset.size(), QSize(48, 48)) << describe(asset);
}

TEST_F(QJSiteBrowser, NestedPageFindsTheSharedFiles)
{
    // Two folders down, the page reaches jQuery, the style sheets and its
    // files by relative links.
    const QImage image = screenshot(page(1));
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    const QRect full = region(image, kFullWidth);
    EXPECT_LE(full.left(), 10) << describe(full);
    EXPECT_GE(full.right(), kWidth - 11) << describe(full);
    EXPECT_FALSE(region(image, kScriptPaint).isNull());
    EXPECT_EQ(region(image, kAsset).size(), QSize(48, 48));
}

// The Greeter's script paints its own greeting; the samples show a visitor
// nothing the page did not ask for: no credit line, no internal element id.
TEST_F(QJSiteBrowser, BlockScriptsPaintTheirBlocksAndShowNothingElse)
{
    const struct {
        int page;
        const char *greeting;
    } cases[] = {{0, "Hello"}, {1, "Welcome to the team"}};
    for (const auto &c : cases) {
        const QString dom = renderedDom(page(c.page));
        EXPECT_TRUE(dom.contains(QStringLiteral("<span class=\"greeter-text\" style=\"background-color: rgb(0, 204, "
                                                "204);\">%1</span>")
                                     .arg(QLatin1String(c.greeting))))
            << dom.toStdString();
        for (const char *unasked : {"from block", "Laid out with", "panel-credit", "example.org"})
            EXPECT_FALSE(dom.contains(QLatin1String(unasked))) << unasked << "\n" << dom.toStdString();
    }
}

TEST_F(QJSiteBrowser, RawHtmlPageShowsItsCodeAsMarkup)
{
    const QImage image = screenshot(page(2));
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    const QRect panel = region(image, kFullWidth);
    const QRect bold = region(image, kBoldCode);
    EXPECT_EQ(bold.size(), QSize(240, 40)) << describe(bold);
    EXPECT_GT(bold.top(), panel.bottom()) << describe(bold) << describe(panel);
    // Published, a block that does not render still writes its code as markup.
    const QRect held = region(image, kHeldCode);
    EXPECT_EQ(held.size(), QSize(160, 30)) << describe(held);
    EXPECT_GT(held.top(), bold.bottom()) << describe(held) << describe(bold);

    // The encoded element's code is text, not a tag.
    const QString dom = renderedDom(page(2));
    EXPECT_TRUE(dom.contains(QLatin1String("&lt;b&gt;shown as written&lt;/b&gt;"))) << dom.toStdString();
    EXPECT_TRUE(dom.contains(QLatin1String("<b>Bold code</b></p>"))) << dom.toStdString();
}

TEST_F(QJSiteBrowser, PicturePageShowsEachPictureInPlace)
{
    const QImage image = screenshot(page(3));
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    // One under the other, each at its published size.
    const QRect untouched = region(image, kUntouched);
    EXPECT_EQ(untouched.size(), QSize(160, 120)) << describe(untouched);
    const QRect frame = region(image, kPhotoFrame);
    EXPECT_GT(frame.top(), untouched.bottom()) << describe(frame);
    EXPECT_GT(frame.width(), 300) << "a frame turned by 8 degrees " << describe(frame);
    const QRect gif = region(image, kGif);
    EXPECT_EQ(gif.size(), QSize(120, 90)) << describe(gif);
    EXPECT_GT(gif.top(), frame.bottom()) << describe(gif);
    const QRect named = region(image, kNamedJpeg);
    EXPECT_NEAR(named.width(), 200, 2) << describe(named);
    EXPECT_NEAR(named.height(), 120, 2) << describe(named);
    EXPECT_GT(named.top(), gif.bottom()) << describe(named);
    // The Gallery on its tiled ground, its cover's thumbnail half the 240 by
    // 160 picture (a JPEG, whose edge pixels stray from the ground's colour).
    const QRect ground = region(image, kGalleryGround);
    EXPECT_GT(ground.top(), named.bottom()) << describe(ground);
    const QRect cover = region(image, kCover);
    EXPECT_NEAR(cover.width(), 120, 8) << describe(cover);
    EXPECT_NEAR(cover.height(), 80, 8) << describe(cover);
    EXPECT_TRUE(ground.contains(cover)) << describe(cover) << describe(ground);
}

} // namespace
