/*
 * Tests that QJImageFileChooser::firstImagePathIn returns the first path in a list that is a
 * readable picture, and that it asks a replaceable question before taking one of 51 megabytes or
 * more. SetUp installs the question as a lambda that records each megabyte figure it is asked with
 * and returns the answer field; tests may change that field part way through. TearDown clears the
 * question so later tests start without one. Picture files are written into a temporary folder as
 * a real PNG and then resized to an exact byte count.
 */
#include "editor/views/QJImageFileChooser.h"

#include "foundation/QJLog.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class QJImageFileChooserTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda reads answer when it is called, not when it is installed, so changing answer
        // affects every later reply.
        QJImageFileChooser::setQuestion([this](qint64 megabytes) {
            asked.append(megabytes);
            return answer;
        });
    }
    void TearDown() override { QJImageFileChooser::setQuestion(nullptr); }

    QString path(const QString &name) const { return folder.filePath(name); }
    // A picture file of that size: a small PNG, then a sparse tail.
    QString picture(const QString &name, qint64 size) const
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(path(name), "PNG"));
        QFile file(path(name));
        // Only the byte size differs between cases, and the tests rely on the resized file still
        // being found as a picture.
        EXPECT_TRUE(file.resize(size));
        return path(name);
    }

    QTemporaryDir folder;
    QList<qint64> asked;
    // By default the reply accepts the import, so large files pass unless a test sets
    // cancelAnswer.
    int answer = QJImageFileChooser::importAnswer;
};

TEST_F(QJImageFileChooserTest, FromFiftyOneMegabytesTheUserIsAsked)
{
    // 51 × 1024 × 1024 = 53,477,376 bytes. One byte less passes without a question; exactly this
    // size is asked about and reported as 51.
    const qint64 boundary = 51LL * 1024 * 1024;
    const QString below = picture("below.png", boundary - 1);
    const QString at = picture("at.png", boundary);

    EXPECT_EQ(QJImageFileChooser::firstImagePathIn({below}), below);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(QJImageFileChooser::firstImagePathIn({at}), at);
    EXPECT_EQ(asked, QList<qint64>{51});

    // Declined, the scan goes on to the next picture.
    answer = QJImageFileChooser::cancelAnswer;
    // Once the large file is declined, the next path is tried and returned. With nothing after it,
    // the result is a null string.
    EXPECT_EQ(QJImageFileChooser::firstImagePathIn({at, below}), below);
    EXPECT_TRUE(QJImageFileChooser::firstImagePathIn({at}).isNull());
}

TEST_F(QJImageFileChooserTest, PicturesAreKnownByExtensionOrContent)
{
    const QString png = picture("plain.png", 100);
    ASSERT_TRUE(QFile::copy(png, path("no-extension")));
    QFile text(path("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder.png"));

    // notes.txt exists but is skipped, while the copy with no extension is accepted, so the file's
    // content alone can mark it as a picture.
    EXPECT_EQ(QJImageFileChooser::firstImagePathIn({path("notes.txt"), path("no-extension")}), path("no-extension"));
    // A directory whose name ends in .png is passed over and the scan moves on.
    EXPECT_EQ(QJImageFileChooser::firstImagePathIn({path("folder.png"), png}), png);

    QJLogCapture log;
    // The missing file is logged as a read error and skipped, not treated as the end of the scan.
    // The text file that follows is also refused, so nothing is returned.
    EXPECT_TRUE(QJImageFileChooser::firstImagePathIn({path("gone.png"), path("notes.txt")}).isNull());
    EXPECT_TRUE(log.contains("Error reading image file: "));
}

} // namespace
