// A block of a page file is one `cairns edit` can select only when its item
// says "mutable" true. `site new --from` names a page whose blocks the editor
// can select none of, and `block show --node` prints a block that carries the
// key.

#include "app/QJCairnsCommand.h"
#include "app/QJPageFileSite.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace QJPageFileSite;

QString samples()
{
    return qEnvironmentVariable("CAIRNS_SOURCE_DIR") + QLatin1String("/examples/blocks");
}

// The saved template `cairns block show BUNDLE --node` prints last.
QString shownNode(const QString &bundle)
{
    const CommandResult run = cairns({QStringLiteral("block"), QStringLiteral("show"),
                                      samples() + QLatin1Char('/') + bundle, QStringLiteral("--node")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const qsizetype at = run.out.indexOf(QLatin1String("\nplistTemplate:\n"));
    return at < 0 ? QString() : run.out.mid(at + 16);
}

TEST(EditableBlocks, SiteNewNamesAPageWhoseBlocksTheEditorCannotSelect)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString page = writeSite(folder.filePath(QStringLiteral("site")), samples());
    ASSERT_FALSE(page.isNull());
    const QString headline = QStringLiteral("<key>type</key><string>org.example.cairns.headline</string>");
    const QString line = QStringLiteral("cairns site: page \"Stones\" (id home): cairns edit can select none of its "
                                        "blocks: no item of %1 has \"mutable\" true; add <key>mutable</key><true/> "
                                        "to each block the editor should change\n")
                             .arg(page);
    struct Case
    {
        const char *name;
        QString page;
        QString err;
    };
    const Case cases[] = {
        {"no item says mutable", pageFile({headline, headline}), line},
        {"every item says it is not", pageFile({headline + "<key>mutable</key><false/>"}), line},
        {"one item of two", pageFile({headline, headline + "<key>mutable</key><true/>"}), QString()},
        {"a container and the block in it",
         pageFile({"<key>type</key><string>%cairn%</string><key>mutable</key><true/><key>cairns</key><array><dict>"
                   + headline + "<key>mutable</key><true/></dict></array>"}),
         QString()},
        {"no blocks at all", pageFile({}), QString()},
        {"a block as block show prints it", shownNode(QStringLiteral("Headline.cairn")), QString()},
        {"a template block as block show prints it", shownNode(QStringLiteral("Starter Template.cairn")), QString()},
    };
    int document = 0;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(writeFile(page, test.page));
        const QString path = folder.filePath(QStringLiteral("%1.cairnssite").arg(++document));
        const CommandResult run = cairns({"site", "new", path, "--from", folder.filePath(QStringLiteral("site"))});
        EXPECT_EQ(run.err.toStdString(), test.err.toStdString());
        // Nothing published changes: the page is made as it stands.
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.out.startsWith(QLatin1String("created "))) << run.out.toStdString();
    }
}

// The printed block says "mutable" true right after its type, on each node a
// drop makes changeable, and writes its link property as an address.
TEST(EditableBlocks, BlockShowPrintsEveryKeyAUserChanges)
{
    const QString headline = shownNode(QStringLiteral("Headline.cairn"));
    for (const char *text : {"\t\t\t<key>type</key>\n\t\t\t<string>org.example.cairns.headline</string>\n"
                             "\t\t\t<key>mutable</key>\n\t\t\t<true/>\n",
                             "\t\t\t<key>titleLink</key>\n\t\t\t<string></string>\n"})
        EXPECT_TRUE(headline.contains(QLatin1String(text))) << text << "\n" << headline.toStdString();

    const QString columns = shownNode(QStringLiteral("Columns.cairn"));
    const qsizetype nodes = columns.count(QRegularExpression(QStringLiteral("<key>type</key>\\n\\t+<string>(?!template<)")));
    EXPECT_GT(nodes, 1);
    EXPECT_EQ(columns.count(QLatin1String("<key>mutable</key>")), nodes) << columns.toStdString();
}

} // namespace
