/*
 * Tests single property rows made straight from a definition, without the properties list. An
 * image row browses through a replaceable chooser, stores through the page and clears. Its image
 * well takes file and media-library drops. A row whose node has no page ignores its actions, and a
 * link row is filled from its panel. The fixture folder holds a directory, a JPEG, a PNG without
 * extension and a text file, so drops meet each kind, and the destructor resets the static chooser
 * so it does not reach the next test.
 */
#include "QJInspectorTestSupport.h"

#include "editor/QJPasteboardTypes.h"
#include "editor/info/QJImageDrop.h"
#include "editor/info/QJPropertyView.h"
#include "editor/info/QJPropertyViewController.h"
#include "foundation/QJKeyedArchiver.h"
#include "host/RWLink.h"
#include "host/ui/RWLinkPanel.h"
#include "nodes/QJProperty.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class QJImageRowTest : public testing::Test
{
protected:
    QJImageRowTest()
    {
        node->setPlugin(page);
        QDir(folder.path()).mkdir(QStringLiteral("pictures.d"));
        QImage(4, 4, QImage::Format_RGB32).save(path(QStringLiteral("photo.jpg")));
        // The format is given because the name has no extension to take it from.
        QImage(4, 4, QImage::Format_RGB32).save(path(QStringLiteral("noext")), "PNG");
        QFile text(path(QStringLiteral("notes.txt")));
        text.open(QIODevice::WriteOnly);
        text.write("not a picture at all");
    }
    ~QJImageRowTest() override { QJPropertyViewController::setImageChooser(nullptr); }

    QString path(const QString &name) const { return folder.filePath(name); }
    QUrl file(const QString &name) const { return QUrl::fromLocalFile(path(name)); }

    std::unique_ptr<QJPropertyViewController> row()
    {
        // Each call makes a new, 289-wide row for an image definition "pic" on the fixture's node.
        return QJViewController::create<QJPropertyViewController>(
            QJProperty::propertyWithDictionary(definition(QStringLiteral("pic"), QStringLiteral("image")), node),
            QRect(0, 0, 289, 0));
    }
    QVariant stored() const { return node->valueForKeyPath(QStringLiteral("custom.pic")); }

    QJManualSchedulerScope clock;
    QTemporaryDir folder;
    std::shared_ptr<InspectorPage> page = std::make_shared<InspectorPage>();
    std::shared_ptr<QJNode> node = QJNode::make<QJNode>();
};

TEST_F(QJImageRowTest, BrowseStoresTheChosenFileAndClearEmptiesIt)
{
    auto controller = row();
    int asked = 0;
    std::optional<QUrl> answer = file(QStringLiteral("photo.jpg"));
    // The chooser gets the row's widget and returns the chosen URL, or nullopt for a cancel; it
    // counts its calls.
    QJPropertyViewController::setImageChooser([&](QWidget *) {
        ++asked;
        return answer;
    });
    controller->doImageBrowse();
    // The chosen file goes to the page store, and the node keeps the store's answer, stored-1.png,
    // with one undo request recorded.
    EXPECT_EQ(page->stored, (QStringList{path(QStringLiteral("photo.jpg"))}));
    EXPECT_EQ(stored(), QVariant(QUrl(QStringLiteral("stored-1.png"))));
    EXPECT_EQ(controller->property()->imageFileName(), QVariant(QStringLiteral("stored-1.png")));
    EXPECT_EQ(page->editor->undoRecords, (QStringList{QStringLiteral("pic Change custom.pic")}));

    answer = std::nullopt; // the user cancels
    // A cancel still asks the chooser but stores nothing.
    controller->doImageBrowse();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(page->stored.size(), 1);

    // Clear removes the value and records a second undo request.
    controller->doImageClear();
    EXPECT_FALSE(stored().isValid());
    EXPECT_EQ(page->editor->undoRecords.size(), 2);

    // A file the store cannot take leaves the image as it is.
    controller->doImageBrowse();
    page->failStore = true;
    answer = file(QStringLiteral("photo.jpg"));
    controller->doImageBrowse();
    EXPECT_FALSE(stored().isValid());
}

