#include "foundation/QJLog.h"
#include "nodes/QJBundleFileGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

void writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png");
}

// Files a template item names for its node (pictures) are copied into the
// document, so they are taken as the bundle's own files are.
TEST(QJBundleFileGuard, TakesOnlyFilesReachedInsideTheBundle)
{
    QTemporaryDir folder;
    const QString root = QFileInfo(folder.path()).canonicalFilePath();
    const QString bundle = root + QLatin1String("/G.cairn");
    const QString resources = bundle + QLatin1String("/Contents/Resources");
    writeFile(resources + QLatin1String("/pictures/inside.png"));
    writeFile(root + QLatin1String("/outside/secret.png"));
    ASSERT_TRUE(QFile::link(root + QLatin1String("/outside"), resources + QLatin1String("/linked")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(resources + QLatin1String("/fifo.png")).constData(), 0644), 0);
    const QString linkedBundle = root + QLatin1String("/Linked.cairn");
    ASSERT_TRUE(QFile::link(bundle, linkedBundle));

    const QString inside = resources + QLatin1String("/pictures/inside.png");
    const struct {
        const char *name;
        QString folder;
        QString text;
        QString answer; // null when refused
    } cases[] = {
        {"relative", bundle, "Contents/Resources/pictures/inside.png", inside},
        {"absolute", bundle, inside, inside},
        {"file address", bundle, QUrl::fromLocalFile(inside).toString(), inside},
        {"missing inside", bundle, "Contents/Resources/none.png", resources + QLatin1String("/none.png")},
        {"bundle reached through a link", linkedBundle, "Contents/Resources/pictures/inside.png", inside},
        {"absolute through the linked bundle", linkedBundle, linkedBundle + "/Contents/Resources/pictures/inside.png",
         inside},
        {"leading up", bundle, "Contents/Resources/../../../outside/secret.png", QString()},
        {"absolute outside", bundle, root + "/outside/secret.png", QString()},
        {"through a link inside", bundle, "Contents/Resources/linked/secret.png", QString()},
        {"a FIFO", bundle, "Contents/Resources/fifo.png", QString()},
    };
    for (const auto &guardCase : cases) {
        SCOPED_TRACE(guardCase.name);
        QJLogCapture log;
        EXPECT_EQ(QJBundleFileGuard::pathInside(guardCase.folder, guardCase.text, "test"), guardCase.answer);
        EXPECT_EQ(log.lines().size(), guardCase.answer.isNull() ? 1 : 0);
    }
}

} // namespace
