/*
 * Tests the image element apart from publishing: defaults, archive writing and reading including
 * old keys, moving old picture data into the store once a page arrives, adding pictures by URL,
 * decode and render sizes, broken files, the edit overlay's life, key paths, the template
 * dictionary and output file names. ImagePage builds a page with a picture store, a temporary
 * output folder, a recording editor and a plugin with a fixed 640 by 480 wrapper. readImage builds
 * an element from a raw archive holding only the given keys. Where the element defers preview
 * writes, a manual scheduler is advanced by hand and the editor's recorded writes are checked.
 */
#include "nodes/QJNodeTestSupport.h"
#include "QJPictureStore.h"
#include "nodes/QJRawArchivedObject.h"
#include "nodes/QJStoredNodeKeys.h"

#include "foundation/QJLog.h"
#include "foundation/QJManualScheduler.h"
#include "page/QJSandwich.h"
#include "nodes/QJImageEditOverlay.h"
#include "nodes/QJNodeImage.h"
#include "support/QJTestPictures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Records the preview writes the image element makes besides the shared ones.
class ImageEditor : public RecordingEditor
{
public:
    // The element counts as present only for ids starting with slice_mez_, and only while `shown`
    // is true; clearing `shown` simulates an element missing from the preview.
    bool hasElement(const QString &id) const override { return shown && id.startsWith(u"slice_mez_"_s); }
    void replaceInnerHTML(const QString &id, const QString &markup) override
    {
        // Records inner replacements as "inner id=markup"; the "outer " entries checked later come
        // from RecordingEditor.
        writes << u"inner %1=%2"_s.arg(id, markup);
    }
    bool shown = true;
};

class ImagePlugin : public TempFolderPlugin
{
public:
    // Fixed wrapper bounds, which the overlay receives as its frame, seen as "frame 640x480".
    QRectF mainWrapperBounds() const override { return QRectF(0, 0, 640, 480); }
};

// Every call the element makes on its overlay, in order.
class FakeOverlay : public QJImageEditOverlay
{
public:
    // The list is not owned; it must outlive every overlay the factory makes.
    explicit FakeOverlay(QStringList *calls) : m_calls(calls) {}
    void bind(const std::shared_ptr<QJNodeImage> &) override { *m_calls << u"bind"_s; }
    void setFrame(const QRectF &frame) override
    {
        *m_calls << u"frame %1x%2"_s.arg(frame.width()).arg(frame.height());
    }
    void followSuperviewSize() override { *m_calls << u"follow"_s; }
    void attachToMainWrapperView(const std::shared_ptr<QJPagePlugin> &) override { *m_calls << u"attach"_s; }
    void show() override { *m_calls << u"show"_s; }
    void hide() override { *m_calls << u"hide"_s; }
    void remove() override { *m_calls << u"remove"_s; }
    void refresh() override { *m_calls << u"refresh"_s; }

private:
    QStringList *m_calls;
};

// A null format lets Qt pick the encoder from the file extension. The save result is ignored, so a
// failed write shows up only in later checks.
QString writePicture(const QTemporaryDir &dir, const QString &name, QSize size, const char *format = nullptr)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(QColor(200, 40, 40));
    const QString path = dir.filePath(name);
    picture.save(path, format);
    return path;
}

QByteArray pngBytes(QSize size)
{
    return QJTestPngBytes(size, Qt::blue);
}

// A page with a store, a temporary files folder, an editor and one image element.
struct ImagePage
{
    QTemporaryDir pictures;
    QTemporaryDir temp;
    std::shared_ptr<PictureStore> store = std::make_shared<PictureStore>();
    std::shared_ptr<ImagePlugin> plugin = std::make_shared<ImagePlugin>();
    std::shared_ptr<ImageEditor> editor = std::make_shared<ImageEditor>();
    std::shared_ptr<QJTopNode> root = QJNode::make<QJTopNode>();
    std::shared_ptr<QJNodeImage> image;

    // The element joins the root before the plugin is set, matching the order the legacy tests
    // depend on when data moves into the store.
    explicit ImagePage(std::shared_ptr<QJNodeImage> element = QJNode::make<QJNodeImage>()) : image(std::move(element))
    {
        plugin->temp = temp.path();
        plugin->editor = editor;
        editor->pageRoot = root;
        root->setSandwichController(store);
        root->addNode(image);
        root->setPlugin(plugin);
    }
    ~ImagePage() { store->sandwich->cleanup(); }

