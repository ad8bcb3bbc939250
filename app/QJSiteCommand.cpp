#include "QJSiteCommand.h"

#include "QJExitCode.h"
#include "document/QJDocumentIndex.h"
#include "document/QJSiteDocument.h"
#include "publish/QJSiteDescription.h"
#include "publish/QJSitePublisher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>
#include <optional>

namespace {

using namespace QJExitCode;

const char *const usageText =
    "Usage: cairns site new <doc> [--from <site folder>] [--page <title>]... [--library <dir>]...\n"
    "       cairns site open <doc> [--tree] [--log <page id>]\n"
    "       cairns site save <doc> [--as <path>]\n"
    "\n"
    "Makes, opens and saves a site document: a folder <name>.cairnssite holding\n"
    "document.plist and one container folder per page under pages/.\n"
    "\n"
    "  new    Makes a new document, from a site folder's site.plist and its\n"
    "         pages' saved-template files (--from), or with empty pages, one per\n"
    "         --page title (one \"Home\" page when none is given). --library adds a\n"
    "         block library folder.\n"
    "  open   Opens the document (restoring it from a whole copy an interrupted\n"
    "         save left beside it) and prints per page its id, title, node\n"
    "         count, images found and missing, the build that saved it, whether\n"
    "         its saved data was damaged, and its recovery copies. --tree prints\n"
    "         each page's tree; --log prints one page's store log.\n"
    "  save   Opens the document and saves it again through the full save, to\n"
    "         its own place or to --as <path>.\n"
    "\n"
    "Every sub-command takes --verbose, which also shows the framework's log\n"
    "lines (the document stores' logs among them) on stderr.\n"
    "\n"
    "Exit codes: 0 done; 1 usage; 2 the document cannot be opened or saved (it\n"
    "is left unchanged); 3 done, but a page's saved data was damaged and its\n"
    "original is kept as a recovery copy, or (new) a page of the site folder\n"
    "has problems, as `cairns publish` reports them.\n";

struct Options
{
    QString verb;
    QString document;
    QString from;
    QStringList pages;
    QStringList libraries;
    bool tree = false;
    std::optional<QString> logPage;
    QString as;
    bool verbose = false;
};

int usageError(const QString &message)
{
    std::fprintf(stderr, "cairns site: %s\n\n%s", qPrintable(message), usageText);
    return Usage;
}

// Parses the arguments after "site"; a message on a usage error.
std::optional<QString> parse(const QStringList &arguments, Options *options)
{
    options->verb = arguments.value(0);
    const QStringList known = {"new", "open", "save"};
    if (!known.contains(options->verb))
        return QStringLiteral("unknown or missing sub-command '%1'").arg(options->verb);
    const QMap<QString, QStringList> valued = {{QStringLiteral("new"), {"--from", "--page", "--library"}},
                                               {QStringLiteral("open"), {"--log"}},
                                               {QStringLiteral("save"), {"--as"}}};
    const QMap<QString, QStringList> flags = {{QStringLiteral("open"), {"--tree"}}};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (valued[options->verb].contains(argument)) {
            if (i + 1 >= arguments.size())
                return QStringLiteral("%1 needs a value").arg(argument);
            const QString value = arguments[++i];
            if (argument == QLatin1String("--from"))
                options->from = value;
            else if (argument == QLatin1String("--page"))
                options->pages << value;
            else if (argument == QLatin1String("--library"))
                options->libraries << value;
            else if (argument == QLatin1String("--log"))
                options->logPage = value;
            else
                options->as = value;
        } else if (flags[options->verb].contains(argument)) {
            options->tree = true;
        } else if (argument == QLatin1String("--verbose")) {
            options->verbose = true;
        } else if (argument.startsWith(QLatin1String("--"))) {
            return QStringLiteral("unknown option '%1' for site %2").arg(argument, options->verb);
        } else if (options->document.isEmpty()) {
            options->document = argument;
        } else {
            return QStringLiteral("give exactly one document");
        }
    }
    if (options->document.isEmpty())
        return QStringLiteral("give a document");
    if (!options->from.isEmpty() && !options->pages.isEmpty())
        return QStringLiteral("--from and --page cannot be combined: a site folder names its pages");
    return std::nullopt;
}

QtMessageHandler previousHandler = nullptr;

// The framework writes its log lines as info messages; they stay out of the
// way unless asked for.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtInfoMsg && previousHandler)
        previousHandler(type, context, message);
}

int failure(const QString &message)
{
    std::fprintf(stderr, "cairns site: %s\n", qPrintable(message));
    return Failure;
}

void printWarnings(const QStringList &lines)
{
    for (const QString &line : lines)
        std::fprintf(stderr, "cairns site: %s\n", qPrintable(line));
}

// A location for an empty page from its title: lower-case ASCII letters and
// digits joined by "-".
QString locationForTitle(const QString &title, const QString &id)
{
    QString location;
    for (const QChar c : title.toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            location += c;
        else if (!location.isEmpty() && !location.endsWith(QLatin1Char('-')))
            location += QLatin1Char('-');
    }
    while (location.endsWith(QLatin1Char('-')))
        location.chop(1);
    return location.isEmpty() ? QStringLiteral("page-") + id : location;
}

