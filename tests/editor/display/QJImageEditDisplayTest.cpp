#include "QJPicturePage.h"

#include "editor/toolbar/QJToolbarView.h"
#include "editor/views/QJNodeImageEditView.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QColor stone(30, 160, 90);

// A picture 160 wide and 80 high: two clicks on the image element edit it,
// and its live picture fades in over the middle of the preview and stands
// upright as the rotation gesture turns it. Hiding fades it out; the element
// removes it half a second later, and ending the edit from the toolbar leaves
// the preview showing the turned picture in its place.
TEST(QJImageEditDisplayTest, TheEditedPictureFadesInOverThePreviewAndOutWhenHidden)
{
    QJPicturePage page(stone, QSize(160, 80));
    QJDisplayPage &shown = page.shown;
    ASSERT_TRUE(page.image);
    QWidget *wrapper = shown.views->mainWrapperView();
    ASSERT_NE(wrapper, nullptr);
    const QRect element = page.box(page.image);
    ASSERT_FALSE(element.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QJPicturePage::countColour(shown.screenshot(), element, stone) > 1000; },
                                10000))
        << "the preview shows the stored picture";

    // The overlay's middle, in the wrapper's coordinates, lies outside the
    // element: what shows there is the overlay's drawing.
    const QPoint middle = wrapper->rect().center();
    const QPoint inPreview = shown.webView->controlView()->mapFrom(wrapper, middle);
    ASSERT_FALSE(element.adjusted(-90, -90, 90, 90).contains(inPreview)) << "the element lies under the overlay's middle";
    const auto stoneAt = [&](QPoint point) {
        const QImage shot = wrapper->grab().toImage();
        return isColour(shot.pixel(point * shot.devicePixelRatio()), stone);
    };
    ASSERT_FALSE(stoneAt(middle));

    const QPoint point = page.box(page.image).center();
    QTest::mouseClick(shown.webView->controlView(), Qt::LeftButton, {}, point);
    ASSERT_EQ(shown.controller->pick(), page.image);
    QTest::mouseClick(shown.webView->controlView(), Qt::LeftButton, {}, point);
    ASSERT_TRUE(page.image->editing());
    auto *overlay = dynamic_cast<QJNodeImageEditView *>(page.image->nodeImageEditView().get());
    ASSERT_NE(overlay, nullptr);
    QWidget *canvas = overlay->widget();
    EXPECT_EQ(canvas->parentWidget(), wrapper);
    EXPECT_EQ(canvas->geometry(), wrapper->rect());
    // Full colour only once the fade is over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stoneAt(middle); }, 5000)) << "the picture never showed over the preview";
    EXPECT_TRUE(stoneAt(middle + QPoint(60, 0)));
    // The rotation gesture's quarter turn stands it upright, 80 wide and 160 high.
    overlay->rotateWithDegrees(90);
    EXPECT_EQ(page.image->imageRotation(), 90);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !stoneAt(middle + QPoint(60, 0)); }, 5000));
    EXPECT_TRUE(stoneAt(middle + QPoint(0, 60)));
    if (const QString keep = qEnvironmentVariable("CAIRNS_IMAGE_EDIT_SCREENSHOT"); !keep.isEmpty())
        wrapper->grab().save(keep);

    // Hidden, it stays until the element removes it, then is gone having
    // faded to nothing.
    overlay->hide();
    EXPECT_EQ(canvas->parentWidget(), wrapper) << "removed at once, with no time to fade";
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->parentWidget() == nullptr; }, 5000))
        << "the element was never told the overlay was done";
    EXPECT_FALSE(canvas->isVisible());
    EXPECT_FALSE(stoneAt(middle));
    const QImage faded = canvas->grab().toImage();
    EXPECT_FALSE(isColour(faded.pixel(faded.rect().center()), stone)) << "the overlay did not fade out";

    // Done on the toolbar ends the edit; the preview draws the turned picture.
    auto *toolbar = shown.window->findChild<QJToolbarView *>(QStringLiteral("toolbarView"));
    ASSERT_NE(toolbar, nullptr);
    QTest::mouseClick(toolbar->button(QStringLiteral("editButton")), Qt::LeftButton);
    EXPECT_FALSE(page.image->editing());
    EXPECT_EQ(page.image->nodeImageEditView(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QRect turned = page.box(page.image);
            return turned.height() >= 160 && QJPicturePage::countColour(shown.screenshot(), turned, stone) > 1000;
        },
        10000))
        << page.box(page.image).height() << " high, "
        << QJPicturePage::countColour(shown.screenshot(), page.box(page.image), stone) << " pixels of the picture; "
        << shown.evaluate(QStringLiteral("document.getElementById('%1').outerHTML").arg(page.image->mezElementId()))
               .toString()
               .toStdString();
}

} // namespace
