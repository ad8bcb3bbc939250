#include "app/QJCairnsCommand.h"
#include "app/QJTreeSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Lines a person meets at first use: each names the file or page in their
// terms, with the system's reason, and the exit code tells a script the truth.
class CommandMessages : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_environment.insert("XDG_DATA_HOME", m_folder.filePath("data"));
    }

    // A site folder whose site.plist lists the pages, each a dictionary's inner
    // XML, and empty page files for the ids given.
    QString site(const QString &name, const QStringList &pages, const QStringList &ids) const
    {
        const QString folder = m_folder.filePath(name);
        QDir().mkpath(folder);
        for (const QString &id : ids) {
            QFile pageFile(folder + "/" + id + ".plist");
            EXPECT_TRUE(pageFile.open(QIODevice::WriteOnly));
            pageFile.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>cairns</key>"
                           "<array/></dict></plist>\n");
        }
        QString text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                       "<key>title</key><string>Stones</string><key>pages</key><array>";
        for (const QString &page : pages)
            text += "<dict>" + page + "</dict>";
        text += "</array></dict></plist>\n";
        QFile file(folder + "/site.plist");
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return folder;
    }

    static QString page(const QString &id, const QString &title, const QString &location)
    {
        return QStringLiteral("<key>id</key><string>%1</string><key>title</key><string>%2</string>"
                              "<key>location</key><string>%3</string><key>template</key><string>%1.plist</string>")
            .arg(id, title, location);
    }

    QTemporaryDir m_folder;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
};

TEST_F(CommandMessages, SiteAndDocumentProblemsNameThePageAndTheFile)
{
    const QString missing = m_folder.filePath("nosuch");
    const QString twice = site("twice", {page("home", "Home", ""), page("home", "About", "about")}, {"home"});
    const QString absolute = site("absolute", {page("1", "Home", "/var/www")}, {"1"});
    const QString cutShort = site("cut", {page("1", "Home", "")}, {"1"});
    QFile cutPage(cutShort + "/1.plist");
    EXPECT_TRUE(cutPage.open(QIODevice::WriteOnly));
    cutPage.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>cairns</key><arr");
    cutPage.close();
    const QString aFile = cutShort + "/1.plist";
    // A document whose picture has gone from its page's folder.
    const QString pictured = site("pictured", {page("1", "Home", "")}, {});
    QImage(8, 8, QImage::Format_RGB32).save(pictured + "/stone.png");
    QFile picturePage(pictured + "/1.plist");
    EXPECT_TRUE(picturePage.open(QIODevice::WriteOnly));
    picturePage.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>cairns</key>"
                      "<array><dict><key>type</key><string>%image%</string><key>default###imageURL</key>"
                      "<string>stone.png</string></dict></array></dict></plist>\n");
    picturePage.close();
    const QString document = m_folder.filePath("Pictured.cairnssite");
    EXPECT_EQ(cairns({"site", "new", document, "--from", pictured}, m_environment).exitCode, 0);
    const QStringList stored = QDir(document + "/pages/1/files").entryList({"*.png"}, QDir::Files);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(QFile::remove(document + "/pages/1/files/" + stored.first()));
    // A library whose greeter bundle's definition is cut short, beside a
    // bundle of a type spelt alike, and a page that uses the greeter.
    const QString blocks = m_folder.filePath("blocks");
    for (const QString &bundle : {"Greeter.cairn", "Gallery.cairn"})
        EXPECT_TRUE(QJTreeSnapshot::copy(qEnvironmentVariable("CAIRNS_SOURCE_DIR") + "/examples/blocks/" + bundle,
                                         blocks + "/" + bundle));
    const QString greeterInfo = blocks + "/Greeter.cairn/Contents/Info.plist";
    EXPECT_TRUE(QFile::resize(greeterInfo, 300));
    const QString greeterPage = m_folder.filePath("greeter.plist");
    QFile greeterFile(greeterPage);
    EXPECT_TRUE(greeterFile.open(QIODevice::WriteOnly));
    greeterFile.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>cairns</key>"
                      "<array><dict><key>type</key><string>org.example.cairns.greeter</string></dict></array></dict>"
                      "</plist>\n");
    greeterFile.close();
    const struct
    {
        const char *name;
        QStringList arguments;
        int exitCode;
        QString line;
    } cases[] = {
        {"no site folder",
         {"publish", "--site", missing, "-o", m_folder.filePath("out"), "--quiet"},
         2,
         "cairns publish: cannot read " + missing + "/site.plist: No such file or directory\n"},
        {"no site folder for a document",
         {"site", "new", m_folder.filePath("New.cairnssite"), "--from", missing},
         2,
         "cairns site: cannot read " + missing + "/site.plist: No such file or directory\n"
         "cairns site: cannot read the site folder " + missing + "\n"},
        {"a page id twice",
         {"publish", "--site", twice, "-o", m_folder.filePath("out"), "--quiet"},
         2,
         "cairns publish: page \"About\" (id home) in " + twice + "/site.plist: the id is used by another page\n"},
        {"an absolute location",
         {"publish", "--site", absolute, "-o", m_folder.filePath("out"), "--quiet"},
         2,
         "cairns publish: page \"Home\" (id 1) in " + absolute + "/site.plist: the location \"/var/www\" is refused: "
         "it must be relative, without empty, \".\" or \"..\" parts\n"},
        {"a page file cut short for a document",
         {"site", "new", m_folder.filePath("Cut.cairnssite"), "--from", cutShort},
         2,
         "cairns site: page \"Home\" (id 1): " + cutShort + "/1.plist: the text is not a well-formed XML property list: "
         "reading stopped at line 2, column 48 (Premature end of document.)\n"
         "cairns site: " + m_folder.filePath("Cut.cairnssite") + " is not made\n"},
        {"a site folder opened as a document",
         {"site", "open", twice},
         2,
         "cairns site: " + twice + " is no site document: it has no document.plist\n"},
        {"a site folder's site.plist published as a page",
         {"publish", twice + "/site.plist", "-o", m_folder.filePath("out")},
         2,
         "cairns publish: " + twice + "/site.plist describes a site folder, not a page; --site publishes the site "
         "folder: cairns publish --site " + twice + " --out DIR\n"},
        {"a page file published as a site",
         {"publish", "--site", aFile, "-o", m_folder.filePath("out")},
         2,
         "cairns publish: " + aFile + " is a file, not a site folder or site document; a page file is published "
         "without --site: cairns publish " + aFile + " --out DIR\n"},
        {"a document's picture gone",
         {"publish", "--site", document, "-o", m_folder.filePath("out"), "--quiet"},
         3,
         "cairns publish: page \"Home\" (id 1): the picture \"" + stored.first()
             + "\" is missing from the document's folder pages/1; it is not published\n"},
        {"a block type whose bundle cannot be read",
         {"publish", greeterPage, "--library", blocks, "-o", m_folder.filePath("out"), "--quiet"},
         2,
         "cairns publish: Initializing cairn failed, malformed plist: " + blocks + "/Greeter.cairn\n"
         "cairns publish: page \"greeter\" (id 1): the block type \"org.example.cairns.greeter\" is in the block bundle "
             + blocks + "/Greeter.cairn, whose file " + greeterInfo + " cannot be read: the text is not a well-formed "
             "XML property list: reading stopped at line 8, column 14 (Premature end of document.); repair or replace "
             "the bundle\n"},
        {"a document inside a file",
         {"site", "new", aFile + "/New.cairnssite"},
         2,
         "cairns site: cannot make " + aFile + "/New.cairnssite: Not a directory\n"},
        {"a document saved into a missing folder",
         {"site", "save", document, "--as", m_folder.filePath("nosuch/Copy.cairnssite")},
         2,
         "cairns site: cannot make " + m_folder.filePath("nosuch/Copy.cairnssite") + ": No such file or directory\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CommandResult result = cairns(c.arguments, m_environment);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err.toStdString(), c.line.toStdString());
    }
}

