/*
 * Tests how a node resolves picture keys to stored files, child elements and transform
 * dictionaries, and how it turns them into cached bitmaps, output names and published files. The
 * PropertyPage fixture builds a root that has a picture store and a plugin whose temporary folder
 * is a fresh directory. Its one block holds an image child and a text child, and its custom
 * properties name stored files, a thumbnail transform, a file that was never saved and a plain
 * text value. The tests then check key resolution, cache invalidation, formats and names,
 * published files and markup, JPEG quality parsing and copy failures. The last two tests cover
 * turning a dropped file into styled text and the preview image address format.
 */
#include "nodes/QJNodeTestSupport.h"
#include "QJPictureStore.h"

#include "foundation/QJProblem.h"
#include "host/RMHTML.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJNodeText.h"
#include "nodes/QJPreviewImageAddress.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace {

// A block with picture properties: "photo" (1000 by 500 PNG), "scan" (TIFF
// bytes under a PNG name), "thumb" (a 200 by 200 JPEG thumbnail of photo), a
// background, and an image element and a text element as its children.
struct PropertyPage
{
    QTemporaryDir temp;
    std::shared_ptr<PictureStore> store = std::make_shared<PictureStore>();
    // The plugin's temp folder is where published and JPEG-encoded pictures are written.
    std::shared_ptr<TempFolderPlugin> plugin = std::make_shared<TempFolderPlugin>();
    std::shared_ptr<QJTopNode> root = QJNode::make<QJTopNode>();
    std::shared_ptr<QJNode> block = QJNode::make();
    std::shared_ptr<QJNodeImage> image = QJNode::make<QJNodeImage>();

    PropertyPage()
    {
        plugin->temp = temp.path();
        root->setSandwichController(store);
        root->addNode(block);
        block->addNode(image);
        block->addNode(QJNode::make<QJNodeText>());
        root->setPlugin(plugin);
        // The block's nid "9" is the suffix of every output name, as in photo_9.png.
        block->setNid(u"9"_s);
        save(u"photo.png"_s, {1000, 500}, "PNG");
        // TIFF bytes under a .png name, so publishing has to re-encode this one rather than copy
        // it.
        save(u"scan.png"_s, {30, 20}, "TIFF");
        save(u"back.jpg"_s, {40, 40}, "JPEG");
        save(u"%0%.png"_s, {16, 16}, "PNG");
        // The image child is named after the stored "%0%.png", so key "%0%", the first child,
        // resolves to that file.
        image->setImageName(u"%0%.png"_s);
        // A transform of "photo": scale mode 1 with 200 by 200 limits and JPG output, which the
        // bitmap test expects to give a 200 by 200 thumbnail.
        const QVariantMap thumb = {{"id", u"thumb"_s},          {"imageID", u"photo"_s},
                                   {"imageScaleMode", 1},       {"imageMaxWidth", 200},
                                   {"imageMaxHeight", 200},     {"imageMaxHeightEnable", true},
                                   {"imageFormat", u"JPG"_s},   {"imageBorderColor", u"#ff0000"_s}};
        // "gone" names a file that was never saved and "title" holds plain text; neither resolves
        // to a picture.
        block->setCustom({{"photo", QUrl(u"photo.png"_s)},
                          {"scan", QUrl(u"scan.png"_s)},
                          {"thumb", thumb},
                          {"gone", QUrl(u"gone.png"_s)},
                          {"title", u"text"_s}});
        block->setCustomItems({thumb});
        // A file URL outside the store; the key table expects the background to resolve to the
        // store's back.jpg.
        block->setBackgroundImage(QUrl(u"file:///elsewhere/back.jpg"_s));
    }
    // Cleans up the sandwich that the store holds.
    ~PropertyPage() { store->sandwich->cleanup(); }

