#include "app/QJBrowser.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// examples/every-block: one page built from every sample block that can stand
// on a page, published as a newcomer would publish it, then read by tidy, by
// a link check and by Chromium. The colours are those the page file and the
// sample blocks give.
namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 1300;
// The body's width in the window: the browser's 8 px margin on each side.
constexpr int kBody = kWidth - 16;

const QRgb kHeadlineRule = qRgb(0xB2, 0x22, 0x22);
const QRgb kPanel = qRgb(0xFF, 0xD2, 0x4D);
const QRgb kLeftColumn = qRgb(0xCC, 0x33, 0x33);
const QRgb kRightColumn = qRgb(0x33, 0xAA, 0x33);
const QRgb kGreeterPaint = qRgb(0x00, 0xCC, 0xCC);
const QRgb kGreeterAsset = qRgb(0xCC, 0x00, 0xCC);
const QRgb kGalleryFigure = qRgb(0x2E, 0x8B, 0x57);
const QRgb kContactFrame = qRgb(0x88, 0x44, 0xAA);
const QRgb kLegacyBox = qRgb(0x55, 0x99, 0xDD);
const QRgb kSavedNoteRule = qRgb(0x5A, 0x46, 0x32);
const QRgb kStarterHeadline = qRgb(0xF0, 0xF0, 0xE8);
// The grounds of the three pictures (scripts/draw-pictures.py): the Gallery's
// cover from the site folder, the Saved Note's background and the Starter's
// picture from their bundles.
const QRgb kGalleryCover = qRgb(0x99, 0x66, 0x33);
const QRgb kNotePicture = qRgb(0xFF, 0xFA, 0xEB);
const QRgb kStarterPicture = qRgb(0xE1, 0xF0, 0xE1);
const QRgb kStarterRule = qRgb(0x33, 0x66, 0x99);

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

std::unique_ptr<QTemporaryDir> publishEveryBlock(CommandResult &run, const QStringList &options = {})
{
    return QJSampleSite::publish(QJSampleSite::examplesFolder(QStringLiteral("every-block")), options, run);
}

// Every block publishes, its pictures with it: no problem is reported.
void expectClean(const CommandResult &run)
{
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QString());
}

// The page needs PHP (the Contact Form), so it is index.php.
QString pagePath(const QTemporaryDir &out)
{
    return out.filePath(QStringLiteral("index.php"));
}

// The widest run of the colour: a rule, not the text above it in the same colour.
QRect widestRun(const QImage &image, QRgb colour)
{
    QRect widest;
    for (int y = 0; y < image.height(); ++y) {
        for (const QRect &run : QJBrowser::runs(image, y, colour)) {
            if (run.width() > widest.width())
                widest = run;
        }
    }
    return widest;
}

class QJEveryBlockPage : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_out = publishEveryBlock(s_run).release(); }
    static void TearDownTestSuite()
    {
        delete s_out;
        s_out = nullptr;
    }

    static inline QTemporaryDir *s_out = nullptr;
    static inline CommandResult s_run;
};

TEST_F(QJEveryBlockPage, PublishesWithoutProblems)
{
    expectClean(s_run);
}

TEST_F(QJEveryBlockPage, MarkupHoldsEveryBlockWithNoTemplateLanguageLeft)
{
    const QString html = readText(pagePath(*s_out));
    ASSERT_FALSE(html.isEmpty());
    for (const char *wrapper : {"org_example_cairns_headline_cairn", "org_example_cairns_panel_cairn",
                                "org_example_cairns_columns_cairn", "org_example_cairns_greeter_cairn",
                                "org_example_cairns_gallery_cairn", "org_example_cairns_contact_cairn",
                                "org_example_cairns_legacy-box_cairn"})
        EXPECT_TRUE(html.contains(QLatin1String(wrapper))) << wrapper;
    // The saved block and the template's tree.
    EXPECT_TRUE(html.contains(QLatin1String("Remember the stones")));
    EXPECT_TRUE(html.contains(QLatin1String("Our stones")));

    for (const char *leftover : {"%[", "%id", "%slice%", "%image%", "%text%", "%cairn%", "href=\"<a"})
        EXPECT_FALSE(html.contains(QLatin1String(leftover))) << leftover;
    // The headline links its title to the page file's address.
    EXPECT_TRUE(html.contains(QLatin1String("<a href=\"https://example.org/stones\">Every sample block</a>")));
    // The page file asks the Contact Form for a copy box; the Starter's form
    // keeps the default, none.
    EXPECT_EQ(html.count(QLatin1String("name=\"copy\"")), 1);

    // The form mails with the subject line, not the address.
    QString php;
    for (const QString &name : QDir(s_out->filePath(QStringLiteral("files"))).entryList({QStringLiteral("*.php")}))
        php += readText(s_out->filePath(QStringLiteral("files/") + name));
    EXPECT_TRUE(php.contains(QLatin1String("mail($recipient, 'A message from the site', $_POST['message'])")))
        << php.toStdString();
}

