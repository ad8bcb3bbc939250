/*
 * Tests the check that decides whether a page file may name a picture, and its use while building
 * nodes from a page file's item tree. SiteFolder writes real files: a picture inside the site
 * folder and one outside, a non-picture with a .png name, links that stay inside, lead out or
 * point nowhere, and a FIFO. The guard cases compare the answer, which is the resolved absolute
 * path or null, together with the refusal reason. The tree tests build items inside a
 * QJPageFilePictures scope and check which values became file URLs and which became RefusedPicture
 * problems; outside any scope, no picture is taken.
 */
#include "QJInstantiationFixtures.h"

#include "foundation/QJProblem.h"
#include "host/RWLink.h"
#include "nodes/QJNodeImage.h"
#include "nodes/QJPageFilePictures.h"
#include "nodes/QJSitePictureGuard.h"
#include "nodes/QJTopNode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

void writePicture(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    // A real 4×3 PNG that the framework can decode.
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // An ASSERT in a void helper returns from the helper only, not from the test.
    ASSERT_TRUE(picture.save(path, "PNG"));
}

void writeText(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Text under a .png name, so the extension alone does not get a file accepted.
    file.write("no picture");
}

// A site folder with pictures inside and out, reached in every way a page file
// might try.
struct SiteFolder {
    SiteFolder()
    {
        writePicture(site + u"/pictures/stones.png"_s);
        writePicture(root + u"/outside/secret.png"_s);
        writeText(site + u"/notes.png"_s);
        // escape leads out of the site, alias points back into it, and dangling points at a file
        // that does not exist.
        QFile::link(root + u"/outside"_s, site + u"/escape"_s);
        QFile::link(site + u"/pictures"_s, site + u"/alias"_s);
        QFile::link(site + u"/nowhere.png"_s, site + u"/dangling.png"_s);
        ::mkfifo(QFile::encodeName(site + u"/fifo.png"_s).constData(), 0644);
    }
    QTemporaryDir folder;
    // Resolved with canonicalFilePath so expected paths match the guard's resolved ones even when
    // the temporary folder sits under a link.
    QString root = QFileInfo(folder.path()).canonicalFilePath();
    QString site = root + u"/site"_s;
};

