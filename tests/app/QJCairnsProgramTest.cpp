#include "app/QJCairnsCommand.h"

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

} // namespace
