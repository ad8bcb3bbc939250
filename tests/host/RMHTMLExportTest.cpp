/*
 * Tests export of styled text to HTML. One table checks the markup and escaping each attribute
 * produces. Another test fills a page template and writes attached pictures as PNG files under a
 * name prefix, and a third checks the error when the picture folder cannot be created.
 */
#include "RMHTMLTestSupport.h"
#include "foundation/QJStyledText.h"
#include "host/RMHTML.h"
#include "host/RWLink.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Encodes a 2×2 red image in the named format. If the image cannot be saved, the buffer and so the
// result are empty.
QByteArray imageBytes(const char *format)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

QJStyledText styled(const QString &text, const QString &name, const QVariant &value)
{
    // The attribute covers the whole string.
    return QJStyledText(text, {{name, value}});
}

} // namespace

TEST(RMHTMLExport, eachAttributeHasItsMarkup)
{
    using S = QJStyledText;
    RWLink titled = RWLink::initWithHREF(QStringLiteral("a.html?x=1&y=\"2\""), true);
    titled.setTitle(QStringLiteral("T"));
    const QVariantMap boldFont{{QStringLiteral("NSName"), QStringLiteral("Helvetica-BoldOblique")},
                               {QStringLiteral("NSSize"), 13.5}};
    const QVariantMap hostileFont{{QStringLiteral("NSName"), QStringLiteral("x;}</style>")}};
    // Text is HTML-escaped, a newline starts a new paragraph and U+2028 becomes <br />. A
    // BoldOblique font name gives strong and em, with its size in px. A font name carrying
    // style-breaking characters is dropped entirely. Superscript 1 gives sup and -1 gives sub.
    // Background alpha is not written. Link href and title are escaped, as is a plain-string link.
    // Markup h2 wraps the text but script is dropped, and ignoring formatting passes the text
    // through raw.
    const struct
    {
        QJStyledText text;
        QString html;
    } cases[] = {
        {S(QStringLiteral("a<b & c>")), "<p>a&lt;b &amp; c&gt;</p>"},
        {S(QStringLiteral("one\ntwo\u2028three")), "<p>one</p>\n<p>two<br />three</p>"},
        {styled("b", S::fontAttribute, boldFont),
         "<p><span style=\"font-family: Helvetica-BoldOblique; font-size: 13.5px\"><strong><em>b</em></strong></span></p>"},
        {styled("x", S::fontAttribute, hostileFont), "<p>x</p>"},
        {styled("u", S::underlineAttribute, 1), "<p><u>u</u></p>"},
        {styled("s", S::strikethroughAttribute, 1), "<p><s>s</s></p>"},
        {styled("2", S::superscriptAttribute, 1), "<p><sup>2</sup></p>"},
        {styled("2", S::superscriptAttribute, -1), "<p><sub>2</sub></p>"},
        {S(QStringLiteral("c"), {{S::foregroundColorAttribute, QColor(255, 0, 16)},
                                 {S::backgroundColorAttribute, QColor(0, 0, 0, 10)}}),
         "<p><span style=\"color: #ff0010; background-color: #000000\">c</span></p>"},
        {styled("l", S::linkAttribute, QVariant::fromValue(titled)),
         "<p><a href=\"a.html?x=1&amp;y=&quot;2&quot;\" title=\"T\">l</a></p>"},
        {styled("l", S::linkAttribute, QStringLiteral("\"><script>")),
         "<p><a href=\"&quot;&gt;&lt;script&gt;\">l</a></p>"},
        {styled("h", S::markupAttribute, QStringLiteral("h2")), "<p><h2>h</h2></p>"},
        {styled("h", S::markupAttribute, QStringLiteral("script")), "<p>h</p>"},
        {styled("<b>raw</b>", S::ignoreFormattingAttribute, true), "<p><b>raw</b></p>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(exportBody(c.text), c.html) << c.text.string().toStdString();
}

TEST(RMHTMLExport, fillsTheTemplateAndWritesPicturesUnderThePrefix)
{
    QTemporaryDir temp;
    QJStyledText text(QStringLiteral("see "));
    text.append(QJStyledText::withAttachment(QVariantMap{{"name", "a.png"}, {"data", imageBytes("PNG")}}));
    // The bytes are not a picture, and the expected HTML has no img for this attachment.
    text.append(QJStyledText::withAttachment(QVariantMap{{"name", "junk"}, {"data", QByteArray("not a picture")}}));
    // The TIFF case runs only when this Qt build can write TIFF. The picture is still written as
    // PNG.
    const bool tiff = QImageWriter::supportedImageFormats().contains("tiff");
    if (tiff)
        text.append(QJStyledText::withAttachment(QVariantMap{{"name", "b.tif"}, {"data", imageBytes("TIFF")}}));

    // The path ends in "/files_u1_0/..", which resolves to temp.path() itself. The test checks
    // that the picture lands there and that files_u1_0 is never created.
    const QString images = temp.path() + QStringLiteral("/files_u1_0/..");
    const RMHTMLExportResult plain = RMHTML().exportAttributedString(
        text, temp.path(), images, QStringLiteral("cairns_image_u1_0"), QStringLiteral("<div>%content%</div>"),
        QStringLiteral("content"), nullptr);
    ASSERT_TRUE(plain.ok());
    // The skipped junk attachment takes no number, so b.tif is written as _2 rather than _3.
    QString expected = QStringLiteral("<div><p>see <img src=\"cairns_image_u1_0_1.png\" alt=\"a.png\" />");
    if (tiff)
        expected += QStringLiteral("<img src=\"cairns_image_u1_0_2.png\" alt=\"b.tif\" />");
    EXPECT_EQ(plain.html, expected + QStringLiteral("</p></div>"));
    EXPECT_TRUE(QFile::exists(temp.path() + QStringLiteral("/cairns_image_u1_0_1.png")));
    EXPECT_FALSE(QDir(temp.path() + QStringLiteral("/files_u1_0")).exists());
    if (tiff) {
        EXPECT_FALSE(QImage(temp.path() + QStringLiteral("/cairns_image_u1_0_2.png"), "PNG").isNull());
    }

    // The files folder is joined as a path component, whatever "/" it ends in.
    for (const char *folder : {"index_files", "index_files/", "index_files//"}) {
        SCOPED_TRACE(folder);
        // The filesFolderName parameter is joined into each img src as one path component,
        // followed by the prefix and number.
        const auto published = RMHTML::HTMLExporterWithParameterDictionary({{"filesFolderName", folder}})
                                   ->exportAttributedString(text, temp.path(), temp.path(),
                                                            QStringLiteral("cairns_image_7"), QStringLiteral("%body%"),
                                                            QStringLiteral("body"), nullptr);
        EXPECT_TRUE(published.html.contains(QStringLiteral("src=\"index_files/cairns_image_7_1.png\"")))
            << published.html.toStdString();
    }
}

TEST(RMHTMLExport, anUnwritableFolderIsAnError)
{
    QTemporaryDir temp;
    // A plain file named "file" blocks creating the folder "file/sub".
    QFile blocker(temp.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QJStyledText text =
        QJStyledText::withAttachment(QVariantMap{{"name", "a.png"}, {"data", imageBytes("PNG")}});
    const RMHTMLExportResult result = RMHTML().exportAttributedString(
        text, temp.path(), temp.path() + QStringLiteral("/file/sub"), QStringLiteral("p"), QStringLiteral("%content%"),
        QStringLiteral("content"), nullptr);
    EXPECT_FALSE(result.ok());
    // The export fails as a whole, with this fixed message.
    EXPECT_EQ(result.error, QStringLiteral("StyledText export failed."));
}
