/*
 * Runs `cairns site new|open|save` on a site document. run() checks the sub-command's name against
 * verbs, and parse() reads that verb's own options into Options. A QJSiteDocument resolved through
 * the loader is then handed to newCommand, openCommand or saveCommand. newCommand gathers pages
 * from a site folder or from --page titles, creates the document, adds each page while collecting
 * refusals, and saves only when none remain. openCommand prints one report per page, and
 * saveCommand saves again and names the pages whose damaged originals were kept. Each returns Ok,
 * Problems or Failure, and its messages go to stderr prefixed "cairns site:".
 */
#include "QJSiteCommand.h"

#include "QJCommandLine.h"
#include "QJExitCode.h"
#include "QJFrameworkLog.h"
#include "document/QJDocumentIndex.h"
#include "document/QJSiteDocument.h"
#include "publish/QJPageProblem.h"
#include "publish/QJSiteDescription.h"
#include "publish/QJSitePublisher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

using namespace QJExitCode;

// The help for `cairns site` alone, used when checking the sub-command's name.
const char *const usageText =
    "Usage: cairns site new <doc> [--from <site folder>] [--page <title>]... [--library <dir>]...\n"
    "       cairns site open <doc> [--tree] [--log <page id>]\n"
    "       cairns site save <doc> [--as <path>]\n"
    "\n"
    "Makes, opens and saves a site document: a folder <name>.cairnssite holding\n"
    "document.plist and one container folder per page under pages/.\n"
    "\n"
    "  new    Makes a new document from a site folder or with empty pages.\n"
    "  open   Opens the document and prints what each page holds.\n"
    "  save   Opens the document and saves it again.\n"
    "\n"
    "Each sub-command answers --help with its own options (cairns site new --help).\n"
    "Every sub-command takes --verbose, which also shows the framework's log\n"
    "lines (the document stores' logs among them) on stderr.\n"
    "\n"
    "Exit codes: 0 done; 1 usage; 2 the document cannot be opened or saved (it\n"
    "is left unchanged); 3 done, but a page's saved data was damaged and its\n"
    "original is kept as a recovery copy, or (new) a page of the site folder\n"
    "has problems, as `cairns publish` reports them.\n";

// The help for `new`, paired with its name in verbs and given to QJCommandLine by parse().
const char *const newUsageText =
    "Usage: cairns site new <doc> [--from <site folder>] [--page <title>]... [--library <dir>]...\n"
    "\n"
    "Makes a new site document <doc> (a folder, usually named <name>.cairnssite),\n"
    "from a site folder's site.plist and its pages' saved-template files (--from),\n"
    "or with empty pages, one per --page title (one \"Home\" page when none is\n"
    "given). Problems in the pages' files are reported as `cairns publish`\n"
    "reports them; a page none of whose blocks `cairns edit` can select (no\n"
    "item has \"mutable\" true) is named too, without changing the exit code.\n"
    "\n"
    "Options:\n"
    "  --from SITE      The site folder to make the document from.\n"
    "  --page TITLE     An empty page with this title (repeatable).\n"
    "  --library DIR    A block library folder (repeatable).\n"
    "  --verbose        Also show the framework's log lines on stderr.\n"
    "  -h, --help       Show this help and exit.\n"
    "\n"
    "Exit codes: 0 made; 1 usage; 2 the document cannot be made; 3 made, but a\n"
    "page of the site folder has problems, as `cairns publish` reports them.\n";

// The help for `open`; openCommand also reuses it to report an unknown --log id as a usage error.
const char *const openUsageText =
    "Usage: cairns site open <doc> [--tree] [--log <page id>]\n"
    "\n"
    "Opens the document (restoring it from a whole copy an interrupted save left\n"
    "beside it) and prints per page its id, title, node count, images found and\n"
    "missing, the build that saved it, whether its saved data was damaged, and\n"
    "its recovery copies.\n"
    "\n"
    "Options:\n"
    "  --tree           Print each page's tree.\n"
    "  --log ID         Print the store log of the page with this id.\n"
    "  --verbose        Also show the framework's log lines on stderr.\n"
    "  -h, --help       Show this help and exit.\n"
    "\n"
    "Exit codes: 0 opened; 1 usage; 2 the document cannot be opened; 3 a page's\n"
    "saved data was damaged.\n";

