#include "QJFrameworkLoader.h"
#include "app/QJSampleSite.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// `cmake --install` into a fresh prefix gives a program that runs from there:
// it loads the installed framework, which finds its installed resources.
namespace {

TEST(CairnsInstall, TheInstalledProgramPublishesTheSampleSite)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const auto install = QJSampleSite::run(
        QStringLiteral(CAIRNS_CMAKE_COMMAND),
        {QStringLiteral("--install"), QStringLiteral(CAIRNS_BINARY_DIR), QStringLiteral("--prefix"), prefix.path()},
        120000);
    ASSERT_TRUE(install.finished);
    ASSERT_EQ(install.exitCode, 0) << install.err.toStdString();
    // The libraries are named by the word size they are built for.
    for (const QString &installed :
         {QStringLiteral("bin/cairns"), QStringLiteral("lib/lib%1.so").arg(QJFrameworkLoader::frameworkName()),
          QStringLiteral("lib/lib%1.so").arg(QJFrameworkLoader::editorFrameworkName()),
          QStringLiteral("lib/libQJCairnsKitNetwork_%1.so").arg(sizeof(void *) * 8),
          QStringLiteral("lib/libcairns_edit.so"), QStringLiteral("lib/QJCairnsKit.resources/cairns.css")})
        EXPECT_TRUE(QFileInfo(prefix.filePath(installed)).isFile()) << installed.toStdString();
    // The framework's block library holds its own bundles and the samples',
    // and nothing else: not the samples' notes or sources.
    const QStringList library = QDir(prefix.filePath(QStringLiteral("lib/QJCairnsKit.resources/cairns")))
                                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    EXPECT_TRUE(library.contains(QLatin1String("Headline.cairn"))) << library.join(' ').toStdString();
    for (const QString &entry : library)
        EXPECT_TRUE(entry.endsWith(QLatin1String(".cairn"))) << entry.toStdString();

    // Nothing points the program or the framework back at the build tree.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("CAIRNS_RESOURCES"));
    environment.remove(QStringLiteral("CAIRNS_FRAMEWORK"));
    QProcess program;
    program.setProcessEnvironment(environment);
    const QString out = prefix.filePath(QStringLiteral("out"));
    program.start(prefix.filePath(QStringLiteral("bin/cairns")),
                  {QStringLiteral("publish"), QStringLiteral("--site"), QJSampleSite::siteFolder(),
                   QStringLiteral("--out"), out});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // The framework's style sheets come from the installed resources.
    for (const char *published : {"index.html", "about/team/index.html", "rw_common/plugins/cairns/cairns.css",
                                  "rw_common/plugins/cairns/cairns_ie.css"})
        EXPECT_TRUE(QFileInfo(out + QLatin1Char('/') + QLatin1String(published)).isFile()) << published;
}

} // namespace