    // Returns every sandwich log line containing the fragment, so its size counts how often a
    // message was logged.
    QStringList log(const QString &fragment) const
    {
        return store->sandwich->log().split(u'\n').filter(fragment);
    }
    QUrl picture(QSize size = QSize(100, 60), const QString &name = u"photo.png"_s)
    {
        return QUrl::fromLocalFile(writePicture(pictures, name, size));
    }
};

// The class chain names the archived object's classes; the cast yields null when the element
// refuses the archive, as the beta test shows.
std::shared_ptr<QJNodeImage> readImage(const QList<std::pair<QString, QVariant>> &keys)
{
    const QStringList chain = {u"QJNodeImage"_s, u"QJNode"_s, u"NSObject"_s};
    return std::dynamic_pointer_cast<QJNodeImage>(
        QJNode::nodeWithArchivedData(archiveOf(std::make_shared<RawObject>(chain, keys))));
}

// With no picture, heightWithWidth gives 100 whatever width it is given, as the broken-picture
// test also shows.
TEST(QJNodeImage, NewElementHasTheElementDefaultsAndNoPicture)
{
    auto image = QJNode::make<QJNodeImage>();
    EXPECT_EQ(image->imageScale(), 100.0f);
    EXPECT_EQ(image->imageScaleMode(), 0);
    EXPECT_TRUE(image->imageMaxWidthEnable());
    EXPECT_TRUE(image->imageMaxHeightEnable());
    EXPECT_EQ(image->imageMaxWidth(), 800.0f);
    EXPECT_EQ(image->imageMaxHeight(), 800.0f);
    EXPECT_EQ(image->imageShadowBlur(), 0.0f);
    EXPECT_EQ(image->imageFormat(), 0);
    EXPECT_EQ(image->imageQuality(), 70);
    EXPECT_EQ(image->imageBorderColor(), QColor(0, 0, 0));
    EXPECT_EQ(image->imageShadowColor(), QColor(0, 0, 0));
    EXPECT_FALSE(image->isClearable());
    EXPECT_FALSE(image->isEditable());
    EXPECT_TRUE(image->isReplaceable() && image->isLinkable() && image->isCloudable());
    EXPECT_EQ(image->images(), QStringList());
    EXPECT_EQ(image->heightWithWidth(300), 100.0f);
    EXPECT_TRUE(image->uuid().isNull());
}

// The element's own keys are written last, after whatever its base node writes, in exactly this
// order.
TEST(QJNodeImage, ArchiveWritesItsKeysInOrderAndReadsThemBack)
{
    auto image = QJNode::make<QJNodeImage>();
    image->setImageScaleMode(1);
    image->setImageScale(0);
    image->setImageMaxWidthEnable(false);
    image->setImageMaxWidth(320.5f);
    image->setImageRotation(-12.5f);
    image->setImageBorderWidth(4);
    image->setImageBorderColor(QColor(10, 20, 30));
    image->setImageShadowOpacity(50);
    image->setImageShadowOffsetY(-4);
    image->setImageFormat(1);
    image->setImageQuality(80);
    image->setImageAlt(u"Bob's car"_s);
    image->setImageName(u"stored-1.jpg"_s);
    const QByteArray archive = QJNode::archivedDataWithNode(image);

    const QStringList keys = storedNodeKeys(archive);
    const QStringList own = {
        "imageScaleMode", "imageScale", "imageMaxWidthEnable", "imageMaxHeightEnable", "imageMaxWidth",
        "imageMaxHeight", "imageRotation", "imageBorderWidth", "imageBorderColor", "imageShadowColor",
        "imageShadowOpacity", "imageShadowBlur", "imageShadowOffsetX", "imageShadowOffsetY", "enableCloud",
        "imageFormat", "imageQuality", "imageAlt", "imageName"};
    ASSERT_GE(keys.size(), own.size());
    EXPECT_EQ(keys.mid(keys.size() - own.size()), own);

    auto read = std::dynamic_pointer_cast<QJNodeImage>(QJNode::nodeWithArchivedData(archive));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->imageScaleMode(), 1);
    EXPECT_EQ(read->imageScale(), 0.0f); // an archived 0 stays 0
    EXPECT_FALSE(read->imageMaxWidthEnable());
    EXPECT_EQ(read->imageMaxWidth(), 320.5f);
    EXPECT_EQ(read->imageRotation(), -12.5f);
    EXPECT_EQ(read->imageBorderColor(), QColor(10, 20, 30));
    EXPECT_EQ(read->imageShadowOpacity(), 50.0f);
    EXPECT_EQ(read->imageShadowOffsetY(), -4.0f);
    EXPECT_EQ(read->imageQuality(), 80);
    EXPECT_EQ(read->imageAlt(), u"Bob's car"_s);
    EXPECT_EQ(read->imageName(), u"stored-1.jpg"_s);
    EXPECT_TRUE(read->tempData().isNull());
}

