#include "page/QJStoreFolderLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Which folders of a cache folder a run removes: those whose run has ended,
// never one a running program holds, nor one that may still be getting its lock.
namespace {

QString made(const QTemporaryDir &cache, const QString &name)
{
    const QString folder = cache.filePath(name);
    return QDir().mkpath(folder) ? folder : QString();
}

// Last changed an hour ago.
void age(const QString &folder)
{
    const timespec anHourAgo{::time(nullptr) - 3600, 0};
    const timespec times[2] = {anHourAgo, anHourAgo};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);
}

ino_t lockFileOf(const QString &folder)
{
    struct stat status{};
    const QByteArray path = QFile::encodeName(folder + u'/' + QJStoreFolderLock::fileName());
    return ::lstat(path.constData(), &status) == 0 ? status.st_ino : 0;
}

TEST(QJStoreFolderLock, AnEndedRunsFoldersGoAndTheRestStay)
{
    QTemporaryDir cache;
    // A run that claimed a folder and ended, as a killed run does.
    const QString ended = made(cache, u"ended"_s);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(QJStoreFolderLock::claim(ended) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // This run's folders: one lock file for all of them.
    const QString mine = made(cache, u"mine"_s);
    const QString alsoMine = made(cache, u"also-mine"_s);
    ASSERT_TRUE(QJStoreFolderLock::claim(mine));
    ASSERT_TRUE(QJStoreFolderLock::claim(alsoMine));
    EXPECT_NE(lockFileOf(mine), ino_t(0));
    EXPECT_EQ(lockFileOf(mine), lockFileOf(alsoMine));
    age(mine);

    // Without a lock file: kept while it may be about to get one.
    const QString fresh = made(cache, u"fresh"_s);
    const QString stale = made(cache, u"stale"_s);
    age(stale);
    // A link to an ended run's folder is left alone, and so is its target.
    QTemporaryDir elsewhere;
    const QString target = made(elsewhere, u"ended"_s);
    age(target);
    ASSERT_TRUE(QFile::link(target, cache.filePath(u"link"_s)));

    QJStoreFolderLock::removeAbandoned(cache.path());
    EXPECT_EQ(QDir(cache.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({u"also-mine"_s, u"fresh"_s, u"link"_s, u"mine"_s}));
    EXPECT_TRUE(QFileInfo(target).isDir());

    // Once every folder of the run is gone, the next gets a lock file anew.
    QDir(mine).removeRecursively();
    QDir(alsoMine).removeRecursively();
    const QString later = made(cache, u"later"_s);
    ASSERT_TRUE(QJStoreFolderLock::claim(later));
    age(later);
    QJStoreFolderLock::removeAbandoned(cache.path());
    EXPECT_TRUE(QFileInfo(later).isDir());
}

} // namespace
