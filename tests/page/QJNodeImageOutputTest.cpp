/*
 * Tests the publishing path of the image element. Each test builds a page whose top node holds one
 * element, a picture store and a plugin in publish mode that writes into a temporary folder. The
 * test stores a picture, adjusts settings and calls innerHTML, which both returns the img markup
 * and writes the output file. Checks compare the markup's size and name with the written file's
 * real format and size, whether the stored bytes went out unchanged, and what else is in the
 * folder. Further tests cover escaping, folder joining, stale files, failed renders, links,
 * preview addresses and cloud mode.
 */
#include "nodes/QJNodeTestSupport.h"
#include "QJPictureStore.h"

#include "foundation/QJLog.h"
#include "host/RWLink.h"
#include "page/QJSandwich.h"
#include "nodes/QJNodeImage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// One publishing page per test. Members are destroyed in reverse order, so the temporary folder
// goes last, after the destructor has cleaned up the sandwich.
struct PublishPage
{
    // Output folder the plugin writes published files into; it is deleted with the fixture, so
    // cases never see each other's files.
    QTemporaryDir temp;
    std::shared_ptr<PictureStore> store = std::make_shared<PictureStore>();
    std::shared_ptr<TempFolderPlugin> plugin = std::make_shared<TempFolderPlugin>();
    std::shared_ptr<QJTopNode> root = QJNode::make<QJTopNode>();
    std::shared_ptr<QJNodeImage> image = QJNode::make<QJNodeImage>();

    PublishPage()
    {
        plugin->temp = temp.path();
        // Publish mode makes innerHTML write files. The cloud test shows that in preview mode
        // innerHTML returns the same markup as innerPreview.
        plugin->params = QVariantMap{{"mode", u"publish"_s}};
        root->setSandwichController(store);
        root->addNode(image);
        root->setPlugin(plugin);
        // The id ends up in the default output name and in the default alt text checked below,
        // both ending in 42.
        image->setNid(u"42"_s);
    }
    // Runs before any member is destroyed, while the store and its sandwich still exist.
    ~PublishPage() { store->sandwich->cleanup(); }

    // Writes a picture into the store under `name` and gives it to the element.
    void store_(const QString &name, QSize size, const char *format)
    {
        // The GIF case ignores `size` and always writes the fixed two by two picture, which is why
        // its table row says {2, 2}.
        if (qstrcmp(format, "GIF") == 0) {
            // Qt reads GIF but cannot write it: a 2 by 2 picture by hand.
            static const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0, 0x1e, 0xa0,
                                                0x5a, 0xff, 0xff, 0xff, ',', 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 3,
                                                0x04, 0x00, 0x05, 0, ';'};
            QFile file(store->folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(reinterpret_cast<const char *>(gif), sizeof gif);
            file.close();
            image->setImageName(name);
            // Drops whatever the element cached, so the next render reads the file just written
            // rather than an earlier one.
            image->flushCaches();
            return;
        }
        // The format may differ from the name's extension; the TIFF case relies on this to put
        // TIFF bytes under a .png name.
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor(30, 160, 90));
        // ASSERT_TRUE in a void helper only returns from the helper, so a failed save still lets
        // the calling test go on.
        ASSERT_TRUE(picture.save(store->folder.filePath(name), format));
        image->setImageName(name);
        image->flushCaches();
    }
    QByteArray bytes(const QString &path) const
    {
        QFile file(path);
        // An unreadable path gives an empty array, so two missing files would compare as equal
        // bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString output(const QString &name) const { return QDir(temp.path()).filePath(name); }
};

