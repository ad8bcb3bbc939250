#include "app/QJCairnsCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString source(const QString &path)
{
    return qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QLatin1Char('/') + path;
}

// A usage error is one line: what is wrong, the valid name nearest a mistyped
// one, and where the help is. Nothing runs and nothing is written.
TEST(CairnsCommandLine, AUsageErrorIsOneLine)
{
    QTemporaryDir temporary;
    const QString out = temporary.filePath(QStringLiteral("out"));
    const QString page = source(QStringLiteral("tests/fixtures/publish/simple.plist"));
    struct Case
    {
        QStringList arguments;
        QString line;
    };
    const QList<Case> cases = {
        {{"publish", page, "--ouput", out},
         "cairns publish: unknown option \"--ouput\": did you mean \"--out\"? See 'cairns publish --help'."},
        {{"publish", page, "--out", out, "--previews"},
         "cairns publish: unknown option \"--previews\": did you mean \"--preview\"? See 'cairns publish --help'."},
        {{"publish", page, "--out", out, "--frobnicate"},
         "cairns publish: unknown option \"--frobnicate\". See 'cairns publish --help'."},
        {{"publish", page, "--out"}, "cairns publish: --out needs a value. See 'cairns publish --help'."},
        {{"publish", page, "-o", out, "--preview=yes"},
         "cairns publish: --preview takes no value. See 'cairns publish --help'."},
        {{"publsh", page}, "cairns: unknown command \"publsh\": did you mean \"publish\"? See 'cairns --help'."},
        {{"--verison"}, "cairns: unknown option \"--verison\": did you mean \"--version\"? See 'cairns --help'."},
        {{"help", "stie"}, "cairns help: unknown command \"stie\": did you mean \"site\"? See 'cairns help --help'."},
        {{"site", "nwe", out},
         "cairns site: unknown sub-command \"nwe\": did you mean \"new\"? See 'cairns site --help'."},
        {{"site", "open", out, "--tre"},
         "cairns site open: unknown option \"--tre\": did you mean \"--tree\"? See 'cairns site open --help'."},
        {{"site", "new", out, "--as", out},
         "cairns site new: unknown option \"--as\". See 'cairns site new --help'."},
        {{"block", "shwo", page},
         "cairns block: unknown sub-command \"shwo\": did you mean \"show\"? See 'cairns block --help'."},
        {{"library", "lsit"},
         "cairns library: unknown sub-command \"lsit\": did you mean \"list\"? See 'cairns library --help'."},
        {{"library", "show", "org.example.x", "--hidden"},
         "cairns library show: unknown option \"--hidden\". See 'cairns library show --help'."},
        {{"update", "chek"},
         "cairns update: unknown sub-command \"chek\": did you mean \"check\"? See 'cairns update --help'."},
        {{"update", "install", "--al"},
         "cairns update install: unknown option \"--al\": did you mean \"--all\"? See 'cairns update install --help'."},
        {{"update", "install"},
         "cairns update install: install takes block uids or --all. See 'cairns update install --help'."},
        {{"edit", out, "--pag", "1"},
         "cairns edit: unknown option \"--pag\": did you mean \"--page\"? See 'cairns edit --help'."},
        {{"block", "show", page, "--node", "--templates"},
         "cairns block show: --templates and --node cannot be combined. See 'cairns block show --help'."},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.arguments.join(' ').toStdString());
        const CommandResult run = cairns(test.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.toStdString(), (test.line + QLatin1Char('\n')).toStdString());
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// `cairns help COMMAND` gives what `COMMAND --help` gives; each site
// sub-command has its own help.
TEST(CairnsCommandLine, HelpForEveryCommand)
{
    const QList<std::pair<QStringList, QStringList>> pairs = {
        {{"help"}, {"--help"}},
        {{"help", "publish"}, {"publish", "--help"}},
        {{"help", "block"}, {"block", "show", "-h"}},
        {{"help", "library"}, {"library", "--help"}},
        {{"help", "update"}, {"update", "check", "--help"}},
        {{"help", "edit"}, {"edit", "--help"}},
        {{"help", "site"}, {"site", "--help"}},
        {{"help", "site", "new"}, {"site", "new", "--help"}},
        {{"help", "site", "open"}, {"site", "open", "-h"}},
        {{"help", "site", "save"}, {"site", "save", "--help"}},
    };
    QStringList texts;
    for (const auto &[help, option] : pairs) {
        SCOPED_TRACE(help.join(' ').toStdString());
        const CommandResult asked = cairns(help);
        const CommandResult given = cairns(option);
        EXPECT_EQ(asked.exitCode, 0);
        EXPECT_EQ(given.exitCode, 0);
        EXPECT_TRUE(asked.out.startsWith(QLatin1String("Usage: cairns"))) << asked.out.toStdString();
        EXPECT_EQ(asked.out, given.out);
        texts << asked.out;
    }
    EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), texts.size()) << "every help text is its own";
    EXPECT_TRUE(texts.at(6).startsWith(QLatin1String("Usage: cairns site new <doc>")));
    EXPECT_TRUE(texts.at(1).contains(QLatin1String("-o, --out DIR")));
}

// Input that is no block bundle or no property list says what it is instead.
TEST(CairnsCommandLine, WrongInputSaysWhatItIs)
{
    const QString library = source(QStringLiteral("examples/blocks"));
    const CommandResult blocks = cairns({"block", "show", library});
    EXPECT_EQ(blocks.exitCode, 2);
    EXPECT_EQ(blocks.err, QStringLiteral("cairns block show: %1 is a block library folder, not a block bundle; give "
                                         "one of its bundles, such as %1/Columns.cairn\n")
                              .arg(library));
    EXPECT_TRUE(blocks.out.isEmpty());
    EXPECT_EQ(cairns({"block", "show", library, "--node"}).err, QString(blocks.err).replace("show:", "show --node:"));

    QTemporaryDir temporary;
    const QString out = temporary.filePath(QStringLiteral("out"));
    const QString sample = source(QStringLiteral("examples/site"));
    const CommandResult folder = cairns({"publish", sample, "-o", out});
    EXPECT_EQ(folder.exitCode, 2);
    EXPECT_EQ(folder.err, QStringLiteral("cairns publish: %1 is a folder, not a page file; --site publishes a site "
                                         "folder: cairns publish --site %1 --out DIR\n")
                              .arg(sample));
    EXPECT_FALSE(QFileInfo::exists(out));

    const QString site = temporary.filePath(QStringLiteral("site"));
    ASSERT_TRUE(QDir().mkpath(site));
    QFile plist(site + QLatin1String("/site.plist"));
    ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
    plist.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n  <key>pages</key>\n"
                "  <array>\n    <dict><key>id</key><string>1</dict>\n  </array>\n</dict>\n</plist>\n");
    plist.close();
    const CommandResult run = cairns({"publish", "--site", site, "-o", out});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QLatin1String(": reading stopped at line 6, column 39 ("))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
}

} // namespace
