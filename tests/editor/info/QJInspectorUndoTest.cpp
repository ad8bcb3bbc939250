/*
 * Drives the inspector of an edited page through its row widgets and checks that each finished
 * edit is one undo step, and that undo and redo write the block and show in the rows. The fixture
 * gives the block three custom items, points the properties controller at it and ends the event,
 * so the setup leaves nothing to undo. Each user action in the tests is closed with endEvent
 * before the next.
 */
#include "../controllers/QJEditedPage.h"

#include "editor/info/QJInfoController.h"
#include "editor/info/QJPropertiesController.h"
#include "editor/info/QJPropertyView.h"
#include "editor/info/QJPropertyViewController.h"
#include "editor/info/QJScaledSlider.h"
#include "nodes/QJProperty.h"

#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QVariantMap item(const char *id, const char *type)
{
    // A definition whose id doubles as its title.
    return {{QStringLiteral("id"), QString::fromLatin1(id)},
            {QStringLiteral("title"), QString::fromLatin1(id)},
            {QStringLiteral("type"), QString::fromLatin1(type)}};
}

// The inspector of a headless editor's page, showing one block.
class QJInspectorUndoTest : public testing::Test
{
protected:
    QJInspectorUndoTest()
    {
        block->setCustomItems({item("title", "input"), item("size", "slider"), item("pic", "image")});
        info->propertiesController()->setNode(block);
        edited.endEvent();
    }

    QJPropertyViewController *row(const QString &uid) const
    {
        // Linear search over the info controller's rows; nullptr when no property uid matches.
        for (QJPropertyViewController *controller : info->rowControllers()) {
            if (controller->property()->uid() == uid)
                return controller;
        }
        return nullptr;
    }
    // An invalid QVariant means custom.<id> holds no value.
    QVariant value(const char *id) const { return block->valueForKeyPath(QStringLiteral("custom.") + QLatin1String(id)); }

    EditedPage edited;
    std::shared_ptr<QJNode> block = edited.add(QStringLiteral("root"), QStringLiteral("A"));
    std::unique_ptr<QJInfoController> info = QJViewController::create<QJInfoController>(nullptr, QRect());
};

TEST_F(QJInspectorUndoTest, EachEditIsOneUndoStepAndUndoShowsInTheRows)
{
    auto *title = row(QStringLiteral("title"))->propertyView()->findChild<QLineEdit *>(QStringLiteral("textField"));
    for (const char *typed : {"One", "Two"}) {
        title->setText(QString::fromLatin1(typed));
        // The text is committed by emitting editingFinished after setText; the two words make two
        // title steps.
        emit title->editingFinished();
        edited.endEvent();
    }
    QJScaledSlider *slider = row(QStringLiteral("size"))->propertyView()->slider();
    // Press, three moves and release make one drag; the slider works in hundredths, so the last
    // position 4500 stores 45.
    slider->setSliderDown(true);
    emit slider->sliderPressed();
    for (int hundredths : {3000, 4000, 4500})
        slider->setValue(hundredths);
    emit slider->sliderReleased();
    slider->setSliderDown(false);
    edited.endEvent();
    EXPECT_EQ(value("size"), QVariant(45));

    // The three slider moves form a single size step, named after the property.
    EXPECT_EQ(edited.undoManager().undoActionName(), QStringLiteral("size Change"));
    edited.undo();
    EXPECT_FALSE(value("size").isValid());
    EXPECT_EQ(slider->value(), 0); // the clear value, shown and not written
    EXPECT_EQ(edited.undoManager().undoActionName(), QStringLiteral("title Change"));
    edited.undo();
    EXPECT_EQ(value("title"), QVariant(QStringLiteral("One")));
    EXPECT_EQ(title->text(), QStringLiteral("One"));
    edited.undo();
    EXPECT_FALSE(value("title").isValid());
    // Undoing the first title edit removes the value, and the field shows an empty string.
    EXPECT_EQ(title->text(), QStringLiteral(""));
    EXPECT_FALSE(edited.undoManager().canUndo());

    // Two redos replay both title edits and the third replays the drag, ending at 4500 hundredths.
    edited.redo();
    edited.redo();
    EXPECT_EQ(title->text(), QStringLiteral("Two"));
    edited.redo();
    EXPECT_EQ(slider->value(), 4500);
    EXPECT_FALSE(edited.undoManager().canRedo());
}

TEST_F(QJInspectorUndoTest, APictureGoesIntoTheDocumentStoreAndUndoTakesItOut)
{
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("sunset.png"));
    ASSERT_TRUE(QImage(3, 3, QImage::Format_RGB32).save(picture));
    QJPropertyViewController *image = row(QStringLiteral("pic"));
    // The file goes to the page's document store, and the node keeps the relative URL the store
    // returns, not the picture's path.
    ASSERT_TRUE(image->setImageWithURL(QUrl::fromLocalFile(picture)));
    edited.endEvent();
    const QUrl stored = value("pic").toUrl();
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_TRUE(stored.isRelative());
    // imageURL resolves that relative name to a local file that exists, and imageFileName is that
    // file's name.
    const QUrl file = image->property()->imageURL();
    EXPECT_TRUE(QFileInfo(file.toLocalFile()).isFile()) << file.toString().toStdString();
    EXPECT_EQ(image->property()->imageFileName(), QVariant(QFileInfo(file.toLocalFile()).fileName()));

    image->doImageClear();
    edited.endEvent();
    EXPECT_FALSE(value("pic").isValid());
    // The first undo reverses the clear and brings back the stored URL; the second reverses the
    // picture itself.
    edited.undo();
    EXPECT_EQ(value("pic"), QVariant(stored));
    edited.undo();
    EXPECT_FALSE(value("pic").isValid());
    EXPECT_FALSE(image->property()->value().isValid());
}

} // namespace