// The help for `save`, paired with its name in verbs.
const char *const saveUsageText =
    "Usage: cairns site save <doc> [--as <path>]\n"
    "\n"
    "Opens the document and saves it again through the full save, to its own\n"
    "place or to another.\n"
    "\n"
    "Options:\n"
    "  --as PATH        Save to PATH, which becomes the document's place.\n"
    "  --verbose        Also show the framework's log lines on stderr.\n"
    "  -h, --help       Show this help and exit.\n"
    "\n"
    "Exit codes: 0 saved; 1 usage; 2 the document cannot be opened or saved (it\n"
    "is left unchanged); 3 saved, but a page's saved data was damaged and its\n"
    "original is kept as a recovery copy.\n";

// What parse() reads for one verb. Only the fields of that verb's options are set, and the rest
// keep their defaults.
struct Options
{
    QString verb;
    QString document;
    QString from;
    QStringList pages;
    QStringList libraries;
    bool tree = false;
    // Empty when --log is not given; set, even to an empty id, when it is.
    std::optional<QString> logPage;
    // Empty when --as is not given; passed to save() as it stands.
    QString as;
    bool verbose = false;
};

// A sub-command's name and its help text; verbs lists the three sub-commands.
struct Verb
{
    const char *name;
    const char *help;
};

// The order here is the order of the names run() passes to checkSubCommand.
const Verb verbs[] = {{"new", newUsageText}, {"open", openUsageText}, {"save", saveUsageText}};