TEST_F(QJEveryBlockPage, TidyFindsNothingWithEveryOutputSetting)
{
    for (const QStringList &options : QJSampleSite::htmlOutputSettings()) {
        SCOPED_TRACE(options.join(QLatin1Char(' ')).toStdString());
        CommandResult run;
        const auto out = publishEveryBlock(run, options);
        expectClean(run);
        QJSampleSite::expectTidyClean(pagePath(*out));
    }
}

TEST_F(QJEveryBlockPage, EveryLocalReferenceResolves)
{
    int references = 0;
    for (const QString &file : QJSampleSite::pageAndStyleSheets(pagePath(*s_out))) {
        EXPECT_EQ(QJSampleSite::unresolvedReferences(file), QStringList()) << file.toStdString();
        QFile read(file);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        references += int(QJSampleSite::references(QString::fromUtf8(read.readAll())).size());
    }
    // The framework's two style sheets, the page's, the Gallery's, the
    // Greeter's picture, jQuery and the page script at least.
    EXPECT_GE(references, 7);
}

TEST_F(QJEveryBlockPage, BrowserShowsEveryBlock)
{
    // A web server sends the page as HTML once PHP has run; the blocks' PHP
    // prints nothing, so the browser reads the same markup from an .html copy
    // beside it.
    const QString view = s_out->filePath(QStringLiteral("view.html"));
    QFile::remove(view);
    ASSERT_TRUE(QFile::copy(pagePath(*s_out), view));
    const QImage image = QJBrowser::screenshot(view, QSize(kWidth, kHeight));
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    using QJBrowser::describe;
    using QJBrowser::region;

    // Headline: a rule in the title's colour, 40 percent of the block wide.
    const QRect rule = widestRun(image, kHeadlineRule);
    EXPECT_NEAR(rule.width(), kBody * 0.4, 3) << describe(rule);

    const QRect panel = region(image, kPanel);
    EXPECT_NEAR(panel.width(), kBody, 2) << describe(panel);
    EXPECT_GT(panel.top(), rule.bottom());

    // Columns: the two halves side by side, each half the body less the gap.
    const QRect left = region(image, kLeftColumn);
    const QRect right = region(image, kRightColumn);
    EXPECT_GT(left.top(), panel.bottom()) << describe(left);
    EXPECT_EQ(left.top(), right.top()) << describe(left) << describe(right);
    EXPECT_GT(right.left(), left.right()) << describe(left) << describe(right);
    for (const QRect &column : {left, right})
        EXPECT_NEAR(column.width(), (kBody - 16) / 2.0, 3) << describe(column);

    // Greeter: its script painted its text, and its picture came through.
    const QRect painted = region(image, kGreeterPaint);
    EXPECT_GT(painted.top(), left.bottom()) << describe(painted);
    EXPECT_EQ(region(image, kGreeterAsset).size(), QSize(48, 48));

    // Gallery: its style sheet reached the page and framed three figures in
    // a row, one for each of the pictures it is set to.
    const QRect gallery = region(image, kGalleryFigure);
    ASSERT_FALSE(gallery.isNull()) << "the gallery's style sheet did not apply";
    EXPECT_GT(gallery.top(), painted.bottom()) << describe(gallery);
    const QList<QRect> figures = QJBrowser::runs(image, gallery.center().y(), kGalleryFigure);
    EXPECT_EQ(figures.size(), 3) << describe(gallery);
    // Before them its cover's thumbnail: half the 180 by 120 picture.
    const QRect cover = region(image, kGalleryCover);
    EXPECT_NEAR(cover.width(), 90, 3) << describe(cover);
    EXPECT_NEAR(cover.height(), 60, 3) << describe(cover);
    EXPECT_LT(cover.right(), gallery.left()) << describe(cover) << describe(gallery);

    // Contact Form: a 400 px form inside its 8 px padding and 6 px frame.
    const QRect form = region(image, kContactFrame);
    EXPECT_GT(form.top(), gallery.bottom()) << describe(form);
    EXPECT_NEAR(form.width(), 400 + 2 * (8 + 6), 2) << describe(form);

    const QRect box = region(image, kLegacyBox);
    EXPECT_GT(box.top(), form.bottom()) << describe(box);
    EXPECT_NEAR(box.width(), kBody, 2) << describe(box);

    // Saved Note: the saved headline with its own colour, inside its 12 px padding.
    const QRect noteRule = widestRun(image, kSavedNoteRule);
    EXPECT_GT(noteRule.top(), box.bottom()) << describe(noteRule);
    EXPECT_NEAR(noteRule.width(), (kBody - 24) * 0.4, 3) << describe(noteRule);
    EXPECT_TRUE(region(image, kNotePicture).contains(noteRule.center())) << "the note's background picture";

    // Starter Template: its headline on its own background, then its columns.
    const QRect starter = region(image, kStarterHeadline);
    EXPECT_GT(starter.top(), noteRule.bottom()) << describe(starter);
    EXPECT_TRUE(starter.contains(widestRun(image, kStarterRule))) << describe(starter);
    const QRect picture = region(image, kStarterPicture);
    EXPECT_EQ(picture.size(), QSize(200, 120)) << describe(picture);
    EXPECT_GT(picture.top(), starter.bottom()) << describe(picture);
}

} // namespace