    void save(const QString &name, QSize size, const char *format)
    {
        // A single fill colour is enough, since the tests compare sizes, formats and bytes, not
        // pixels.
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(store->folder.filePath(name), format);
    }
    QByteArray bytes(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST(QJNodeImageCache, KeysResolveToStoredFilesChildrenAndTransforms)
{
    PropertyPage page;
    // The URL the store gives for a saved file name, used for the expected values.
    const auto stored = [&page](const QString &name) { return page.store->urlForFilename(name); };
    struct Case
    {
        QString key;
        QUrl url;
        QUrl input;
        bool dict;
    };
    // A transform such as "thumb" has no URL of its own, but its input is its source's URL and it
    // is the only key with a dictionary. Keys with no stored picture resolve to empty URLs.
    const QList<Case> cases = {
        {u"photo"_s, stored(u"photo.png"_s), stored(u"photo.png"_s), false},
        {u"thumb"_s, QUrl(), stored(u"photo.png"_s), true},
        {u"default###backgroundImage"_s, stored(u"back.jpg"_s), stored(u"back.jpg"_s), false},
        {u"%0%"_s, stored(u"%0%.png"_s), stored(u"%0%.png"_s), false},
        {u"%1%"_s, QUrl(), QUrl(), false}, // a text element
        {u"%2%"_s, QUrl(), QUrl(), false}, // past the children
        {u"gone"_s, QUrl(), QUrl(), false},
        {u"title"_s, QUrl(), QUrl(), false},
        {u"missing"_s, QUrl(), QUrl(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(page.block->imageURLForKey(c.key), c.url);
        EXPECT_EQ(page.block->inputUrlForKey(c.key), c.input);
        EXPECT_EQ(page.block->dictForKey(c.key).has_value(), c.dict);
    }
    // Reads a property from the "thumb" dictionary.
    EXPECT_EQ(page.block->dictProperty(u"imageFormat"_s, u"thumb"_s), u"JPG"_s);
}

TEST(QJNodeImageCache, BitmapsAreCachedAndTransformsFollowTheirSource)
{
    PropertyPage page;
    const auto photo = page.block->bitmapForKey(u"photo"_s);
    ASSERT_TRUE(photo);
    // The bitmap keeps the photo's native 1000 by 500 size.
    EXPECT_EQ(photo->image.size(), QSize(1000, 500)); // the layer's 2000-wide default does not apply
    EXPECT_FALSE(photo->uuid.isEmpty());
    const auto thumb = page.block->bitmapForKey(u"thumb"_s);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->image.size(), QSize(200, 200));
    // A second request for "photo" returns the cached bitmap, recognised by its unchanged uuid.
    EXPECT_EQ(page.block->bitmapForKey(u"photo"_s)->uuid, photo->uuid);
    EXPECT_FALSE(page.block->bitmapForKey(u"missing"_s));
    EXPECT_FALSE(page.block->cachedBitmapForKey(u"missing"_s));

    // Clearing the source also drops the cached transform made from it, and the next request
    // reloads the photo with a new uuid.
    page.block->clearCachedBitmapForKey(u"photo"_s);
    EXPECT_FALSE(page.block->cachedBitmapForKey(u"photo"_s));
    EXPECT_FALSE(page.block->cachedBitmapForKey(u"thumb"_s));
    EXPECT_NE(page.block->bitmapForKey(u"photo"_s)->uuid, photo->uuid);

    page.block->bitmapForKey(u"thumb"_s);
    page.block->flushCaches();
    EXPECT_FALSE(page.block->cachedBitmapForKey(u"thumb"_s));

    // A transform without a source, or of a transform, has no bitmap.
    EXPECT_FALSE(page.block->bitmapForDict({{"id", u"x"_s}}));
    EXPECT_FALSE(page.block->bitmapForDict({{"id", u"x"_s}, {"imageID", u"thumb"_s}}));
}

TEST(QJNodeImageCache, FormatsAndFileNames)
{
    PropertyPage page;
    struct Case
    {
        QVariant format;
        QVariant filename;
        int imageFormat;
        QString name;
    };
    // Only "JPG" selects format 1 and a .jpg name; "png" gives 2, and other text or a non-string
    // gives 0 with a .png name. An absent or empty imageFilename falls back to the key "shot", and
    // "../../up" is expected to become "_._.._up_9.png".
    const QList<Case> cases = {
        {u"JPG"_s, QVariant(), 1, u"shot_9.jpg"_s},
        {u"jpeg"_s, QVariant(), 0, u"shot_9.png"_s}, // only "JPG" names JPEG
        {u"png"_s, u"Cover"_s, 2, u"Cover_9.png"_s},
        {u"ORIGINAL"_s, u""_s, 0, u"shot_9.png"_s},
        {7, u"../../up"_s, 0, u"_._.._up_9.png"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The "shot" entry is replaced in the existing properties on each pass, so rows do not
        // carry over into each other.
        QVariantMap custom = page.block->custom();
        QVariantMap dict = {{"id", u"shot"_s}, {"imageID", u"photo"_s}, {"imageFormat", c.format}};
        if (c.filename.isValid())
            dict.insert(u"imageFilename"_s, c.filename);
        custom.insert(u"shot"_s, dict);
        page.block->setCustom(custom);
        EXPECT_EQ(page.block->imageFormatForKey(u"shot"_s), c.imageFormat);
        EXPECT_EQ(page.block->outputFilenameForKey(u"shot"_s), c.name);
    }
    // The background keeps its source's .jpg extension.
    EXPECT_EQ(page.block->outputFilenameForKey(u"default###backgroundImage"_s), u"backgroundImage_9.jpg"_s);
    EXPECT_EQ(page.block->inputFormatForKey(u"missing"_s), 4);
    // The local path is the given prefix followed by "files/" and the output name; a null prefix
    // adds nothing in front.
    EXPECT_EQ(page.block->imageLocalPathForKey(u"photo"_s, u"../"_s), u"../files/photo_9.png"_s);
    EXPECT_EQ(page.block->imageLocalPathForKey(u"photo"_s, QString()), u"files/photo_9.png"_s);
}

TEST(QJNodeImageCache, PublishedFilesAreWhereTheirSrcPoints)
{
    PropertyPage page;
    struct Case
    {
        QString key;
        QString src;
        QByteArray format;
        QSize size;
        QString copiedFrom;
    };
    // Photo and "%0%" are copied byte for byte from the store, while thumb and scan are encoded
    // anew. "%0%" publishes as "%250%25" in the src.
    const QList<Case> cases = {
        {u"photo"_s, u"files/photo_9.png"_s, "png", {1000, 500}, u"photo.png"_s},
        {u"thumb"_s, u"files/thumb_9.jpg"_s, "jpeg", {200, 200}, QString()},
        {u"scan"_s, u"files/scan_9.png"_s, "png", {30, 20}, QString()}, // TIFF bytes become a PNG
        {u"%0%"_s, u"files/%250%25_9.png"_s, "png", {16, 16}, u"%0%.png"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(page.block->publishedImageSrcForKey(c.key, QString()), c.src);
        // mid(6) drops the "files/" prefix and percent-decoding restores "%0%", which gives the
        // file's name inside the temporary folder.
        const QString written = QDir(page.temp.path()).filePath(QUrl::fromPercentEncoding(c.src.mid(6).toUtf8()));
        QImageReader reader(written);
        // The format is read from the file's content, so a file whose bytes do not match its
        // extension is caught.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), c.format);
        EXPECT_EQ(reader.size(), c.size);
        if (!c.copiedFrom.isNull()) {
            EXPECT_EQ(page.bytes(written), page.bytes(page.store->folder.filePath(c.copiedFrom)));
        }
    }
    // A key with no picture publishes a null src.
    EXPECT_TRUE(page.block->publishedImageSrcForKey(u"missing"_s, QString()).isNull());
}

// A transform's JPEG quality given as text reads as the platform reads an
// integer: its leading digits, cut toward zero.
TEST(QJNodeImageCache, JpegQualityGivenAsTextReadsItsLeadingInteger)
{
    PropertyPage page;
    // Sets the transform's imageQuality, writes the JPEG and returns its bytes. Equal bytes to an
    // integer quality show which quality was used.
    const auto written = [&page](const QVariant &quality) {
        QVariantMap custom = page.block->custom();
        QVariantMap thumb = custom.value(u"thumb"_s).toMap();
        thumb.insert(u"imageQuality"_s, quality);
        custom.insert(u"thumb"_s, thumb);
        page.block->setCustom(custom);
        const QString name = page.block->writeBitmapToJpgForKey(u"thumb"_s);
        EXPECT_FALSE(name.isEmpty());
        return page.bytes(QDir(page.temp.path()).filePath(name));
    };
    const struct
    {
        QVariant quality;
        int reads;
    } cases[] = {
        {u" 90abc"_s, 90}, {u"79.9"_s, 79}, {u"+35%"_s, 35}, {79.9, 79}, {QVariant(), 70},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.quality.toString().toStdString());
        EXPECT_EQ(written(c.quality), written(qint64(c.reads)));
    }
    // If quality were ignored, every output would match the others; this guards the comparisons
    // above.
    EXPECT_NE(written(u" 90abc"_s), written(qint64(0))) << "the qualities must tell apart";
}

// A key's published value names a written file or nothing: a picture that
// could not be written leaves its value empty, as a failed render leaves an
// image element's wrapper empty, and is a problem naming the key; a key with
// no picture at all is no problem.
TEST(QJNodeImageCache, PublishedMarkupNamesOnlyWrittenFiles)
{
    PropertyPage page;
    // Transforms of a key whose file was never saved and of a key that does not exist at all.
    const QVariantMap goneThumb = {
        {"id", u"goneThumb"_s}, {"type", u"imageTransform"_s}, {"imageID", u"gone"_s}, {"imageFormat", u"PNG"_s}};
    const QVariantMap missingThumb = {
        {"id", u"missingThumb"_s}, {"type", u"imageTransform"_s}, {"imageID", u"missing"_s}, {"imageFormat", u"PNG"_s}};
    QVariantMap custom = page.block->custom();
    custom.insert(u"goneThumb"_s, goneThumb);
    custom.insert(u"missingThumb"_s, missingThumb);
    page.block->setCustom(custom);
    page.block->setCustomItems({custom.value(u"thumb"_s), goneThumb, missingThumb});
    const struct
    {
        const char *key;
        const char *markup;
        bool problem;
    } rows[] = {
        {"gone", "<img src='' />", true}, // no file written: its source is not in the store
        {"goneThumb", "<img src='' />", true}, // a failed render
        {"photo", "<img src='files/photo_9.png' />", false}, // a written file
        {"missing", "<img src='' />", false}, // no picture named
        {"missingThumb", "<img src='' />", false}, // a render of a key with no picture
    };
    for (const auto &row : rows) {
        QJProblemCapture problems;
        // "%id=<key>%" is the placeholder that replaceSmartInfoIn rewrites to the key's published
        // src.
        QString markup = u"<img src='%id="_s + QString::fromUtf8(row.key) + u"%' />"_s;
        page.block->replaceSmartInfoIn(markup, true, QString());
        EXPECT_EQ(markup, QString::fromUtf8(row.markup)) << row.key;
        qsizetype unwritten = 0;
        // Only UnwrittenPicture problems are counted, and each must name the row's key.
        for (const QJProblem &problem : problems.problems()) {
            if (problem.kind == QJProblem::Kind::UnwrittenPicture) {
                ++unwritten;
                EXPECT_EQ(problem.key, QString::fromUtf8(row.key));
            }
        }
        EXPECT_EQ(unwritten, row.problem ? 1 : 0) << row.key;
    }
}

TEST(QJNodeImageCache, UntouchedCopyLogsEachFailure)
{
    PropertyPage page;
    const QString photo = page.store->folder.filePath(u"photo.png"_s);
    struct Case
    {
        QString source;
        QString destination;
        QString line;
    };
    // One row per failure: null source, null destination, unreadable source, and a destination in
    // folders that do not exist. Each row returns null and logs its line after the method-name
    // prefix.
    const QList<Case> cases = {
        {QString(), u"/tmp/x.png"_s, u"attempting to write an image file, but the source was nil"_s},
        {photo, QString(), u"attempting to write an image file, but the destination was nil"_s},
        {u"/nowhere/a.png"_s, u"/tmp/x.png"_s, u"Cairns Error: source path was not readable: /nowhere/a.png"_s},
        {photo, page.temp.filePath(u"no/such/folder/a.png"_s), u"could not copy "_s + photo},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_TRUE(page.block->writeUntouchedOriginalSource(c.source, c.destination).isNull());
        EXPECT_TRUE(page.store->sandwich->log().contains(u"QJNode::writeUntouchedOriginalSource: "_s + c.line));
    }
}

// A dropped file becomes styled text with the file as its one attachment, in
// the form the HTML exporter publishes as a picture.
TEST(QJNodeImageCache, AFileWrapperBecomesTextWithItsOneAttachment)
{
    // No file wrapper gives no text.
    EXPECT_FALSE(QJNode::attributedStringWithFileWrapper(std::nullopt));

    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage picture(3, 2, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        picture.save(&buffer, "PNG");
    }
    const auto text = QJNode::attributedStringWithFileWrapper(QJFileWrapper{QStringLiteral("drop.png"), png});
    ASSERT_TRUE(text);
    // The text is the single attachment character, and its attributes hold the file's name and
    // bytes.
    EXPECT_EQ(text->string(), QString(QChar(QJStyledText::attachmentCharacter)));
    EXPECT_EQ(text->attributesAt(0).value(QJStyledText::attachmentAttribute),
              QVariant(QVariantMap{{QStringLiteral("name"), QStringLiteral("drop.png")}, {QStringLiteral("data"), png}}));

    QTemporaryDir folder;
    // The exporter is expected to write the attachment as p_1.png, with the original bytes and the
    // file name as alt text.
    const RMHTMLExportResult exported = RMHTML().exportAttributedString(
        *text, folder.path(), folder.path(), QStringLiteral("p"), QStringLiteral("%content%"),
        QStringLiteral("content"), nullptr);
    ASSERT_TRUE(exported.ok());
    EXPECT_TRUE(exported.html.contains(QLatin1String("alt=\"drop.png\""))) << exported.html.toStdString();
    QFile written(folder.filePath(QStringLiteral("p_1.png")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), png);
}

TEST(QJPreviewImageAddress, MakesParsesAndServesBothForms)
{
    struct Case
    {
        QJPreviewImageAddress address;
        QString text;
    };
    // The address is the scheme, then guid and uid as path segments, an optional key segment and
    // the uuid as the query. Segments are percent-encoded, so "a b/c" becomes "a%20b%2Fc" and
    // "%0%" becomes "%250%25"; a null key leaves its segment out.
    const QList<Case> cases = {
        {{u"G-1"_s, u"U-2"_s, QString(), u"6F96-19FF"_s}, u"qjcairnspreview:///G-1/U-2?6F96-19FF"_s},
        {{u"G"_s, u"a b/c"_s, u"%0%"_s, u"x"_s}, u"qjcairnspreview:///G/a%20b%2Fc/%250%25?x"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(c.address.toString(), c.text);
        const auto parsed = QJPreviewImageAddress::parse(QUrl(c.text));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->guid, c.address.guid);
        EXPECT_EQ(parsed->uid, c.address.uid);
        EXPECT_EQ(parsed->key, c.address.key);
        EXPECT_EQ(parsed->uuid, c.address.uuid);
    }
    // parse rejects another scheme, a missing uid and more than three path segments.
    EXPECT_FALSE(QJPreviewImageAddress::parse(QUrl(u"https:///G/U?x"_s)));
    EXPECT_FALSE(QJPreviewImageAddress::parse(QUrl(u"qjcairnspreview:///G?x"_s)));
    EXPECT_FALSE(QJPreviewImageAddress::parse(QUrl(u"qjcairnspreview:///G/U/K/more?x"_s)));

    PropertyPage page;
    page.image->setUid(u"img 1"_s);
    page.block->setUid(u"block"_s);
    // With no key, the node with the given uid is looked up under the root and its own bitmap is
    // returned; this is the 16 by 16 image element.
    const auto element = QJPreviewImageAddress{QString(), u"img 1"_s, QString(), QString()}.bitmapUnder(page.root);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->image.size(), QSize(16, 16));
    // With a key, the block's bitmap for that key is returned; an unknown uid or key gives none.
    const auto thumb = QJPreviewImageAddress{QString(), u"block"_s, u"thumb"_s, QString()}.bitmapUnder(page.root);
    ASSERT_TRUE(thumb);
    EXPECT_FALSE((QJPreviewImageAddress{QString(), u"nobody"_s, QString(), QString()}.bitmapUnder(page.root)));
    EXPECT_FALSE((QJPreviewImageAddress{QString(), u"block"_s, u"missing"_s, QString()}.bitmapUnder(page.root)));
    // body encodes the bitmap as PNG: the decoded picture keeps the thumbnail's size and pixels.
    const QImage body = QImage::fromData(QJPreviewImageAddress::body(*thumb), "PNG");
    EXPECT_EQ(body.size(), QSize(200, 200));
    EXPECT_EQ(body.pixelColor(100, 100), thumb->image.pixelColor(100, 100));
}

} // namespace