// Reads the arguments after the verb into *options; answers the exit code to
// end with, or none to run.
std::optional<int> parse(const Verb &verb, const QStringList &arguments, Options *options)
{
    options->verb = QLatin1String(verb.name);
    // Named "cairns site <verb>" so that errors and help name the sub-command.
    QJCommandLine commandLine(QStringLiteral("cairns site ") + options->verb, verb.help);
    const QCommandLineParser &parser = commandLine.parser();
    const QCommandLineOption from(QStringLiteral("from"), QString(), QStringLiteral("SITE"));
    const QCommandLineOption page(QStringLiteral("page"), QString(), QStringLiteral("TITLE"));
    const QCommandLineOption library(QStringLiteral("library"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption tree(QStringLiteral("tree"));
    const QCommandLineOption log(QStringLiteral("log"), QString(), QStringLiteral("ID"));
    const QCommandLineOption as(QStringLiteral("as"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption verbose(QStringLiteral("verbose"));
    // Only the verb's own options are added, so the parser does not know another verb's option,
    // such as --tree given to new.
    if (options->verb == QLatin1String("new"))
        commandLine.addOptions({from, page, library});
    else if (options->verb == QLatin1String("open"))
        commandLine.addOptions({tree, log});
    else
        commandLine.addOptions({as});
    // --verbose is added for every verb.
    commandLine.addOptions({verbose});
    if (const std::optional<int> exitCode = commandLine.parse(arguments))
        return *exitCode;
    // Every verb takes exactly one document path; zero and two or more paths get different
    // messages.
    const QStringList documents = commandLine.positional();
    if (documents.size() != 1)
        return commandLine.usageError(documents.isEmpty() ? QStringLiteral("give a document")
                                                          : QStringLiteral("give exactly one document"));
    options->document = documents.first();
    options->verbose = parser.isSet(verbose);
    if (options->verb == QLatin1String("new")) {
        options->from = parser.value(from);
        options->pages = parser.values(page);
        options->libraries = parser.values(library);
    } else if (options->verb == QLatin1String("open")) {
        options->tree = parser.isSet(tree);
        if (parser.isSet(log))
            options->logPage = parser.value(log);
    } else {
        options->as = parser.value(as);
    }
    // Only new fills from and pages, so this check can only fire for new.
    if (!options->from.isEmpty() && !options->pages.isEmpty())
        return commandLine.usageError(
            QStringLiteral("--from and --page cannot be combined: a site folder names its pages"));
    return std::nullopt;
}

// Prints the message with the command's prefix and answers Failure for the caller to return.
int failure(const QString &message)
{
    std::fprintf(stderr, "cairns site: %s\n", qPrintable(message));
    return Failure;
}

// Each line goes to stderr with the same prefix; an empty list prints nothing.
void printWarnings(const QStringList &lines)
{
    for (const QString &line : lines)
        std::fprintf(stderr, "cairns site: %s\n", qPrintable(line));
}

// Names the page as publishing names it and points at its template file, so the missing key can be
// added there.
QString noSelectableBlockLine(const QJPageDescription &page)
{
    return QStringLiteral("%1: cairns edit can select none of its blocks: no item of %2 has \"mutable\" true; add "
                          "<key>mutable</key><true/> to each block the editor should change")
        .arg(QJPageProblem::pageName(page), QDir::toNativeSeparators(page.templatePath));
}

// A location for an empty page from its title: lower-case ASCII letters and
// digits joined by "-".
QString locationForTitle(const QString &title, const QString &id)
{
    // Worked example: "About Us & Team!" becomes "about-us-team-". Separators are added only after
    // a kept character and never twice, so "&" adds nothing, and the trailing "-" is chopped to
    // give "about-us-team".
    QString location;
    for (const QChar c : title.toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            location += c;
        else if (!location.isEmpty() && !location.endsWith(QLatin1Char('-')))
            location += QLatin1Char('-');
    }
    while (location.endsWith(QLatin1Char('-')))
        location.chop(1);
    // A title with no ASCII letter or digit, such as "日本", falls back to "page-" plus the id, e.g.
    // "page-3".
    return location.isEmpty() ? QStringLiteral("page-") + id : location;
}

int newCommand(QJSiteDocument &document, const Options &options)
{
    QStringList libraries = options.libraries;
    QList<QJPageDescription> pages;
    // The default title is the document's name without its suffix: "Blog.cairnssite" gives "Blog".
    QString title = QFileInfo(options.document).completeBaseName();
    QString siteFolder;
    if (!options.from.isEmpty()) {
        QStringList errors;
        const QJSiteDescription site = QJSiteDescription::read(document.pageCalls(), options.from, &errors);
        // The site's own consistency check adds its lines to the reading errors; any line, or a
        // site with no pages, fails the command.
        errors << site.check();
        if (!errors.isEmpty() || site.pages.isEmpty()) {
            printWarnings(errors);
            return failure(QStringLiteral("cannot read the site folder %1").arg(options.from));
        }
        title = site.title;
        // The site's libraries come first, followed by those from --library.
        libraries = site.libraries + libraries;
        pages = site.pages;
        siteFolder = site.folder;
    } else {
        // Without --page there is one "Home" page. Ids count from 1, the first page gets an empty
        // location, and each later page gets one from its title: "Home", "About" give "" and
        // "about".
        const QStringList titles = options.pages.isEmpty() ? QStringList(QStringLiteral("Home")) : options.pages;
        for (qsizetype i = 0; i < titles.size(); ++i) {
            const QString id = QString::number(i + 1);
            pages << QJPageDescription{id, titles[i], i == 0 ? QString() : locationForTitle(titles[i], id), QString()};
        }
    }
    // Creating the document uses the library list, so a missing library folder shows up among its
    // warnings from here on.
    if (!document.create(options.document, title, libraries))
        return failure(document.errorString());
    // What `cairns publish` refuses of the same site (a library folder missing,
    // a block type no library holds) leaves the document unmade; what it
    // reports makes this exit 3 too.
    QStringList refusals = document.missingLibraries();
    bool problems = document.warnings().size() > refusals.size();
    for (const QString &line : document.warnings()) {
        if (!refusals.contains(line))
            printWarnings({line});
    }
    for (const QJPageDescription &page : pages) {
        // Stays empty for an empty page, which has no template file.
        QByteArray plist;
        if (!page.templatePath.isEmpty()) {
            QFile file(page.templatePath);
            // A page file that cannot be read fails the whole command at once.
            if (!file.open(QIODevice::ReadOnly)) {
                printWarnings({QStringLiteral("%1: cannot read the page file %2: %3")
                                   .arg(QJPageProblem::pageName(page), page.templatePath, file.errorString())});
                return failure(QStringLiteral("%1 is not made").arg(options.document));
            }
            plist = file.readAll();
        }
        QList<QJPageProblem> pageProblems;
        // addPage reports the page's problems into pageProblems; a false return means the page
        // could not be added at all.
        if (!document.addPage(page.id, page.title, page.location, plist, &pageProblems, siteFolder,
                              page.templatePath)) {
            printWarnings({document.errorString()});
            return failure(QStringLiteral("%1 is not made").arg(options.document));
        }
        // A block type no library holds refuses, named as publishing names it.
        QStringList named;
        // A missing block type becomes a refusal and its uid is noted, so the check that follows
        // does not report it twice. Every other problem prints now and makes the exit Problems.
        for (const QJPageProblem &problem : pageProblems) {
            if (problem.kind == QJPageProblem::Kind::MissingBlockType) {
                refusals << problem.line(page, libraries);
                named << problem.blockUid;
            } else {
                std::fprintf(stderr, "cairns site: %s\n", qPrintable(problem.line(page, libraries)));
                problems = true;
            }
        }
        // The handle of the page just added, taken as the last entry of pages().
        QJPageHandle *handle = document.pages().last().handle;
        // Block types the page calls still cannot find, beyond those addPage named, get the line
        // publishing would print for them.
        for (const QString &uid : document.pageCalls().missingBlockTypes(handle)) {
            if (!named.contains(uid))
                refusals << QJSitePublisher::missingBlockTypeLine(page, uid);
        }
        // A page file written by hand often leaves "mutable" out, and then every
        // block is a fixed part of the page. That changes nothing published, so
        // it is said without making the run fail.
        int blocks = 0;
        // Warns only when the page has blocks and none of them is selectable; a page with no
        // blocks says nothing.
        if (document.pageCalls().selectableNodeCount(handle, &blocks) == 0 && blocks > 0)
            printWarnings({noSelectableBlockLine(page)});
    }
    // Refusals are checked only after every page is added, so all of them print together; the
    // document is then not saved and the command fails.
    if (!refusals.isEmpty()) {
        printWarnings(refusals);
        return failure(QStringLiteral("%1 is not made").arg(options.document));
    }
    if (!document.save())
        return failure(document.errorString());
    // Reports the document's path and how many pages were added.
    std::printf("created %s with %lld page(s)\n", qPrintable(document.path()), qlonglong(document.pages().size()));
    // Problems when any page problem or extra creation warning was printed; Ok otherwise.
    return problems ? Problems : Ok;
}

// A value that is not an array gives an empty list, and an item that is not a string gives an
// empty string.
QStringList textList(const QJsonValue &value)
{
    QStringList texts;
    for (const QJsonValue &item : value.toArray())
        texts << item.toString();
    return texts;
}

int openCommand(QJSiteDocument &document, const Options &options)
{
    // Opening may fail; the error is printed and Failure returned.
    if (!document.open(options.document))
        return failure(document.errorString());
    printWarnings(document.warnings());
    // The --log page is found before anything is printed, so an unknown id ends the command as a
    // usage error with no page output. With duplicate ids the last match wins.
    const QJSiteDocument::Page *logged = nullptr;
    if (options.logPage) {
        for (const QJSiteDocument::Page &page : document.pages()) {
            if (page.entry.id == *options.logPage)
                logged = &page;
        }
        if (!logged)
            return QJCommandLine(QStringLiteral("cairns site open"), openUsageText)
                .usageError(QStringLiteral("the document has no page with the id \"%1\"").arg(*options.logPage));
    }
    std::printf("document %s \"%s\" (%lld page(s))\n", qPrintable(document.path()), qPrintable(document.index().title),
                qlonglong(document.pages().size()));
    bool damaged = false;
    for (const QJSiteDocument::Page &page : document.pages()) {
        // The third argument is false here and true only for the logged page below, whose "log"
        // value is the one read.
        const QJsonObject report = document.report(page, options.tree, false);
        const QStringList found = textList(report.value(QStringLiteral("imagesFound")));
        const QStringList missing = textList(report.value(QStringLiteral("imagesMissing")));
        const QJsonValue savedBuild = report.value(QStringLiteral("savedBuild"));
        // Any damaged page makes the command end with Problems, after every page is printed.
        damaged = damaged || page.damaged;
        std::printf("page %s \"%s\" in %s\n", qPrintable(page.entry.id), qPrintable(page.title),
                    qPrintable(page.entry.folder));
        std::printf("  location: \"%s\"\n", qPrintable(page.location));
        std::printf("  nodes: %d\n", report.value(QStringLiteral("nodeCount")).toInt());
        std::printf("  images: %lld found, %lld missing%s%s\n", qlonglong(found.size()), qlonglong(missing.size()),
                    missing.isEmpty() ? "" : ": ", qPrintable(missing.join(QStringLiteral(", "))));
        // A JSON number reads as a double, so anything else, or a missing key, prints "none".
        std::printf("  saved with build: %s\n",
                    savedBuild.isDouble() ? qPrintable(QString::number(savedBuild.toInteger())) : "none");
        std::printf("  damaged: %s\n",
                    page.damaged ? "yes, its saved data could not be read whole; the next save keeps the original as "
                                   "a recovery copy"
                                 : "no");
        if (!page.entry.recovery.isEmpty())
            std::printf("  recovery copies: %s\n", qPrintable(page.entry.recovery.join(QStringLiteral(", "))));
        // The tree text is printed as it stands, with no newline added.
        if (options.tree)
            std::printf("%s", qPrintable(report.value(QStringLiteral("tree")).toString()));
    }
    // The store log is printed once, after every page's report.
    if (logged)
        std::printf("%s", qPrintable(document.report(*logged, false, true).value(QStringLiteral("log")).toString()));
    return damaged ? Problems : Ok;
}

int saveCommand(QJSiteDocument &document, const Options &options)
{
    if (!document.open(options.document))
        return failure(document.errorString());
    // Warnings from opening are printed before saving, and the list is printed again once the save
    // is done.
    printWarnings(document.warnings());
    // The ids of the pages marked damaged in the opened document.
    QStringList kept;
    for (const QJSiteDocument::Page &page : document.pages()) {
        if (page.damaged)
            kept << page.entry.id;
    }
    if (!document.save(options.as))
        return failure(document.errorString());
    printWarnings(document.warnings());
    std::printf("saved %s\n", qPrintable(document.path()));
    for (const QJSiteDocument::Page &page : document.pages()) {
        if (kept.contains(page.entry.id))
            std::printf("page %s was damaged; its original is kept in %s\n", qPrintable(page.entry.id),
                        qPrintable(page.entry.recovery.value(page.entry.recovery.size() - 1)));
    }
    // Saving with any damaged page ends with Problems even though the save succeeded.
    return kept.isEmpty() ? Ok : Problems;
}

} // namespace

int QJSiteCommand::run(QJFrameworkLoader &loader, const QStringList &arguments)
{
    // value(0) gives an empty name when no arguments are given, which checkSubCommand answers.
    const QString name = arguments.value(0);
    QStringList names;
    for (const Verb &verb : verbs)
        names << QLatin1String(verb.name);
    if (const std::optional<int> exitCode =
            QJCommandLine(QStringLiteral("cairns site"), usageText).checkSubCommand(name, names))
        return *exitCode;
    // Reached only when checkSubCommand answered none, so name is taken to be one of the verbs and
    // the result is dereferenced without a check.
    const Verb *verb = std::find_if(std::begin(verbs), std::end(verbs),
                                    [&](const Verb &candidate) { return name == QLatin1String(candidate.name); });
    Options options;
    // mid(1) drops the verb so that parse() sees only its options and the document.
    if (const std::optional<int> exitCode = parse(*verb, arguments.mid(1), &options))
        return *exitCode;
    // Held for the rest of the command, so framework log lines reach stderr only with --verbose.
    const QJFrameworkLog log(options.verbose);
    QJSiteDocument document(loader);
    // The document's framework calls must resolve before any verb can run.
    if (!document.resolve())
        return failure(document.errorString());
    // Anything other than new or open is save, the only verb left after the name check.
    if (options.verb == QLatin1String("new"))
        return newCommand(document, options);
    if (options.verb == QLatin1String("open"))
        return openCommand(document, options);
    return saveCommand(document, options);
}
