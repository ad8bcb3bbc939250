#include "QJFrameworkLoader.h"
#include "app/QJCairnsCommand.h"
#include "app/QJSampleSite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(CairnsProgram, VersionComesFromTheLoadedFramework)
{
    const CommandResult run = cairns({QStringLiteral("--version")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith(QLatin1String("cairns "))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QLatin1String("org.cairns.CairnsKit"))) << run.out.toStdString();
}

TEST(CairnsProgram, UsageErrorsAndAMissingFramework)
{
    const CommandResult bare = cairns({});
    EXPECT_EQ(bare.exitCode, 1);
    EXPECT_TRUE(bare.err.startsWith(QLatin1String("Usage: cairns")));

    const CommandResult unknown = cairns({QStringLiteral("frobnicate")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.err, QStringLiteral("cairns: unknown command \"frobnicate\". See 'cairns --help'.\n"));

    // A framework file that cannot be loaded is reported, not skipped.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CAIRNS_FRAMEWORK"), QStringLiteral(CAIRNS_BINARY_DIR "/bin/cairns"));
    const CommandResult broken = cairns({QStringLiteral("--help")}, environment);
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_TRUE(broken.err.contains(QLatin1String("cannot load the framework"))) << broken.err.toStdString();
}

// Commands that draw nothing never map Qt Widgets, the web engine or the
// framework's drawing half, and these, which go on no network, never map the
// framework's network library, Qt Network or what it brings: the dynamic
// loader's own record of the files it opened (dlopen included) says which
// libraries a run brought in.
TEST(CairnsProgram, CommandsThatDrawNothingLoadNeitherWidgetsNorTheWebEngine)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QList<QStringList> commands = {
        {QStringLiteral("--version")},
        {QStringLiteral("publish"), QStringLiteral("--help")},
        {QStringLiteral("publish"), QStringLiteral("--site"), QJSampleSite::siteFolder(), QStringLiteral("--out"),
         out.filePath(QStringLiteral("site"))},
    };
    for (const QStringList &arguments : commands) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        QTemporaryDir record;
        ASSERT_TRUE(record.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        environment.insert(QStringLiteral("LD_DEBUG_OUTPUT"), record.filePath(QStringLiteral("ld")));
        const CommandResult run = cairns(arguments, environment, 120000);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        QString loaded;
        for (const QString &name : QDir(record.path()).entryList(QDir::Files)) {
            QFile file(record.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            loaded += QString::fromLocal8Bit(file.readAll());
        }
        EXPECT_TRUE(loaded.contains(QStringLiteral("lib%1.so").arg(QJFrameworkLoader::frameworkName())))
            << loaded.left(2000).toStdString();
        for (const char *library : {"libQt6Widgets", "libQt6WebEngine", "libQJCairnsKitEditor", "libcairns_edit",
                                    "libQJCairnsKitNetwork", "libQt6Network", "libgssapi_krb5", "libproxy"})
            EXPECT_FALSE(loaded.contains(QLatin1String(library))) << library;
    }
}

} // namespace