// Each row stores a picture, applies settings, publishes and then checks the markup, the written
// file and the folder's contents.
TEST(QJNodeImageOutput, PublishedFilesMatchTheirMarkup)
{
    // `copied` says whether the published bytes must equal the stored file's bytes. `format` is
    // the format detected from content, and `published` is the expected size in both the markup
    // and the file.
    struct Case
    {
        const char *name;
        QString stored;
        const char *storedFormat;
        QSize size;
        std::function<void(QJNodeImage &)> settings;
        QString file;
        bool copied;
        QByteArray format;
        QSize published;
    };
    // Leaves every setting at the element's default.
    const auto none = [](QJNodeImage &) {};
    const QList<Case> cases = {
        {"untouched PNG", u"a.png"_s, "PNG", {100, 60}, none, u"cairns_image_42.png"_s, true, "png", {100, 60}},
        {"untouched JPEG", u"a.jpg"_s, "JPEG", {100, 60}, none, u"cairns_image_42.jpg"_s, true, "jpeg", {100, 60}},
        {"box width reached", u"a.png"_s, "PNG", {800, 60}, none, u"cairns_image_42.png"_s, false, "png", {800, 60}},
        {"GIF becomes PNG", u"a.gif"_s, "GIF", {2, 2}, none, u"cairns_image_42.png"_s, false, "png", {2, 2}},
        {"TIFF bytes under a PNG name", u"a.png"_s, "TIFF", {40, 30}, none, u"cairns_image_42.png"_s, false, "png",
         {40, 30}},
        {"fill box equal to the picture", u"a.png"_s, "PNG", {50, 40},
         [](QJNodeImage &i) {
             // Scale mode 1 with a box exactly the picture's 50 by 40 leaves it unchanged, so the
             // stored bytes are copied. In contrast, the 800 wide row reaches the default box
             // width and is re-encoded even though its size stays 800 by 60.
             i.setImageScaleMode(1);
             i.setImageMaxWidth(50);
             i.setImageMaxHeight(40);
         },
         u"cairns_image_42.png"_s, true, "png", {50, 40}},
        {"named, as PNG", u"a.jpg"_s, "JPEG", {100, 60},
         [](QJNodeImage &i) {
             // The folder part of the chosen name is dropped, and format 2 replaces its .jpeg
             // extension with .png, giving Summer.png.
             i.setImageFilename(u"photos/Summer.jpeg"_s);
             i.setImageFormat(2);
         },
         u"Summer.png"_s, false, "png", {100, 60}},
        {"half scale as JPEG", u"a.png"_s, "PNG", {100, 60},
         [](QJNodeImage &i) {
             // Half of 100 by 60 is 50 by 30; format 1 turns the output into JPEG even though the
             // stored file is PNG.
             i.setImageScale(50);
             i.setImageFormat(1);
         },
         u"cairns_image_42.jpg"_s, false, "jpeg", {50, 30}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh page per row, so the folder check below sees only this row's output.
        PublishPage page;
        page.store_(c.stored, c.size, c.storedFormat);
        c.settings(*page.image);
        // A single call both builds the markup and writes the file that the checks below read.
        const QString html = page.image->innerHTML();
        EXPECT_EQ(html, u"<img class='imageStyle' src='files/%1' width='%2' height='%3' alt='Cairns Image 42' />"_s
                            .arg(c.file)
                            .arg(c.published.width())
                            .arg(c.published.height()));
        const QString written = page.output(c.file);
        QImageReader reader(written);
        // Reads the format from the bytes, not the extension; without this a TIFF written under a
        // .png name would pass as PNG.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), c.format);
        EXPECT_EQ(reader.size(), c.published);
        EXPECT_EQ(page.bytes(written) == page.bytes(page.store->folder.filePath(c.stored)), c.copied);
        // The folder must hold exactly the one published file, with no leftovers or extra copies.
        EXPECT_EQ(QDir(page.temp.path()).entryList(QDir::Files), QStringList{c.file});
    }
}

// Quality 0 reads back as 100. In the src, % becomes %25, # becomes %23 and ? becomes %3F, while
// the file on disk keeps the raw characters with only the extension changed to .jpg. In the alt
// text, the apostrophe and angle brackets become HTML entities.
TEST(QJNodeImageOutput, QualityZeroBecomesHundredAndNamesAreEscaped)
{
    PublishPage page;
    page.store_(u"a.png"_s, {20, 10}, "PNG");
    page.image->setImageFormat(1);
    page.image->setImageQuality(0);
    page.image->setImageFilename(u"%0%_12#?.png"_s);
    page.image->setImageAlt(u"Bob's <b>car</b>"_s);
    const QString html = page.image->innerHTML();
    EXPECT_EQ(page.image->imageQuality(), 100);
    EXPECT_TRUE(html.contains(u"src='files/%250%25_12%23%3F.jpg'"_s)) << html.toStdString();
    EXPECT_TRUE(html.contains(u"alt='Bob&#39;s &lt;b&gt;car&lt;/b&gt;'"_s)) << html.toStdString();
    EXPECT_TRUE(QFile::exists(page.output(u"%0%_12#?.jpg"_s)));
}

// The page's files folder, given with or without a trailing "/", is joined to
// the picture's name as a path component.
TEST(QJNodeImageOutput, TheFilesFolderIsJoinedAsAPathComponent)
{
    // "files", "files/" and "files//" all yield the single separator in files/cairns_image_42.png,
    // both in the local path and in the src.
    for (const QString &folder : {u"files"_s, u"files/"_s, u"files//"_s}) {
        SCOPED_TRACE(folder.toStdString());
        PublishPage page;
        page.plugin->files = folder;
        page.store_(u"a.png"_s, {20, 10}, "PNG");
        EXPECT_EQ(page.image->imageLocalPath(), u"files/cairns_image_42.png"_s);
        const QString html = page.image->innerHTML();
        EXPECT_TRUE(html.contains(u"src='files/cairns_image_42.png'"_s)) << html.toStdString();
    }
}

// A file left from an earlier export with different bytes is overwritten with the stored picture.
// A second publish finds the bytes already equal and leaves the modification time alone.
TEST(QJNodeImageOutput, AnEarlierExportsFileIsReplacedAndEqualBytesKept)
{
    PublishPage page;
    page.store_(u"a.png"_s, {20, 10}, "PNG");
    const QString out = page.output(u"cairns_image_42.png"_s);
    {
        QFile stale(out);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("an older picture");
    }
    page.image->innerHTML();
    EXPECT_EQ(page.bytes(out), page.bytes(page.store->folder.filePath(u"a.png"_s)));
    const auto stamp = QFileInfo(out).lastModified();
    page.image->innerHTML();
    EXPECT_EQ(QFileInfo(out).lastModified(), stamp);
}

// With no picture, innerHTML is empty, yet the prefixed content still emits the centred wrapper
// div.
TEST(QJNodeImageOutput, NothingToShowPublishesTheEmptyWrapper)
{
    PublishPage page;
    EXPECT_EQ(page.image->innerHTML(), QString());
    const QString html = page.image->contentHTMLWithPrefix(QString(), page.plugin);
    EXPECT_TRUE(html.contains(u"<div class='centered_image' >"_s));
    EXPECT_FALSE(html.contains(u"<img"_s));

    // A render that cannot be written leaves no img pointing at a missing file.
    page.store_(u"a.png"_s, {20, 10}, "PNG");
    // A rotation forces a real render instead of a byte copy, so the write step is exercised.
    page.image->setImageRotation(10);
    // Points output at a folder that does not exist, so writing the render fails.
    page.plugin->temp = page.temp.filePath(u"gone"_s);
    // Created before the failing publish so the element's report is captured.
    QJLogCapture capture;
    EXPECT_EQ(page.image->innerHTML(), QString());
    // The render's own message goes to the sandwich log, while the per-element line goes to the
    // captured log.
    EXPECT_TRUE(page.store->sandwich->log().contains(u"No data found to write to image file(imagenode:writebitmaptopng)"_s));
    // Publishing reports what the render logs: the line names the element.
    EXPECT_TRUE(capture.contains(u"image element 42 could not be written"_s)) << capture.lines().join(u'\n').toStdString();

    // So does a box too large to draw.
    page.plugin->temp = page.temp.path();
    page.image->setImageMaxWidthEnable(false);
    page.image->setImageMaxHeightEnable(false);
    // With both box limits off, a scale of 100000 asks for a bitmap too large to draw; flushing
    // the caches makes the next call render again.
    page.image->setImageScale(100000);
    page.image->flushCaches();
    // Clears earlier lines so only the report from this render can satisfy the check.
    capture.clear();
    const QString huge = page.image->contentHTMLWithPrefix(QString(), page.plugin);
    EXPECT_FALSE(huge.contains(u"<img"_s)) << huge.toStdString();
    EXPECT_TRUE(capture.contains(u"image element 42 could not be written"_s)) << capture.lines().join(u'\n').toStdString();
}

// A link made by only setting href leaves a bare img, while one built with initWithHREF wraps the
// img in an anchor.
TEST(QJNodeImageOutput, LinkWrapsTheImageOnlyWithAName)
{
    PublishPage page;
    page.store_(u"a.png"_s, {20, 10}, "PNG");
    RWLink unnamed;
    unnamed.setHref(u"https://example.org/"_s);
    page.image->setLink(unnamed);
    EXPECT_TRUE(page.image->innerHTML().startsWith(u"<img"_s));
    page.image->setLink(RWLink::initWithHREF(u"https://example.org/"_s, false));
    const QString html = page.image->innerHTML();
    EXPECT_TRUE(html.startsWith(u"<a href="_s)) << html.toStdString();
    EXPECT_TRUE(html.endsWith(u"</a>"_s));
}

TEST(QJNodeImageOutput, PreviewShowsThePlaceholderTheStoredFileOrARenderedAddress)
{
    PublishPage page;
    // With no mode parameter, preview is exercised rather than publish.
    page.plugin->params.reset();
    EXPECT_EQ(page.image->innerPreview(),
              u"<img class='imageStyle' src='%1' />"_s.arg(QJNodeImage::dropImageURL().toString()));
    // Drops the cached placeholder markup so the next preview reflects the stored picture.
    page.image->flushInnerCache();
    page.store_(u"a.png"_s, {20, 10}, "PNG");
    EXPECT_EQ(page.image->innerPreview(),
              u"<img class='imageStyle' src='%1' />"_s.arg(page.store->urlForFilename(u"a.png"_s).toString()));

    // The uid contains a space to show it is percent-encoded (as %20) in the rendered preview
    // address, with the element's uuid as the query.
    page.image->setUid(u"u 1"_s);
    // Any rotation makes the preview point at a rendered address rather than the stored file.
    page.image->setValueForKeyPath(45, u"imageRotation"_s);
    const QString first = page.image->innerPreview();
    EXPECT_TRUE(first.startsWith(u"<img class='imageStyle' src='qjcairnspreview:////u%201?"_s + page.image->uuid()
                                 + u"' width="_s))
        << first.toStdString();
    page.image->setValueForKeyPath(30, u"imageRotation"_s);
    // After a new rotation and a flushed cache, the preview markup must differ, because the
    // address carries the renewed uuid.
    page.image->flushInnerCache();
    EXPECT_NE(page.image->innerPreview(), first);
    EXPECT_TRUE(page.image->previewHTML().contains(page.image->innerPreview()));
}

// A clouded element with an address but no extension publishes nothing and previews a drag
// placeholder.
TEST(QJNodeImageOutput, CloudModeNamesOnlySafePicturesAndFetchesNothing)
{
    PublishPage page;
    page.image->setClouded(true);
    page.image->setContentURLString(u"https://cloud.example/items/p-1"_s);
    EXPECT_EQ(page.image->innerHTML(), QString());
    EXPECT_TRUE(page.image->innerPreview().contains(u"Drag from Cairns Cloud"_s));

    // With an extension, published markup builds a script object from the address plus /json and a
    // cache src of files/cloud_cache/<post id>.<extension>. The preview points at the address plus
    // /image.<extension>.
    page.image->setExtension(u"PNG"_s);
    const QString published = page.image->innerHTML();
    EXPECT_TRUE(published.contains(u"new CloudImage('https://cloud.example/items/p-1/json', 'PNG'"_s))
        << published.toStdString();
    EXPECT_TRUE(published.contains(u"src='files/cloud_cache/p-1.PNG' alt='Cairns Image 42'"_s));
    EXPECT_TRUE(page.image->requiresPhp());
    EXPECT_EQ(page.image->innerPreview(),
              u"<img class='imageStyle' src='https://cloud.example/items/p-1/image.PNG' />"_s);
    page.plugin->params = QVariantMap{{"mode", u"preview"_s}};
    EXPECT_EQ(page.image->innerHTML(), page.image->innerPreview());

    // The extension "php" and one holding path parts both give no cloud content and an empty
    // publish. Mode is reset to publish inside the loop because it was set to preview above.
    for (const QString &extension : {u"php"_s, u"png/../x"_s}) {
        page.image->setExtension(extension);
        EXPECT_EQ(page.image->cloudContent(), QString());
        page.plugin->params = QVariantMap{{"mode", u"publish"_s}};
        EXPECT_EQ(page.image->innerHTML(), QString());
    }
    page.image->setExtension(u"jpg"_s);
    // A post id starting with a dot also gives no cloud content.
    page.image->setContentURLString(u"https://cloud.example/items/.hidden"_s);
    EXPECT_EQ(page.image->cloudContent(), QString());
}

// The post id is the address's last non-empty path component, as the cloud
// image element and the runtime take it.
TEST(QJNodeImageOutput, CloudModePostIdTable)
{
    // Trailing slashes, single or doubled, do not change the post id, and the id is used unchanged
    // in the cache src.
    const struct
    {
        const char *address;
        const char *postId;
    } rows[] = {
        {"https://cloud.example/items/p-1", "p-1"},
        {"https://cloud.example/items/p-1/", "p-1"},
        {"https://cloud.example/items/p-1//", "p-1"},
    };
    for (const auto &row : rows) {
        PublishPage page;
        page.image->setClouded(true);
        page.image->setExtension(u"png"_s);
        page.image->setContentURLString(QString::fromUtf8(row.address));
        EXPECT_EQ(page.image->postId(), QString::fromUtf8(row.postId)) << row.address;
        EXPECT_TRUE(page.image->innerHTML().contains(u"src='files/cloud_cache/%1.png'"_s.arg(row.postId)))
            << row.address << page.image->innerHTML().toStdString();
    }
}

} // namespace