// Each row reads an archive holding only the listed keys. A quality of 20 or an absent quality
// reads as 95, while 25 is kept. A shadow alpha of 0.4 becomes opacity 40 and overrides the stored
// 90. A box size without its enable key is ignored, while a size with an explicit enable key is
// kept. Absent colours are invalid rather than the black a new element has.
TEST(QJNodeImage, ArchiveReadQuirks)
{
    struct Case
    {
        const char *name;
        QList<std::pair<QString, QVariant>> keys;
        std::function<void(const QJNodeImage &)> check;
    };
    const QList<Case> cases = {
        {"low quality reads as 95", {{"imageQuality", 20}}, [](auto &i) { EXPECT_EQ(i.imageQuality(), 95); }},
        {"quality 25 is kept", {{"imageQuality", 25}}, [](auto &i) { EXPECT_EQ(i.imageQuality(), 25); }},
        {"absent quality reads as 95", {}, [](auto &i) { EXPECT_EQ(i.imageQuality(), 95); }},
        {"absent scale keeps 100", {}, [](auto &i) { EXPECT_EQ(i.imageScale(), 100.0f); }},
        {"shadow alpha wins over opacity",
         {{"imageShadowOpacity", 90.0}, {"imageShadowAlpha", 0.4}},
         [](auto &i) { EXPECT_FLOAT_EQ(i.imageShadowOpacity(), 40.0f); }},
        {"a box size without its switch is ignored",
         {{"imageMaxWidth", 120.0}, {"imageMaxHeightEnable", false}, {"imageMaxHeight", 90.0}},
         [](auto &i) {
             EXPECT_TRUE(i.imageMaxWidthEnable());
             EXPECT_EQ(i.imageMaxWidth(), 800.0f);
             EXPECT_FALSE(i.imageMaxHeightEnable());
             EXPECT_EQ(i.imageMaxHeight(), 90.0f);
         }},
        {"absent colours read as none", {}, [](auto &i) { EXPECT_FALSE(i.imageBorderColor().isValid()); }},
        {"a stored name wins over a beta address",
         {{"imageURL", QUrl(u"file:///old/pic.tiff"_s)}, {"imageName", u"kept.png"_s}},
         [](auto &i) {
             EXPECT_EQ(i.imageName(), u"kept.png"_s);
             EXPECT_TRUE(i.tempURL().isEmpty());
         }},
        {"legacy picture data waits for a store",
         {{"tiffRepresentation", QByteArray("tiff bytes")}},
         [](auto &i) { EXPECT_EQ(i.tempData(), QByteArray("tiff bytes")); }},
        {"an old picture object gives its picture data",
         {{"image", QVariantList{QVariant(u"rep"_s), QVariant(pngBytes(QSize(3, 2)))}}},
         [](auto &i) { EXPECT_EQ(i.tempData(), pngBytes(QSize(3, 2))); }},
        {"an old picture object without a picture leaves the element empty",
         {{"image", QVariantList{QVariant(QByteArray("no picture"))}}},
         [](auto &i) { EXPECT_TRUE(i.tempData().isNull()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto image = readImage(c.keys);
        ASSERT_TRUE(image);
        c.check(*image);
    }
}

// An archive with only the beta picture address is refused with a null result and a logged
// message.
TEST(QJNodeImage, BetaArchiveIsRefusedWithItsMessage)
{
    QJLogCapture log;
    EXPECT_FALSE(readImage({{"imageURL", QUrl(u"file:///old/pic.tiff"_s)}}));
    EXPECT_TRUE(log.contains(u"this file was saved with a cairns beta and is no longer supported.  please contact "
                             "quilljack for more info"_s));
}

// Once attached to a page, the old picture data is written into the store as stored-1.png and then
// cleared. The move is logged once, and re-archiving no longer writes the old key.
TEST(QJNodeImage, LegacyDataMovesIntoTheStoreAsPngWhenThePageArrives)
{
    auto legacy = readImage({{"tiffRepresentation", pngBytes(QSize(30, 20))}});
    ASSERT_TRUE(legacy);
    ImagePage page(legacy);
    EXPECT_EQ(legacy->imageName(), u"stored-1.png"_s);
    EXPECT_TRUE(legacy->tempData().isNull());
    QImageReader stored(page.store->urlForFilename(legacy->imageName()).toLocalFile());
    EXPECT_EQ(stored.format(), "png");
    EXPECT_EQ(stored.size(), QSize(30, 20));
    EXPECT_EQ(page.log(u"image node : rebase : stored data"_s).size(), 1);
    EXPECT_FALSE(storedNodeKeys(QJNode::archivedDataWithNode(legacy)).contains(u"tiffRepresentation"_s));
}

// Bytes that do not decode, or a page without a temp folder, both log their own message plus the
// general failure line. The old data is kept and no name is set.
TEST(QJNodeImage, LegacyDataThatCannotBeWrittenIsKept)
{
    struct Case
    {
        QByteArray data;
        bool withTemp;
        QString message;
    };
    const QList<Case> cases = {
        {QByteArray("not a picture"), true, u"Could not create a bitmap of the image file"_s},
        {pngBytes(QSize(4, 4)), false, u"Could not create a temporary image path to store image file"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        auto legacy = readImage({{"tiffRepresentation", c.data}});
        ASSERT_TRUE(legacy);
        ImagePage page;
        if (!c.withTemp)
            page.plugin->temp.clear();
        // Attached only after the temp folder was cleared, so the move into the store meets the
        // missing folder.
        page.root->addNode(legacy); // hands it the page
        EXPECT_EQ(page.log(c.message).size(), 1);
        EXPECT_EQ(page.log(u"An image with Cairns 1 data failed to write data to a file.  This will result in an "
                           "empty image"_s)
                      .size(),
                  1);
        EXPECT_EQ(legacy->tempData(), c.data);
        EXPECT_TRUE(legacy->imageName().isNull());
    }
    auto empty = QJNode::make<QJNodeImage>();
    ImagePage page(empty);
    // An element with no old data asked to write it returns an empty path and logs that the data
    // does not exist.
    EXPECT_TRUE(empty->writeStoredDataToTemp().isEmpty());
    EXPECT_EQ(page.log(u"trying to write stored data that doesn't exist. something went horribly wrong"_s).size(), 1);
}

// A detached element keeps the URL as pending and logs it, then stores it as stored-1.png once it
// joins a page. A refusing store leaves no name and logs the refusal.
TEST(QJNodeImage, SetImageWithUrlStoresTheFileOrSaysWhyNot)
{
    QTemporaryDir dir;
    const QUrl file = QUrl::fromLocalFile(writePicture(dir, u"a.png"_s, QSize(10, 10)));
    {
        QJLogCapture log;
        auto detached = QJNode::make<QJNodeImage>();
        detached->setImageWithUrl(file);
        EXPECT_TRUE(detached->imageName().isNull());
        EXPECT_EQ(detached->pendingImageURL(), file);
        EXPECT_TRUE(log.contains(u"Adding an image but don't yet have a file to add it to"_s));
        ImagePage page(detached);
        EXPECT_EQ(detached->imageName(), u"stored-1.png"_s);
        EXPECT_TRUE(detached->pendingImageURL().isEmpty());
    }
    {
        ImagePage page;
        page.store->refuse = true;
        page.image->setImageWithUrl(file);
        EXPECT_TRUE(page.image->imageName().isNull());
        EXPECT_EQ(page.log(u"Attempted to add an image but nothing was returned"_s).size(), 1);
    }
    {
        QJManualSchedulerScope scheduler;
        ImagePage page;
        page.image->setImageWithUrl(file);
        ASSERT_FALSE(page.image->imageName().isNull());
        EXPECT_TRUE(page.image->isClearable());
        EXPECT_EQ(page.image->images(), QStringList{page.image->imageName()});
        // Runs the writes queued by the first picture so the cleared list sees only what the empty
        // URL causes.
        scheduler->advance(1);
        page.editor->writes.clear();
        // An empty URL clears the picture; after the next tick the element's outer markup is
        // rewritten in the preview.
        page.image->setImageWithUrl(QUrl());
        EXPECT_TRUE(page.image->imageName().isNull());
        scheduler->advance(1);
        EXPECT_TRUE(page.editor->writes.contains(u"outer "_s + page.image->outerElementId()));
    }
}

TEST(QJNodeImage, PictureLoadsOnceAndRendersUnderTheSettings)
{
    ImagePage page;
    page.image->setImageWithUrl(page.picture(QSize(1000, 500)));
    const auto picture = page.image->image();
    ASSERT_TRUE(picture);
    // The loaded picture keeps its original 1000 by 500 size, while the render is fitted to the
    // box.
    EXPECT_EQ(picture->size, QSize(1000, 500));
    const QString uuid = page.image->uuid();
    EXPECT_FALSE(uuid.isEmpty());
    EXPECT_TRUE(page.image->isEditable());
    // Scale 100 in the 800 box: the width limit applies.
    EXPECT_EQ(page.image->heightWithWidth(10), 400.0f);
    const auto bitmap = page.image->transformedBitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->image.size(), QSize(800, 400));
    // The render carries the uuid it was made under, which ties a bitmap to the settings that
    // produced it.
    EXPECT_EQ(bitmap->uuid, uuid);
    EXPECT_EQ(page.image->uuid(), uuid); // cached: no reload

    // A settings change renews the address and renders again.
    page.image->setValueForKeyPath(50, u"imageScale"_s);
    EXPECT_NE(page.image->uuid(), uuid);
    EXPECT_EQ(page.image->transformedBitmap()->image.size(), QSize(500, 250));
}

TEST(QJNodeImage, PhotosDecodeOnlyAsLargeAsTheyAreDrawn)
{
    ImagePage page;
    const QString path = writePicture(page.pictures, u"photo.jpg"_s, QSize(1600, 1200), "JPEG");
    page.image->setImageWithUrl(QUrl::fromLocalFile(path));
    const auto boxed = page.image->image();
    ASSERT_TRUE(boxed);
    EXPECT_EQ(boxed->size, QSize(1600, 1200));
    // A 1600 by 1200 JPEG in the 800 box is decoded at 800 by 600, while `size` still reports the
    // file's real size.
    EXPECT_EQ(boxed->pixels.size(), QSize(800, 600));
    EXPECT_EQ(page.image->transformedBitmap()->image.size(), QSize(800, 600));
    const QString uuid = page.image->uuid();

    // With both limits off, the full 1600 by 1200 is decoded and rendered, and the address is
    // renewed.
    page.image->setValueForKeyPath(false, u"imageMaxWidthEnable"_s);
    page.image->setValueForKeyPath(false, u"imageMaxHeightEnable"_s);
    const auto full = page.image->image();
    EXPECT_EQ(full->pixels.size(), QSize(1600, 1200));
    EXPECT_EQ(page.image->transformedBitmap()->image.size(), QSize(1600, 1200));
    EXPECT_NE(page.image->uuid(), uuid);
}

TEST(QJNodeImage, MissingAndBrokenPicturesAreLoggedAndCleared)
{
    ImagePage page;
    page.image->setImageWithUrl(page.picture());
    const QString name = page.image->imageName();
    page.image->flushCaches();
    // Truncates the stored file to zero bytes, so it exists but cannot be decoded.
    QFile::resize(page.store->urlForFilename(name).toLocalFile(), 0);
    EXPECT_FALSE(page.image->image());
    EXPECT_FALSE(page.image->transformedBitmap());
    EXPECT_EQ(page.image->heightWithWidth(1), 100.0f);
    // The two load messages together appear three times across these three calls.
    EXPECT_EQ(page.log(u"QJNodeImage::image: Could not create an image source."_s).size() +
                  page.log(u"QJNodeImage::image: Could not create an image reference."_s).size(),
              3u);
    EXPECT_FALSE(page.log(u"an image name exists but no image appears to exist"_s).isEmpty());

    // Only a missing file counts as broken here; once it is removed, the name is cleared and the
    // clearing is logged with the file name.
    EXPECT_EQ(page.image->clearBrokenImages(), 0); // the file is there, only broken
    QFile::remove(page.store->urlForFilename(name).toLocalFile());
    EXPECT_EQ(page.image->clearBrokenImages(), 1);
    EXPECT_TRUE(page.image->imageName().isNull());
    EXPECT_EQ(page.log(u"Clearing a broken image. Detail: Image Node Filename = "_s + name).size(), 1);
}

TEST(QJNodeImage, EditingAttachesOneOverlayAndEndsWithARefresh)
{
    QStringList calls;
    // Each overlay records into `calls`, and the factory logs "make", so a second overlay would
    // show as a second "make".
    QJImageEditOverlay::setFactory([&calls](const std::shared_ptr<QJNodeImage> &) {
        calls << u"make"_s;
        return std::make_shared<FakeOverlay>(&calls);
    });
    QJManualSchedulerScope scheduler;
    ImagePage page;
    page.image->setImageWithUrl(page.picture());
    page.image->image();
    // Runs the preview writes queued by loading, so later write checks start clean.
    scheduler->advance(1);

    page.image->setEditing(true);
    page.image->setEditing(true); // no second overlay
    // Across both calls there is one "make": the second setEditing reuses the overlay.
    EXPECT_EQ(calls, QStringList({"make", "frame 640x480", "bind", "follow", "attach", "bind", "show"}));
    calls.clear();

    // Settings go to the overlay alone while editing.
    const QString uuid = page.image->uuid();
    // While editing, a setting changes the value but keeps the uuid and only refreshes the
    // overlay.
    page.image->setValueForKeyPath(15, u"imageRotation"_s);
    EXPECT_EQ(page.image->imageRotation(), 15.0f);
    EXPECT_EQ(page.image->uuid(), uuid);
    EXPECT_EQ(calls, QStringList{"refresh"});
    calls.clear();

    // A replacing drop mid-edit keeps the overlay and shows the new picture.
    page.image->setImageWithUrl(page.picture(QSize(20, 20), u"other.png"_s));
    EXPECT_TRUE(page.image->nodeImageEditView());
    EXPECT_EQ(calls, QStringList{"refresh"});
    calls.clear();

    // Undo of the picture mid-edit loads the earlier picture, not the cached one.
    page.image->setValueForKeyPath(u"stored-1.png"_s, u"imageName"_s);
    EXPECT_EQ(page.image->image()->size, QSize(100, 60));
    EXPECT_EQ(calls, QStringList{"refresh"});
    calls.clear();
    scheduler->advance(1);

    page.editor->writes.clear();
    // Ending the edit hides and removes the overlay, renews the uuid and at once clears the
    // element's inner markup.
    page.image->setEditing(false);
    EXPECT_EQ(calls, QStringList({"hide", "remove"}));
    EXPECT_FALSE(page.image->nodeImageEditView());
    EXPECT_NE(page.image->uuid(), uuid);
    EXPECT_EQ(page.editor->writes, QStringList{u"inner %1="_s.arg(page.image->mezElementId())});
    // The outer rewrite has not happened after 0.7 seconds, but has after 0.8.
    scheduler->advance(0.7);
    EXPECT_EQ(page.editor->writes.size(), 1);
    scheduler->advance(0.1);
    EXPECT_TRUE(page.editor->writes.contains(u"outer "_s + page.image->outerElementId()));

    // Outside editing a setting renews the address.
    const QString before = page.image->uuid();
    page.image->setValueForKeyPath(20, u"imageRotation"_s);
    EXPECT_NE(page.image->uuid(), before);

    // An element missing from the preview still loses its overlay.
    page.editor->shown = false;
    page.image->setEditing(true);
    calls.clear();
    page.editor->writes.clear();
    page.image->setEditing(false);
    EXPECT_EQ(calls, QStringList({"hide", "remove"}));
    EXPECT_TRUE(page.editor->writes.filter(u"inner"_s).isEmpty());

    // An edit whose picture went away still ends.
    page.image->setEditing(true);
    calls.clear();
    // Removes the picture file and drops the caches, so ending the edit cannot reload it.
    QFile::remove(page.store->urlForFilename(page.image->imageName()).toLocalFile());
    page.image->flushCaches();
    page.image->setEditing(false);
    EXPECT_FALSE(page.image->editing());
    EXPECT_EQ(calls, QStringList({"hide", "remove"}));
    // Resets the factory so other tests do not get this test's overlays.
    QJImageEditOverlay::setFactory(nullptr);
}

TEST(QJNodeImage, EditingWithoutAFactoryAttachesNothing)
{
    // With no factory, editing still switches on, but no overlay is attached.
    ImagePage page;
    page.image->setImageWithUrl(page.picture());
    page.image->setEditing(true);
    EXPECT_TRUE(page.image->editing());
    EXPECT_FALSE(page.image->nodeImageEditView());
}

TEST(QJNodeImage, KeyPathsReachTheSettingsAndRefuseBadValues)
{
    auto image = QJNode::make<QJNodeImage>();
    // Strings are converted to the setting's type: a hex colour, a decimal number and plain text.
    image->setValueForKeyPath(u"#ff0000"_s, u"imageBorderColor"_s);
    image->setValueForKeyPath(u"12.5"_s, u"imageShadowBlur"_s);
    image->setValueForKeyPath(u"Bob's car"_s, u"imageAlt"_s);
    image->setValueForKeyPath(true, u"imageMaxHeightEnable"_s);
    image->setValueForKeyPath(2, u"imageFormat"_s);
    EXPECT_EQ(image->imageBorderColor(), QColor(255, 0, 0));
    EXPECT_EQ(image->imageShadowBlur(), 12.5f);
    EXPECT_EQ(image->imageAlt(), u"Bob's car"_s);
    EXPECT_EQ(image->imageFormat(), 2);
    EXPECT_EQ(image->valueForKeyPath(u"imageFormat"_s).toInt(), 2);
    QJLogCapture log;
    // A list cannot become a format, so the earlier value 2 stays.
    image->setValueForKeyPath(QVariantList{1}, u"imageFormat"_s);
    EXPECT_EQ(image->imageFormat(), 2);
    // The uuid cannot be set through a key path.
    image->setValueForKeyPath(u"x"_s, u"uuid"_s);
    EXPECT_NE(image->uuid(), u"x"_s);
}

TEST(QJNodeImage, TemplateFormWritesOnlyWhatDiffers)
{
    auto image = QJNode::make<QJNodeImage>();
    image->setImageMaxHeightEnable(false);
    // With the height box off, the dictionary holds the type and the width box settings, but no
    // height keys.
    EXPECT_EQ(image->plistEncodedDictionary(),
              QVariantMap({{"type", u"%image%"_s},
                           {"default###imageMaxWidthEnable", true},
                           {"default###imageMaxWidth", 800.0f}}));
    image->setImageBorderWidth(2);
    image->setImageBorderColor(QColor(0, 128, 255));
    image->setImageFormat(1);
    image->setImageQuality(80);
    image->setImageAlt(u""_s);
    const QVariantMap form = image->plistEncodedDictionary();
    // Colours are written as lowercase hex, an empty alt is left out, and an untouched shadow
    // colour is absent.
    EXPECT_EQ(form.value("default###imageBorderColor"), u"#0080ff"_s);
    EXPECT_EQ(form.value("default###imageQuality"), 80);
    EXPECT_FALSE(form.contains("default###imageAlt"));
    EXPECT_FALSE(form.contains("default###imageShadowColor"));
}

TEST(QJNodeImage, OutputFileNamesStayInsideTheFolder)
{
    struct Case
    {
        QString imageName;
        int format;
        QString imageFilename;
        QString expected;
    };
    // 300 two-byte characters make 600 UTF-8 bytes; trimmed to 125 characters plus ".png", the
    // name is 254 bytes, within the 255 limit.
    const QString longName = QString(300, QChar(0x00e9)); // two bytes each
    // Default names take the nid. A .JPEG stored name gives .jpg and GIF gives .png. Formats 1 and
    // 2 replace the extension with .jpg and .png, folder parts are dropped, ".." becomes "_", and
    // percent signs stay as they are.
    const QList<Case> cases = {
        {u"a.JPEG"_s, 0, QString(), u"cairns_image_77.jpg"_s},
        {u"a.gif"_s, 0, QString(), u"cairns_image_77.png"_s},
        {u"a.png"_s, 1, u"holiday.tiff"_s, u"holiday.jpg"_s},
        {u"a.jpg"_s, 2, u"../../etc/passwd"_s, u"passwd.png"_s},
        {u"a.jpg"_s, 0, u".."_s, u"_.jpg"_s},
        {u"a.png"_s, 0, u"%0%_12.png"_s, u"%0%_12.png"_s},
        {u"a.png"_s, 0, longName, QString(125, QChar(0x00e9)) + u".png"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        auto image = QJNode::make<QJNodeImage>();
        image->setNid(u"77"_s);
        image->setImageName(c.imageName);
        image->setImageFormat(c.format);
        image->setImageFilename(c.imageFilename);
        EXPECT_EQ(image->outputFilename(), c.expected);
        EXPECT_LE(image->outputFilename().toUtf8().size(), 255);
    }
}

} // namespace
