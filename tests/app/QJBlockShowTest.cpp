/*
 * Runs the built cairns program's "block show" command as a child process against the sample
 * bundles and checks what it prints. Each test calls cairns(), which returns the exit code and the
 * captured standard output and error. The tests cover the full report for every sample, the
 * template and definition lines of two known bundles, help and error exits, and the --node output.
 */
#include "app/QJCairnsCommand.h"

#include <QDirIterator>

#include <gtest/gtest.h>

namespace {

// The root comes from CAIRNS_SOURCE_DIR. When it is unset the result is the empty string, so the
// path falls back to "/examples/blocks" at the file-system root.
QString samplesFolder()
{
    return qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QLatin1String("/examples/blocks");
}

TEST(CairnsBlockShow, ShowsEverySampleWithoutLogLines)
{
    // Bundles are folders, so only directories named *.cairn are visited, at any depth below the
    // samples folder.
    QDirIterator it(samplesFolder(), {QStringLiteral("*.cairn")}, QDir::Dirs, QDirIterator::Subdirectories);
    int shown = 0;
    while (it.hasNext()) {
        const QString bundle = it.next();
        // Names the bundle in every failure reported inside this pass of the loop.
        SCOPED_TRACE(bundle.toStdString());
        const CommandResult run = cairns({QStringLiteral("block"), QStringLiteral("show"), bundle});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("Block: ") + bundle)) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QLatin1String("\n  uid: org.example.cairns.")));
        EXPECT_TRUE(run.out.contains(QLatin1String("\nTemplates:\n")));
        EXPECT_FALSE(run.out.contains(QLatin1String("  58: (none)")));
        ++shown;
    }
    // Pins the sample set at eleven bundles. A wrong samples folder yields zero and fails here,
    // instead of passing with no checks run.
    EXPECT_EQ(shown, 11);
}

TEST(CairnsBlockShow, ReportsTemplatesAndDefinitions)
{
    const QString headline = samplesFolder() + QLatin1String("/Headline.cairn");
    const CommandResult sizes = cairns({QStringLiteral("block"), QStringLiteral("show"), headline});
    ASSERT_EQ(sizes.exitCode, 0);
    // Each expected line keeps its trailing newline, so a longer line that merely begins with the
    // same text does not match.
    for (const char *line : {"  type: cairn\n", "  group: 10###Text\n", "  version: 1.2.0  build: 120\n",
                             "  feed: (none)\n", "  html site: 0 characters\n",
                             "  css page: 136 characters\n",
                             "  titleColour  type color  key path custom.titleColour  default \"#336699\"\n",
                             "  showRule  type checkbox  key path custom.showRule  default YES\n"})
        EXPECT_TRUE(sizes.out.contains(QLatin1String(line))) << line << "\n" << sizes.out.toStdString();
    // Without --templates the template bodies are not printed, so text from the page script must
    // be absent. With the flag it appears, each line indented with "    | ".
    EXPECT_FALSE(sizes.out.contains(QLatin1String("has-headlines")));

    const CommandResult texts = cairns({QStringLiteral("block"), QStringLiteral("show"), headline, QStringLiteral("--templates")});
    ASSERT_EQ(texts.exitCode, 0);
    EXPECT_TRUE(texts.out.contains(QLatin1String("    | document.documentElement.classList.add('has-headlines');\n")));

    const CommandResult legacy = cairns({QStringLiteral("block"), QStringLiteral("show"),
                               samplesFolder() + QLatin1String("/Legacy Box.cairn")});
    EXPECT_TRUE(legacy.out.contains(QLatin1String("  html page: (none)\n")));
    // A definition with no key is reported with a placeholder name and a key path ending in "<node
    // number>".
    EXPECT_TRUE(legacy.out.contains(QLatin1String("(none: the node's number)  type input  key path custom.<node number>")))
        << legacy.out.toStdString();
}

TEST(CairnsBlockShow, HelpAndErrors)
{
    for (const QStringList &arguments : {QStringList{"block", "--help"}, QStringList{"block", "show", "--help"}}) {
        const CommandResult help = cairns(arguments);
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.out.startsWith(QLatin1String("Usage: cairns block show <bundle.cairn> [--templates | --node]")));
    }
    EXPECT_TRUE(cairns({QStringLiteral("--help")}).out.contains(QLatin1String("block show")));

    const QString missing = samplesFolder() + QLatin1String("/Nothing Here.cairn");
    const CommandResult run = cairns({QStringLiteral("block"), QStringLiteral("show"), missing});
    // A missing bundle exits 2, prints nothing on standard output, and writes exactly this one
    // error line.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err, QStringLiteral("cairns block show: no such block bundle: %1\n").arg(missing));

    const CommandResult file = cairns({QStringLiteral("block"), QStringLiteral("show"), samplesFolder() + QLatin1String("/README.md")});
    EXPECT_EQ(file.exitCode, 2);
    EXPECT_TRUE(file.err.contains(QLatin1String("is not a block bundle folder")));

    // Each of these is a usage error: no subcommand, an unknown subcommand, no bundle, an extra
    // argument, or an unknown flag. All must exit 1 with a single line that points to --help.
    for (const QStringList &arguments : {QStringList{"block"}, QStringList{"block", "list"}, QStringList{"block", "show"},
                                         QStringList{"block", "show", "a", "b"}, QStringList{"block", "show", "a", "--bad"}}) {
        const CommandResult usage = cairns(arguments);
        EXPECT_EQ(usage.exitCode, 1) << arguments.join(' ').toStdString();
        EXPECT_TRUE(usage.err.endsWith(QLatin1String(" --help'.\n"))) << usage.err.toStdString();
        EXPECT_EQ(usage.err.count(QLatin1Char('\n')), 1) << usage.err.toStdString();
    }
}

} // namespace

namespace {

// Building a node as a drop would leaves timers and queued work behind in the
// framework; the program must still end cleanly after printing.
TEST(CairnsBlockShow, BuildsANodeFromEveryBlockThatHasOne)
{
    for (const QString &name : {QStringLiteral("Columns"), QStringLiteral("Gallery"), QStringLiteral("Headline"),
                                QStringLiteral("Starter Template")}) {
        SCOPED_TRACE(name.toStdString());
        const CommandResult run =
            cairns({QStringLiteral("block"), QStringLiteral("show"),
                    samplesFolder() + QLatin1Char('/') + name + QLatin1String(".cairn"), QStringLiteral("--node")});
        // An exit code of 0 also shows that the process ended after printing, despite the timers
        // and queued work left behind.
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QLatin1String("templateHTML:\n")));
        EXPECT_TRUE(run.out.contains(QLatin1String("\nplistTemplate:\n")));
    }
}

} // namespace
