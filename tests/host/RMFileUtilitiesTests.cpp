/*
 * Tests RMFileUtilities' temporary directory and file creation. The fixture points TMPDIR at a
 * private QTemporaryDir for each test, so the tests can check where entries land, their names and
 * lengths, their permission bits, that they are unique across repeated calls, and that bad
 * templates or name parts give a null result, one log line and no entry.
 */
#include "host/RMFileUtilities.h"

#include "foundation/QJLog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <cstdlib>
#include <sys/stat.h>

namespace {

// Points TMPDIR at a private folder for the test's lifetime.
class TemporaryFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        // Both the value and whether the variable was set are recorded, so TearDown can restore an
        // unset variable as unset rather than as empty.
        m_oldTmpdir = qgetenv("TMPDIR");
        m_hadTmpdir = qEnvironmentVariableIsSet("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    }
    void TearDown() override
    {
        if (m_hadTmpdir)
            qputenv("TMPDIR", m_oldTmpdir);
        else
            qunsetenv("TMPDIR");
    }

    // The path is canonicalised so it compares equal to the canonicalFilePath results in the
    // tests, even when the temporary folder is reached through a symbolic link.
    QString tmp() const { return QDir(m_tmp.path()).canonicalPath(); }

    static mode_t modeOf(const QString &path)
    {
        struct stat st = {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits.
        return st.st_mode & 07777;
    }

private:
    // Removed with its contents when the fixture is destroyed, after TearDown has restored TMPDIR.
    QTemporaryDir m_tmp;
    QByteArray m_oldTmpdir;
    bool m_hadTmpdir = false;
};

TEST_F(TemporaryFolderTest, RelativeDirectoryTemplateLandsInTmpdir)
{
    // A relative template is placed inside TMPDIR, and its six X's are replaced, giving a name of
    // 7 + 6 = 13 characters.
    const QString path = RMFileUtilities::temporaryDirectoryWithTemplate("cairns-XXXXXX");
    ASSERT_FALSE(path.isNull());
    const QFileInfo info(path);
    EXPECT_TRUE(info.isDir());
    EXPECT_EQ(QFileInfo(info.path()).canonicalFilePath(), tmp());
    EXPECT_TRUE(info.fileName().startsWith("cairns-"));
    EXPECT_EQ(info.fileName().size(), 13);
    EXPECT_EQ(modeOf(path), mode_t(0700));

    ASSERT_TRUE(QDir(tmp()).mkdir("sub"));
    // A relative template with a folder part lands in that subfolder of TMPDIR.
    const QString nested = RMFileUtilities::temporaryDirectoryWithTemplate("sub/pages-XXXXXX");
    EXPECT_EQ(QFileInfo(QFileInfo(nested).path()).canonicalFilePath(), tmp() + "/sub");
}

TEST_F(TemporaryFolderTest, DirectoryFromPathTemplateIsUniqueEachTime)
{
    const QString pathTemplate = QDir(tmp()).filePath("pages-XXXXXX");
    QSet<QString> paths;
    for (int i = 0; i < 20; ++i) {
        const QString path = RMFileUtilities::temporaryDirectoryWithTemplate(pathTemplate);
        ASSERT_TRUE(QFileInfo(path).isDir());
        EXPECT_EQ(QFileInfo(path).path(), tmp());
        paths.insert(path);
    }
    EXPECT_EQ(paths.size(), 20);
}

TEST_F(TemporaryFolderTest, BadDirectoryTemplatesAnswerNullAndLog)
{
    // The bad templates are: no X's, only five X's, an empty template, and a parent folder that
    // does not exist. Each must log exactly one line and create nothing.
    const QString templates[] = {
        "cairns",
        "cairns-XXXXX",
        "",
        QDir(tmp()).filePath("missing/cairns-XXXXXX"),
    };
    for (const QString &pathTemplate : templates) {
        QJLogCapture capture;
        EXPECT_TRUE(RMFileUtilities::temporaryDirectoryWithTemplate(pathTemplate).isNull())
            << pathTemplate.toStdString();
        EXPECT_EQ(capture.lines().size(), 1);
        EXPECT_TRUE(capture.contains("temporaryDirectoryWithTemplate: "));
    }
    EXPECT_TRUE(QDir(tmp()).isEmpty());
}

TEST_F(TemporaryFolderTest, FileIsCreatedPrivateAndUnique)
{
    QSet<QString> paths;
    for (int i = 0; i < 20; ++i) {
        const QString path = RMFileUtilities::temporaryFilenameWithPrefix("log-", "txt");
        ASSERT_FALSE(path.isNull());
        const QFileInfo info(path);
        EXPECT_TRUE(info.isFile());
        EXPECT_EQ(info.size(), 0);
        EXPECT_EQ(QFileInfo(info.path()).canonicalFilePath(), tmp());
        EXPECT_TRUE(info.fileName().startsWith("log-"));
        EXPECT_TRUE(info.fileName().endsWith(".txt"));
        // The name is the 4-character prefix, 6 generated characters and ".txt".
        EXPECT_EQ(info.fileName().size(), 4 + 6 + 4);
        EXPECT_EQ(modeOf(path), mode_t(0600));
        paths.insert(path);
    }
    EXPECT_EQ(paths.size(), 20);

    // With an empty extension there is no dot: "x" plus 6 characters makes 7.
    const QString bare = RMFileUtilities::temporaryFilenameWithPrefix("x", "");
    EXPECT_EQ(QFileInfo(bare).fileName().size(), 7);
    EXPECT_FALSE(QFileInfo(bare).fileName().contains('.'));
}

TEST_F(TemporaryFolderTest, FileNamePartsThatLeaveTheFolderAreRefused)
{
    // The cases are a parent reference, a slash in the prefix or in the extension, an embedded
    // NUL, and a 300-character prefix.
    const std::pair<QString, QString> cases[] = {
        {"../escape-", "txt"},
        {"sub/", "txt"},
        {"log-", "txt/x"},
        {QString("a") + QChar(u'\0'), "txt"},
        {QString("n").repeated(300), "txt"},
    };
    for (const auto &[prefix, extension] : cases) {
        QJLogCapture capture;
        EXPECT_TRUE(RMFileUtilities::temporaryFilenameWithPrefix(prefix, extension).isNull());
        EXPECT_TRUE(capture.contains("temporaryFilenameWithPrefix: "));
    }
    EXPECT_TRUE(QDir(tmp()).isEmpty());
    // Also checks that nothing was created one level up, where "../escape-" would have pointed.
    EXPECT_TRUE(QDir(tmp() + "/..").entryList({"escape-*"}).isEmpty());
}

} // namespace
