/*
 * Runs `cairns publish`. It parses the options and checks that exactly one of a page file or
 * --site is given, then refuses the common mix-ups before any output is written: a folder given as
 * a page, a site.plist given as a page, or a file given to --site. After making the run's
 * temporary folder and resolving the page calls from the loader, it publishes in one of three
 * ways: a site document from its stored trees, a site folder from the description read from
 * site.plist, or one page from a description built out of the options. The report's problem lines
 * go to stderr, and the page paths and the summary go to stdout unless --quiet is given. The
 * report's exit code ends the run.
 */
#include "QJPublishCommand.h"

#include "QJCommandLine.h"
#include "QJExitCode.h"
#include "QJFrameworkLoader.h"
#include "QJFrameworkLog.h"
#include "QJRunTemporaryFolder.h"
#include "document/QJSiteDocument.h"
#include "document/QJThrowawayStores.h"
#include "publish/QJPageCalls.h"
#include "publish/QJSitePublisher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

namespace {

using namespace QJExitCode;

// The help given to QJCommandLine; every option it lists is one that run() adds below.
const char *const usageText =
    "Usage: cairns publish PAGE.plist --out DIR [options]\n"
    "       cairns publish --site SITE --out DIR [--preview] [--html-...]\n"
    "\n"
    "Publishes a page, given as a saved-template property list, or every page of\n"
    "a site folder (SITE/site.plist) or a site document (SITE.cairnssite, see\n"
    "`cairns site`), into DIR. Each page goes to\n"
    "DIR/<location>/index.html (index.php when it needs PHP) with its files in\n"
    "the \"files\" folder beside it; shared files go to DIR/rw_common/plugins/cairns.\n"
    "Prints the path of every page written, then one line with the number of\n"
    "pages and files written, the problems and the time taken.\n"
    "\n"
    "Options:\n"
    "  -o, --out DIR      The output folder (made when missing). Files the last\n"
    "                     publish wrote there and this one does not are removed.\n"
    "  --site SITE        Publish the site folder or site document SITE.\n"
    "  --page-id ID       The page's id (default 1): ASCII letters, digits, _ and -.\n"
    "  --location PATH    The page's folder under DIR (default: DIR itself).\n"
    "  --title TEXT       The page's title (default: the file's name).\n"
    "  --library DIR      A block library folder to build the page from (repeatable).\n"
    "  --preview          Export in preview mode instead of publish mode.\n"
    "  --html-comments    Write block comments into the markup (this run only).\n"
    "  --html-indents     Indent the markup (this run only).\n"
    "  --html-linebreaks  Break the markup into lines (this run only).\n"
    "  --quiet            Print the problems only.\n"
    "  --verbose          Also show the framework's log lines on stderr.\n"
    "  -h, --help         Show this help and exit.\n"
    "\n"
    "Each problem is one line on stderr naming the page, the block and the key,\n"
    "child or file concerned.\n"
    "\n"
    "Exit codes: 0 published; 1 usage error; 2 input unreadable or refused\n"
    "(nothing written); 3 published with problems, one line each on stderr;\n"
    "130 or 143 stopped by SIGINT (Ctrl+C) or SIGTERM, its temporary files removed.\n";

// An option that takes a value and has no description of its own, since usageText describes every
// option; valueName is the placeholder shown after the option's name.
QCommandLineOption valued(const QStringList &names, const char *valueName)
{
    return QCommandLineOption(names, QString(), QLatin1String(valueName));
}

} // namespace