// A file the system refuses to take whole (a full disk; here a file size
// limit, which fails the same way) is neither left cut short nor counted as
// done: the run names the file in the user's terms with the system's reason.
TEST_F(CommandMessages, AFileTheSystemRefusesIsNamedAndNotLeftCutShort)
{
    const QString longSite = site("long", {page("1", "Long", "")}, {});
    QFile file(longSite + "/1.plist");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>cairns</key><array>"
               "<dict><key>type</key><string>%html%</string><key>content</key><string>"
               + QByteArray(4096, 'x') + "</string></dict></array></dict></plist>\n");
    file.close();
    const QString out = m_folder.filePath("out");
    const QString document = m_folder.filePath("Long.cairnssite");
    const struct
    {
        const char *name;
        QStringList arguments;
        int exitCode;
        QString line;
        QString notMade;
    } cases[] = {
        {"a page's index",
         {"publish", longSite + "/1.plist", "--out", out, "--quiet"},
         3,
         "cairns publish: page \"1\" (id 1): cannot write " + out + "/index.html: File too large\n",
         out + "/index.html"},
        {"a document's page",
         {"site", "new", document, "--from", longSite},
         2,
         "cairns site: cannot write pages/1/filling.plist in the new copy of " + document + ": File too large\n",
         document},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CommandResult result =
            runCommand(QStringLiteral(CAIRNS_BINARY_DIR "/bin/cairns"), c.arguments, m_environment, 60000,
                       [](QProcess &process) {
                           process.setChildProcessModifier([] {
                               // Every other file either run writes is smaller than the limit.
                               const rlimit limit = {2048, 2048};
                               std::signal(SIGXFSZ, SIG_IGN);
                               setrlimit(RLIMIT_FSIZE, &limit);
                           });
                       });
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err.toStdString(), c.line.toStdString());
        EXPECT_FALSE(QFileInfo::exists(c.notMade));
    }
}

// Root is this machine's usual state (containers); the web engine will not
// run there with its sandbox on, and the program says so before it tries.
TEST_F(CommandMessages, TheEditorAsRootSaysWhatToDo)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the web engine refuses only root; this test runs as another user";
    m_environment.insert("DISPLAY", ":24");
    m_environment.remove("QTWEBENGINE_DISABLE_SANDBOX");
    m_environment.remove("QTWEBENGINE_CHROMIUM_FLAGS");
    const CommandResult result = cairns({"edit", m_folder.filePath("Site.cairnssite")}, m_environment);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err.toStdString(),
              "cairns edit: the web engine will not run as root with its sandbox on; run cairns edit as a normal "
              "user, or set QTWEBENGINE_DISABLE_SANDBOX=1 to turn the sandbox off (the pages shown are then not "
              "kept apart from the rest of the system)\n");
}

} // namespace