int newCommand(QJSiteDocument &document, const Options &options)
{
    QStringList libraries = options.libraries;
    QList<QJPageDescription> pages;
    QString title = QFileInfo(options.document).completeBaseName();
    if (!options.from.isEmpty()) {
        QStringList errors;
        const QJSiteDescription site = QJSiteDescription::read(document.pageCalls(), options.from, &errors);
        errors << site.check();
        if (!errors.isEmpty() || site.pages.isEmpty()) {
            printWarnings(errors);
            return failure(QStringLiteral("cannot read the site folder %1").arg(options.from));
        }
        title = site.title;
        libraries = site.libraries + libraries;
        pages = site.pages;
    } else {
        const QStringList titles = options.pages.isEmpty() ? QStringList(QStringLiteral("Home")) : options.pages;
        for (qsizetype i = 0; i < titles.size(); ++i) {
            const QString id = QString::number(i + 1);
            pages << QJPageDescription{id, titles[i], i == 0 ? QString() : locationForTitle(titles[i], id), QString()};
        }
    }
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
        QByteArray plist;
        if (!page.templatePath.isEmpty()) {
            QFile file(page.templatePath);
            if (!file.open(QIODevice::ReadOnly))
                return failure(QStringLiteral("page %1: cannot read %2").arg(page.id, page.templatePath));
            plist = file.readAll();
        }
        QStringList pageProblems;
        if (!document.addPage(page.id, page.title, page.location, plist, &pageProblems))
            return failure(document.errorString());
        for (const QString &problem : pageProblems)
            std::fprintf(stderr, "cairns site: page %s: %s\n", qPrintable(page.id), qPrintable(problem));
        problems = problems || !pageProblems.isEmpty();
        for (const QString &uid : document.pageCalls().missingBlockTypes(document.pages().last().handle))
            refusals << QJSitePublisher::missingBlockTypeLine(page.id, uid);
    }
    if (!refusals.isEmpty()) {
        printWarnings(refusals);
        return failure(QStringLiteral("%1 is not made").arg(options.document));
    }
    if (!document.save())
        return failure(document.errorString());
    std::printf("created %s with %lld page(s)\n", qPrintable(document.path()), qlonglong(document.pages().size()));
    return problems ? Problems : Ok;
}

QStringList textList(const QJsonValue &value)
{
    QStringList texts;
    for (const QJsonValue &item : value.toArray())
        texts << item.toString();
    return texts;
}

int openCommand(QJSiteDocument &document, const Options &options)
{
    if (!document.open(options.document))
        return failure(document.errorString());
    printWarnings(document.warnings());
    const QJSiteDocument::Page *logged = nullptr;
    if (options.logPage) {
        for (const QJSiteDocument::Page &page : document.pages()) {
            if (page.entry.id == *options.logPage)
                logged = &page;
        }
        if (!logged)
            return usageError(QStringLiteral("the document has no page '%1'").arg(*options.logPage));
    }
    std::printf("document %s \"%s\" (%lld page(s))\n", qPrintable(document.path()), qPrintable(document.index().title),
                qlonglong(document.pages().size()));
    bool damaged = false;
    for (const QJSiteDocument::Page &page : document.pages()) {
        const QJsonObject report = document.report(page, options.tree, false);
        const QStringList found = textList(report.value(QStringLiteral("imagesFound")));
        const QStringList missing = textList(report.value(QStringLiteral("imagesMissing")));
        const QJsonValue savedBuild = report.value(QStringLiteral("savedBuild"));
        damaged = damaged || page.damaged;
        std::printf("page %s \"%s\" in %s\n", qPrintable(page.entry.id), qPrintable(page.title),
                    qPrintable(page.entry.folder));
        std::printf("  location: \"%s\"\n", qPrintable(page.location));
        std::printf("  nodes: %d\n", report.value(QStringLiteral("nodeCount")).toInt());
        std::printf("  images: %lld found, %lld missing%s%s\n", qlonglong(found.size()), qlonglong(missing.size()),
                    missing.isEmpty() ? "" : ": ", qPrintable(missing.join(QStringLiteral(", "))));
        std::printf("  saved with build: %s\n",
                    savedBuild.isDouble() ? qPrintable(QString::number(savedBuild.toInteger())) : "none");
        std::printf("  damaged: %s\n",
                    page.damaged ? "yes, its saved data could not be read whole; the next save keeps the original as "
                                   "a recovery copy"
                                 : "no");
        if (!page.entry.recovery.isEmpty())
            std::printf("  recovery copies: %s\n", qPrintable(page.entry.recovery.join(QStringLiteral(", "))));
        if (options.tree)
            std::printf("%s", qPrintable(report.value(QStringLiteral("tree")).toString()));
    }
    if (logged)
        std::printf("%s", qPrintable(document.report(*logged, false, true).value(QStringLiteral("log")).toString()));
    return damaged ? Problems : Ok;
}

int saveCommand(QJSiteDocument &document, const Options &options)
{
    if (!document.open(options.document))
        return failure(document.errorString());
    printWarnings(document.warnings());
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
    return kept.isEmpty() ? Ok : Problems;
}

} // namespace

const char *QJSiteCommand::usage()
{
    return usageText;
}

int QJSiteCommand::run(QJFrameworkLoader &loader, const QStringList &arguments)
{
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        std::fputs(usageText, stdout);
        return Ok;
    }
    Options options;
    if (const std::optional<QString> error = parse(arguments, &options))
        return usageError(*error);
    if (!options.verbose)
        previousHandler = qInstallMessageHandler(quietHandler);
    int exitCode;
    {
        QJSiteDocument document(loader);
        if (!document.resolve())
            exitCode = failure(document.errorString());
        else if (options.verb == QLatin1String("new"))
            exitCode = newCommand(document, options);
        else if (options.verb == QLatin1String("open"))
            exitCode = openCommand(document, options);
        else
            exitCode = saveCommand(document, options);
    }
    if (!options.verbose)
        qInstallMessageHandler(previousHandler);
    return exitCode;
}