TEST(QJSitePictureGuard, TakesOnlyPicturesInsideTheSiteFolder)
{
    const SiteFolder files;
    const QString stones = files.site + u"/pictures/stones.png"_s;
    const struct {
        const char *name;
        QString text;
        // On success the reason stays a null string.
        QString answer; // null when refused
        QString reason;
    } cases[] = {
        {"relative", u"pictures/stones.png"_s, stones, {}},
        {"with ./ and a doubled slash", u"./pictures//stones.png"_s, stones, {}},
        {"a link that stays inside", u"alias/stones.png"_s, stones, {}},
        {"leading up and back", u"pictures/../pictures/stones.png"_s, {}, u"it leads out of the site folder"_s},
        {"leading up", u"../outside/secret.png"_s, {}, u"it leads out of the site folder"_s},
        {"absolute", stones, {}, u"it is no path relative to the site folder"_s},
        {"file address", QUrl::fromLocalFile(stones).toString(), {}, u"it is no path relative to the site folder"_s},
        {"web address", u"https://example.org/a.png"_s, {}, u"it is no path relative to the site folder"_s},
        {"a link leading out", u"escape/secret.png"_s, {}, u"it leads out of the site folder through a link"_s},
        {"missing", u"pictures/none.png"_s, {}, u"there is no such file in the site folder"_s},
        {"a link to nothing", u"dangling.png"_s, {}, u"there is no such file in the site folder"_s},
        {"a folder", u"pictures"_s, {}, u"it is no regular file"_s},
        {"a FIFO", u"fifo.png"_s, {}, u"it is no regular file"_s},
        {"not a picture", u"notes.png"_s, {}, u"it is no picture the framework can read"_s},
        {"empty", QString(), {}, u"the path is empty"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString reason;
        EXPECT_EQ(QJSitePictureGuard::pathInside(files.site, c.text, &reason), c.answer);
        EXPECT_EQ(reason, c.reason);
    }
    QString reason;
    // A null site folder is refused with a reason of its own.
    EXPECT_TRUE(QJSitePictureGuard::pathInside(QString(), u"pictures/stones.png"_s, &reason).isNull());
    EXPECT_EQ(reason, u"no site folder is known to find it in"_s);
}

// A page file's items name their pictures in the site folder: the image
// element's, a background and a block's image property; what the folder
// refuses is a problem naming the block or element, the key and the path. The
// element's other settings and its link are taken as written.
TEST(QJPageFilePictures, APageFileNamesItsPicturesInTheSiteFolder)
{
    const SiteFolder files;
    QJInstantiationFixtures fixtures;
    const QString stones = files.site + u"/pictures/stones.png"_s;
    // Four items: a valid image with every setting, an image leading out, a gallery with valid
    // cover and background, and a gallery with a non-picture cover and a number as background.
    const QVariantList tree{
        QVariantMap{{u"type"_s, u"%image%"_s},
                    {u"default###imageURL"_s, u"pictures/stones.png"_s},
                    {u"default###imageAlt"_s, u"Bob's stones"_s},
                    {u"default###imageRotation"_s, 10},
                    {u"default###imageFormat"_s, 1},
                    {u"default###imageQuality"_s, 80},
                    {u"default###imageFilename"_s, u"named"_s},
                    {u"default###link"_s, u"https://example.org/stones"_s}},
        QVariantMap{{u"type"_s, u"%image%"_s}, {u"default###imageURL"_s, u"../outside/secret.png"_s}},
        QVariantMap{{u"type"_s, u"org.example.cairns.gallery"_s},
                    {u"cover"_s, u"pictures/stones.png"_s},
                    {u"default###backgroundMode"_s, 2},
                    {u"default###backgroundImage"_s, u"pictures/stones.png"_s}},
        QVariantMap{{u"type"_s, u"org.example.cairns.gallery"_s},
                    {u"cover"_s, u"notes.png"_s},
                    {u"default###backgroundImage"_s, 12}},
    };
    // Made before building, so the problems raised while the tree is built are caught.
    const QJProblemCapture capture;
    const auto root = QJNode::make<QJTopNode>();
    {
        // The scope ends before the checks, so only the build runs with a site folder known.
        const QJPageFilePictures::Scope scope(files.site);
        root->addTemplateCairns(tree, nullptr);
    }
    const auto children = root->_children();
    ASSERT_EQ(children.size(), 4);

    const auto image = std::dynamic_pointer_cast<QJNodeImage>(children.at(0));
    // An accepted path becomes the file URL of the resolved absolute path.
    EXPECT_EQ(image->pendingImageURL(), QUrl::fromLocalFile(stones));
    EXPECT_EQ(image->imageAlt(), u"Bob's stones"_s);
    EXPECT_EQ(image->imageRotation(), 10.0f);
    EXPECT_EQ(image->imageFormat(), 1);
    EXPECT_EQ(image->imageQuality(), 80);
    EXPECT_EQ(image->imageFilename(), u"named"_s);
    ASSERT_TRUE(image->link());
    EXPECT_EQ(image->link()->href(), u"https://example.org/stones"_s);
    // A refused image path leaves the pending URL empty.
    EXPECT_TRUE(std::dynamic_pointer_cast<QJNodeImage>(children.at(1))->pendingImageURL().isEmpty());

    EXPECT_EQ(children.at(2)->custom().value(u"cover"_s), QVariant(QUrl::fromLocalFile(stones)));
    EXPECT_EQ(children.at(2)->backgroundImage(), QUrl::fromLocalFile(stones));
    // A refused block property is not stored at all.
    EXPECT_FALSE(children.at(3)->custom().contains(u"cover"_s));
    EXPECT_TRUE(children.at(3)->backgroundImage().isEmpty());

    QStringList refused;
    for (const QJProblem &problem : capture.problems()) {
        // Any RefusedValue fails the test, so bad picture values must be reported only as
        // RefusedPicture.
        EXPECT_NE(problem.kind, QJProblem::Kind::RefusedValue) << problem.text.toStdString();
        if (problem.kind == QJProblem::Kind::RefusedPicture)
            refused << QStringList{problem.blockTitle, problem.element, problem.key, problem.file, problem.value}.join(u'|');
    }
    // One line per refusal, in tree order: the image element has no block title, the gallery has
    // no element, and a non-text value gives no file.
    EXPECT_EQ(refused, (QStringList{
                           u"|image|default###imageURL|../outside/secret.png|it leads out of the site folder"_s,
                           u"Gallery||cover|notes.png|it is no picture the framework can read"_s,
                           u"Gallery||default###backgroundImage||give the picture's path relative to the site folder "
                           "as text"_s,
                       }));
}

// Outside a page file's build, an item without a block type keeps to the
// bundle rule: it names no picture at all.
TEST(QJPageFilePictures, WithoutASiteFolderNoPictureIsTaken)
{
    const SiteFolder files;
    const auto root = QJNode::make<QJTopNode>();
    root->addTemplateCairns(QVariantList{QVariantMap{{u"type"_s, u"%image%"_s},
                                                     {u"default###imageURL"_s, u"pictures/stones.png"_s}}},
                            nullptr);
    // With no scope open, no site folder is known.
    EXPECT_FALSE(QJPageFilePictures::siteFolder());
    EXPECT_TRUE(std::dynamic_pointer_cast<QJNodeImage>(root->_children().at(0))->pendingImageURL().isEmpty());
}

} // namespace
