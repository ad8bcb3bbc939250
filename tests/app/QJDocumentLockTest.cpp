#include "app/QJSampleSite.h"
#include "document/QJDocumentWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The site document's lock as the `cairns site` commands meet it: taken only
// to change the disk, and its file gone when the command ends.
namespace {

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

CommandResult site(const QStringList &arguments)
{
    return cairns(QStringList(QStringLiteral("site")) + arguments);
}

class DocumentLock : public ::testing::Test
{
protected:
    QTemporaryDir temporary;
    QString document = temporary.filePath(QStringLiteral("Stones.cairnssite"));
};

TEST_F(DocumentLock, CommandsLeaveNothingButTheDocument)
{
    // Opening what is not there changes nothing at all.
    const CommandResult missing = site({QStringLiteral("open"), document});
    EXPECT_EQ(missing.exitCode, 2) << missing.err.toStdString();
    EXPECT_EQ(entries(temporary.path()), QStringList());

    const QStringList commands[] = {{QStringLiteral("new"), document, QStringLiteral("--from"), QJSampleSite::siteFolder()},
                                    {QStringLiteral("open"), document},
                                    {QStringLiteral("save"), document}};
    for (const QStringList &arguments : commands) {
        const CommandResult run = site(arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments.join(' ').toStdString() << "\n" << run.err.toStdString();
        EXPECT_EQ(entries(temporary.path()), QStringList{QStringLiteral("Stones.cairnssite")})
            << arguments.join(' ').toStdString();
    }
}

TEST_F(DocumentLock, OnlyAHeldLockStopsASave)
{
    ASSERT_EQ(site({QStringLiteral("new"), document, QStringLiteral("--page"), QStringLiteral("Home")}).exitCode, 0);
    const QString lockFile = QJDocumentWriter::lockPath(document);

    // A file that a crashed run left behind is no lock.
    QFile stale(lockFile);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    const CommandResult afterCrash = site({QStringLiteral("save"), document});
    EXPECT_EQ(afterCrash.exitCode, 0) << afterCrash.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(lockFile));

    // A save under way elsewhere holds it: this one is refused and changes nothing.
    const int held = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const QStringList before = entries(temporary.path());
    const CommandResult busy = site({QStringLiteral("save"), document});
    EXPECT_EQ(busy.exitCode, 2);
    EXPECT_TRUE(busy.err.contains(QLatin1String("another save"))) << busy.err.toStdString();
    EXPECT_EQ(entries(temporary.path()), before);
    ::close(held);
}

// A page naming a block type that no library holds: the new document reports
// it and answers 3, as publishing the same site folder does.
TEST_F(DocumentLock, NewFromASiteFolderAnswersAsPublishDoes)
{
    const QString folder = temporary.filePath(QStringLiteral("site"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto write = [&](const char *name, const QByteArray &text) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + text + "</plist>\n");
    };
    write("site.plist", "<dict><key>title</key><string>Typo</string><key>libraries</key><array><string>"
                            + QJSampleSite::examplesFolder(QStringLiteral("blocks")).toUtf8()
                            + "</string></array><key>pages</key><array><dict><key>id</key><string>1</string>"
                              "<key>title</key><string>Home</string><key>location</key><string></string>"
                              "<key>template</key><string>home.plist</string></dict></array></dict>");
    write("home.plist", "<dict><key>cairns</key><array><dict><key>type</key><string>org.example.cairns.headlin</string>"
                        "</dict></array></dict>");

    const CommandResult published = cairns({QStringLiteral("publish"), QStringLiteral("--site"), folder,
                                            QStringLiteral("--out"), temporary.filePath(QStringLiteral("out"))});
    const CommandResult made = site({QStringLiteral("new"), document, QStringLiteral("--from"), folder});
    // A block type no library holds: nothing is published, and no document made.
    EXPECT_EQ(published.exitCode, 2) << published.err.toStdString();
    EXPECT_EQ(made.exitCode, published.exitCode) << made.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(document));
    for (const CommandResult &run : {published, made})
        EXPECT_TRUE(run.err.contains(QLatin1String("org.example.cairns.headlin"))) << run.err.toStdString();
}

} // namespace
