/*
 * Exercises the image edit view on a manual clock. Showing builds a new image layer from a node's
 * image settings, a rotation gesture adds to both the node and the layer, and hiding fades the
 * layer out and then reports back to the node. The third test goes through the installed factory,
 * so the node creates the view itself when editing starts, and it clears the factory at the end.
 */
#include "editor/views/QJNodeImageEditView.h"

#include "../QJFolderImageStore.h"

#include "foundation/QJManualScheduler.h"
#include "nodes/QJNode.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJTopNode.h"

#include <QBuffer>
#include <QImage>

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// One image node with a distinct value for each setting, so a setting fed to the wrong layer field
// shows up as a mismatch.
std::shared_ptr<QJNodeImage> imageWithSettings()
{
    auto image = QJNode::make<QJNodeImage>();
    image->setImageRotation(30);
    image->setImageBorderWidth(4);
    image->setImageShadowOpacity(60);
    image->setImageShadowBlur(9);
    image->setImageShadowOffsetX(2);
    image->setImageShadowOffsetY(-3);
    image->setImageMaxWidth(320);
    image->setImageScaleMode(1);
    return image;
}

// Showing makes a fresh layer carrying the element's settings, at full
// opacity; the shadow opacity becomes the layer's shadow alpha.
TEST(QJNodeImageEditView, ShowMakesANewLayerWithTheSettings)
{
    QJManualSchedulerScope clock;
    const auto image = imageWithSettings();
    QJNodeImageEditView view;
    view.setNode(image);
    view.setFrame(QRectF(0, 0, 400, 300));
    view.show();
    const auto first = view.imageLayer();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->opacity(), 1);
    EXPECT_EQ(first->imageRotation(), 30);
    EXPECT_EQ(first->imageBorderWidth(), 4);
    EXPECT_EQ(first->imageShadowAlpha(), 60);
    EXPECT_EQ(first->imageShadowBlur(), 9);
    EXPECT_EQ(first->imageShadowOffsetX(), 2);
    EXPECT_EQ(first->imageShadowOffsetY(), -3);
    EXPECT_EQ(first->imageMaxWidth(), 320);
    EXPECT_EQ(first->imageScaleMode(), 1);
    EXPECT_TRUE(view.widget()->isVisible());

    // Each show replaces the layer rather than reusing it.
    view.show();
    EXPECT_NE(view.imageLayer(), first);

    // A settings change reaches the layer on refresh.
    image->setImageBorderWidth(7);
    view.refresh();
    EXPECT_EQ(view.imageLayer()->imageBorderWidth(), 7);
}

// The gesture adds counter-clockwise degrees to the element and the layer.
TEST(QJNodeImageEditView, RotationAddsToTheElement)
{
    QJManualSchedulerScope clock;
    const auto image = imageWithSettings();
    QJNodeImageEditView view;
    view.setNode(image);
    view.show();
    // Starts from the helper's 30 degrees, so 30 + 15 = 45.
    view.rotateWithDegrees(15);
    EXPECT_EQ(image->imageRotation(), 45);
    EXPECT_EQ(view.imageLayer()->imageRotation(), 45);
}

// Hiding fades the layer out and, half a second later, tells the element,
// which removes the view; an element gone by then is not called.
TEST(QJNodeImageEditView, HideTellsTheElementLater)
{
    QJManualSchedulerScope clock;
    QJNodeImageEditView::install();
    auto store = std::make_shared<FolderImageStore>();
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // Encodes the red picture as PNG in memory and writes it into the folder store under the name
    // the node refers to.
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    picture.save(&png, "PNG");
    store->write(QStringLiteral("red.png"), png.data());
    auto root = QJNode::make<QJTopNode>();
    root->setSandwichController(store);
    auto image = imageWithSettings();
    image->setImageName(QStringLiteral("red.png"));
    root->addNode(image);
    image->setEditing(true);
    auto *view = dynamic_cast<QJNodeImageEditView *>(image->nodeImageEditView().get());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->widget()->isVisible());
    view->hide();
    EXPECT_EQ(view->imageLayer()->opacity(), 0);
    EXPECT_EQ(view->imageLayer()->background().color().alpha(), 0);
    // Nothing moves until the manual clock is advanced: at 0.4 seconds the widget is still up, and
    // the step to 0.5 hides it.
    clock->advance(0.4);
    EXPECT_TRUE(view->widget()->isVisible());
    clock->advance(0.1);
    EXPECT_FALSE(view->widget()->isVisible());

    QJNodeImageEditView orphan;
    {
        auto gone = imageWithSettings();
        orphan.setNode(gone);
        orphan.show();
        orphan.hide();
    }
    clock->advance(1);
    EXPECT_TRUE(orphan.widget()->isVisible());
    // Clears the installed factory so later tests do not get this view.
    QJImageEditOverlay::setFactory({});
}

} // namespace