TEST_F(QJImageRowTest, DropsTakeTheFirstPictureOrFail)
{
    auto controller = row();
    auto *well = controller->view()->findChild<QJImageDrop *>(QStringLiteral("imageWell"));
    ASSERT_NE(well, nullptr);
    EXPECT_EQ(well->controller(), controller.get());
    // The well accepts file names and the media drag type, in that order.
    EXPECT_EQ(QJImageDrop::dragTypes(),
              (QStringList{QJPasteboardTypes::FileNamesType, QJPasteboardTypes::QJCairnsMediaDragType}));

    const auto files = [&](const QStringList &names) {
        // Builds mime data listing the named fixture entries as local file URLs.
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString &name : names)
            urls << file(name);
        data->setUrls(urls);
        return data;
    };
    // The directory is passed over and the JPEG after it is stored.
    EXPECT_TRUE(well->performDrop(*files({QStringLiteral("pictures.d"), QStringLiteral("photo.jpg")})));
    EXPECT_EQ(page->stored.last(), path(QStringLiteral("photo.jpg")));
    // Without a picture extension the content tells.
    EXPECT_TRUE(well->performDrop(*files({QStringLiteral("notes.txt"), QStringLiteral("noext")})));
    EXPECT_EQ(page->stored.last(), path(QStringLiteral("noext")));
    const qsizetype before = page->stored.size();
    // Neither a directory nor a missing file is a picture, so the drop fails and nothing reaches
    // the store.
    EXPECT_FALSE(well->performDrop(*files({QStringLiteral("pictures.d"), QStringLiteral("missing.jpg")})));
    EXPECT_EQ(page->stored.size(), before);

    // The media library's drag: a keyed archive of the file's path.
    QMimeData media;
    media.setData(QJPasteboardTypes::QJCairnsMediaDragType,
                  QJKeyedArchiver::archivedDataWithRootObject(path(QStringLiteral("photo.jpg"))));
    EXPECT_TRUE(QJImageDrop::offersImage(media));
    EXPECT_TRUE(well->performDrop(media));
    EXPECT_EQ(page->stored.last(), path(QStringLiteral("photo.jpg")));

    // Anything else under the media type fails the drop.
    for (const QByteArray &bytes : {QByteArray("garbage"),
                                    QJKeyedArchiver::archivedDataWithRootObject(QVariantList{QStringLiteral("/a")}),
                                    QJKeyedArchiver::archivedDataWithRootObject(42)}) {
        QMimeData bad;
        bad.setData(QJPasteboardTypes::QJCairnsMediaDragType, bytes);
        EXPECT_FALSE(well->performDrop(bad));
    }
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    // Plain text offers no image.
    EXPECT_FALSE(QJImageDrop::offersImage(text));
}

TEST_F(QJImageRowTest, WithoutAPageObjectTheRowIgnoresItsActions)
{
    // With no page plugin, browse, clear and drop do nothing: the chooser is never asked and the
    // preset value stays.
    node->setPlugin(nullptr);
    node->setValueForKeyPath(QUrl(QStringLiteral("kept.png")), QStringLiteral("custom.pic"));
    auto controller = row();
    bool asked = false;
    QJPropertyViewController::setImageChooser([&](QWidget *) {
        asked = true;
        return std::optional<QUrl>(QUrl::fromLocalFile(QStringLiteral("/x.png")));
    });
    controller->doImageBrowse();
    controller->doImageClear();
    QMimeData data;
    data.setUrls({file(QStringLiteral("photo.jpg"))});
    EXPECT_FALSE(controller->view()->findChild<QJImageDrop *>()->performDrop(data));
    EXPECT_FALSE(asked);
    EXPECT_EQ(stored(), QVariant(QUrl(QStringLiteral("kept.png"))));
}

TEST(QJLinkRowTest, ThePanelsLinkBecomesTheValue)
{
    QJManualSchedulerScope clock;
    auto page = std::make_shared<InspectorPage>();
    auto node = QJNode::make<QJNode>();
    node->setPlugin(page);
    const auto made = QJViewController::create<QJPropertyViewController>(
        QJProperty::propertyWithDictionary(definition(QStringLiteral("go"), QStringLiteral("link")), node), QRect());
    ASSERT_NE(made, nullptr);
    QJPropertyViewController &controller = *made;
    QWidget window;
    // The row's view is put in a window before the panel is opened.
    controller.view()->setParent(&window);
    controller.doLinkSelect();
    ASSERT_NE(controller.linkPanel(), nullptr);
    EXPECT_TRUE(controller.linkPanel()->isVisible());

    controller.linkPanel()->addressField()->setText(QStringLiteral("https://example.org/"));
    controller.linkPanel()->titleField()->setText(QStringLiteral("Example"));
    // Accepting stores an RWLink whose href is the typed address, keeps the typed title as the
    // property's link name, and the row's urlLabel shows the address.
    controller.linkPanel()->accept();
    const QVariant value = node->valueForKeyPath(QStringLiteral("custom.go"));
    ASSERT_EQ(value.metaType(), QMetaType::fromType<RWLink>());
    EXPECT_EQ(value.value<RWLink>().href(), QStringLiteral("https://example.org/"));
    EXPECT_EQ(controller.property()->linkName(), QVariant(QStringLiteral("Example")));
    auto *label = controller.view()->findChild<QLabel *>(QStringLiteral("urlLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("https://example.org/"));
}

} // namespace