int QJPublishCommand::run(QJFrameworkLoader &loader, const QStringList &arguments)
{
    // Started before parsing, so the summary's time covers the whole command, checks included.
    QElapsedTimer timer;
    timer.start();
    QJCommandLine commandLine(QStringLiteral("cairns publish"), usageText);
    const QCommandLineParser &parser = commandLine.parser();
    const QCommandLineOption out = valued({QStringLiteral("o"), QStringLiteral("out")}, "DIR");
    const QCommandLineOption siteOption = valued({QStringLiteral("site")}, "SITE");
    const QCommandLineOption pageID = valued({QStringLiteral("page-id")}, "ID");
    const QCommandLineOption location = valued({QStringLiteral("location")}, "PATH");
    const QCommandLineOption title = valued({QStringLiteral("title")}, "TEXT");
    const QCommandLineOption library = valued({QStringLiteral("library")}, "DIR");
    const QCommandLineOption preview(QStringLiteral("preview"));
    const QCommandLineOption comments(QStringLiteral("html-comments"));
    const QCommandLineOption indents(QStringLiteral("html-indents"));
    const QCommandLineOption linebreaks(QStringLiteral("html-linebreaks"));
    const QCommandLineOption quiet(QStringLiteral("quiet"));
    const QCommandLineOption verbose(QStringLiteral("verbose"));
    commandLine.addOptions({out, siteOption, pageID, location, title, library, preview, comments, indents, linebreaks,
                       quiet, verbose});
    // A value here ends the run with that code, as for --help or a parse error; none means go on.
    if (const std::optional<int> exitCode = commandLine.parse(arguments))
        return *exitCode;
    const QStringList pages = commandLine.positional();
    const QString site = parser.value(siteOption);
    if (pages.size() > 1)
        return commandLine.usageError(QStringLiteral("give one page file"));
    if (parser.value(out).isEmpty())
        return commandLine.usageError(QStringLiteral("--out DIR is required"));
    // True when both forms are given or neither is: a page with --site gives false == false, and
    // no page without --site gives true == true.
    if (pages.isEmpty() == site.isEmpty())
        return commandLine.usageError(QStringLiteral("give either a page file or --site SITE"));
    // These options describe the single page being built; with --site each page takes them from
    // site.plist instead.
    const bool pageOptions =
        parser.isSet(pageID) || parser.isSet(location) || parser.isSet(title) || parser.isSet(library);
    if (!site.isEmpty() && pageOptions)
        return commandLine.usageError(QStringLiteral("--page-id, --location, --title and --library belong to the "
                                                     "one-page form; a site gives them in site.plist"));
    // A page file that cannot be read refuses the run; a folder is most likely
    // a site folder given without --site, and a file given with it a page file.
    if (!pages.isEmpty() && QFileInfo(pages.first()).isDir()) {
        std::fprintf(stderr,
                     "cairns publish: %s is a folder, not a page file; --site publishes a site folder: cairns publish "
                     "--site %s --out DIR\n",
                     qPrintable(pages.first()), qPrintable(pages.first()));
        return Failure;
    }
    // A site folder's description is named site.plist; read as a page it is
    // an empty page.
    if (!pages.isEmpty() && QFileInfo(pages.first()).fileName() == QLatin1String("site.plist")) {
        // The hint names the folder holding site.plist: "web/site.plist" suggests "--site web".
        const QString folder = QFileInfo(pages.first()).path();
        std::fprintf(stderr,
                     "cairns publish: %s describes a site folder, not a page; --site publishes the site folder: "
                     "cairns publish --site %s --out DIR\n",
                     qPrintable(pages.first()), qPrintable(folder));
        return Failure;
    }
    // A site document is a folder (NAME.cairnssite), so any plain file given to --site is taken
    // for a page file.
    if (!site.isEmpty() && QFileInfo(site).isFile()) {
        std::fprintf(stderr,
                     "cairns publish: %s is a file, not a site folder or site document; a page file is published "
                     "without --site: cairns publish %s --out DIR\n",
                     qPrintable(site), qPrintable(site));
        return Failure;
    }

    // The pages' temporary folders go with the run, also when a signal stops it.
    const QJRunTemporaryFolder temporaryFolder(QStringLiteral("cairns-publish"));
    // Resolves the framework's page functions through the loader; failing here returns Failure
    // before the output folder is touched.
    QJPageCalls calls;
    QString error;
    if (!calls.resolve(loader, &error)) {
        std::fprintf(stderr, "cairns publish: %s\n", qPrintable(error));
        return Failure;
    }
    // Held until run() returns, so the framework's log lines reach stderr during publishing only
    // with --verbose.
    const QJFrameworkLog log(parser.isSet(verbose));
    // Each of the three flags passes 1 when it is given and -1 when it is not.
    calls.setHTMLOutputSettings(parser.isSet(comments) ? 1 : -1, parser.isSet(indents) ? 1 : -1,
                                parser.isSet(linebreaks) ? 1 : -1);

    // A site document holds its pages' trees already: they are opened, not built.
    const bool document = !site.isEmpty() && QJSiteDocument::isSiteDocument(site);
    // Stays empty for a site document, whose pages come from the document itself.
    QJSiteDescription description;
    QStringList errors;
    if (!site.isEmpty() && !document) {
        // Reading collects each problem in site.plist into errors instead of stopping, so every
        // problem can be refused below.
        description = QJSiteDescription::read(calls, site, &errors);
    } else if (!document) {
        // The one-page form: the id defaults to "1" and the title to the file's completeBaseName
        // ("home.page.plist" gives "home.page"). An empty location means DIR itself, and the
        // page's folder is the one holding the file.
        const QFileInfo page(pages.first());
        description.libraries = parser.values(library);
        description.folder = page.absolutePath();
        description.pages << QJPageDescription{parser.isSet(pageID) ? parser.value(pageID) : QStringLiteral("1"),
                                               parser.isSet(title) ? parser.value(title) : page.completeBaseName(),
                                               parser.value(location), page.absoluteFilePath()};
    }
    // Filled by exactly one of the three branches below; its lines, pages and exit code drive the
    // output.
    QJPublishReport report;
    // The page files' pictures travel through stores that end with the run.
    QJThrowawayStores stores(loader);
    if (document) {
        // A site document is published through its own call path, so calls, stores and errors are
        // not used for it.
        report = QJSiteDocument::publishDocument(loader, site, parser.value(out), parser.isSet(preview));
    } else if (errors.isEmpty()) {
        QJSitePublisher publisher(calls);
        publisher.setPreview(parser.isSet(preview));
        publisher.setStores(&stores);
        report = publisher.publish(description, parser.value(out));
    } else {
        // Any error from site.plist refuses the whole run: each line becomes a refusal and no page
        // is published.
        for (const QString &line : errors)
            report.refuse(line);
    }
    // Problem lines are printed even with --quiet, which hides only the page paths and the
    // summary.
    for (const QString &line : report.lines())
        std::fprintf(stderr, "cairns publish: %s\n", qPrintable(line));
    if (!parser.isSet(quiet)) {
        for (const QString &path : report.publishedPages())
            std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
        // The summary counts pages, files and problems, and gives the time measured since the
        // command started.
        std::printf("%s\n", qPrintable(report.summary(timer.elapsed())));
    }
    // The report chooses the code: Ok, Problems when it holds problems, or Failure when something
    // was refused.
    return report.exitCode();
}
