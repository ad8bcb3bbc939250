#include "QJPublishCommand.h"

#include "QJExitCode.h"
#include "QJFrameworkLoader.h"
#include "document/QJSiteDocument.h"
#include "publish/QJPageCalls.h"
#include "publish/QJSitePublisher.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace {

using namespace QJExitCode;

const char *const usageText =
    "Usage: cairns publish PAGE.plist --out DIR [options]\n"
    "       cairns publish --site SITE --out DIR [--preview] [--html-...]\n"
    "\n"
    "Publishes a page, given as a saved-template property list, or every page of\n"
    "a site folder (SITE/site.plist) or a site document (SITE.cairnssite, see\n"
    "`cairns site`), into DIR. Each page goes to\n"
    "DIR/<location>/index.html (index.php when it needs PHP) with its files in\n"
    "the \"files\" folder beside it; shared files go to DIR/rw_common/plugins/cairns.\n"
    "Prints the path of every page written.\n"
    "\n"
    "Options:\n"
    "  --out DIR          The output folder (made when missing). Files the last\n"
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
    "  --verbose          Also show the framework's log lines on stderr.\n"
    "  --help             Show this help and exit.\n"
    "\n"
    "Exit codes: 0 published; 1 usage error; 2 input unreadable or refused\n"
    "(nothing written); 3 published with problems, one line each on stderr.\n";

struct Options
{
    QString page;
    QString site;
    QString out;
    std::optional<QString> pageID;
    std::optional<QString> location;
    std::optional<QString> title;
    QStringList libraries;
    bool preview = false;
    bool comments = false;
    bool indents = false;
    bool linebreaks = false;
    bool verbose = false;
    bool help = false;
};

// Parses the arguments; answers an error text for a usage error.
QString parse(const QStringList &arguments, Options &options)
{
    const QStringList valued = {"--out", "--site", "--page-id", "--location", "--title", "--library"};
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString argument = arguments.at(i);
        std::optional<QString> value;
        if (argument.startsWith(QLatin1String("--")) && argument.contains(QLatin1Char('='))) {
            value = argument.section(QLatin1Char('='), 1);
            argument = argument.section(QLatin1Char('='), 0, 0);
        }
        if (valued.contains(argument)) {
            if (!value) {
                if (i + 1 >= arguments.size())
                    return QStringLiteral("%1 needs a value").arg(argument);
                value = arguments.at(++i);
            }
            if (argument == QLatin1String("--out"))
                options.out = *value;
            else if (argument == QLatin1String("--site"))
                options.site = *value;
            else if (argument == QLatin1String("--page-id"))
                options.pageID = *value;
            else if (argument == QLatin1String("--location"))
                options.location = *value;
            else if (argument == QLatin1String("--title"))
                options.title = *value;
            else
                options.libraries << *value;
            continue;
        }
        if (value)
            return QStringLiteral("%1 takes no value").arg(argument);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            options.help = true;
        else if (argument == QLatin1String("--preview"))
            options.preview = true;
        else if (argument == QLatin1String("--html-comments"))
            options.comments = true;
        else if (argument == QLatin1String("--html-indents"))
            options.indents = true;
        else if (argument == QLatin1String("--html-linebreaks"))
            options.linebreaks = true;
        else if (argument == QLatin1String("--verbose"))
            options.verbose = true;
        else if (argument.startsWith(QLatin1Char('-')))
            return QStringLiteral("unknown option '%1'").arg(argument);
        else if (!options.page.isEmpty())
            return QStringLiteral("give one page file");
        else
            options.page = argument;
    }
    if (options.help)
        return QString();
    if (options.out.isEmpty())
        return QStringLiteral("--out DIR is required");
    if (options.page.isEmpty() == options.site.isEmpty())
        return QStringLiteral("give either a page file or --site SITE");
    if (!options.site.isEmpty() && (options.pageID || options.location || options.title || !options.libraries.isEmpty()))
        return QStringLiteral("--page-id, --location, --title and --library belong to the one-page form; "
                              "a site gives them in site.plist");
    return QString();
}

// The framework writes its log lines as info messages; a run shows them only
// when asked, so that stderr holds one line per problem.
QtMessageHandler previousHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtInfoMsg && previousHandler)
        previousHandler(type, context, message);
}

} // namespace

const char *QJPublishCommand::usage()
{
    return usageText;
}

int QJPublishCommand::run(QJFrameworkLoader &loader, const QStringList &arguments)
{
    Options options;
    const QString usageError = parse(arguments, options);
    if (options.help && usageError.isEmpty()) {
        std::fputs(usageText, stdout);
        return Ok;
    }
    if (!usageError.isEmpty()) {
        std::fprintf(stderr, "cairns publish: %s\n\n%s", qPrintable(usageError), usageText);
        return Usage;
    }
    QJPageCalls calls;
    QString error;
    if (!calls.resolve(loader, &error)) {
        std::fprintf(stderr, "cairns publish: %s\n", qPrintable(error));
        return Failure;
    }
    if (!options.verbose)
        previousHandler = qInstallMessageHandler(quietHandler);
    calls.setHTMLOutputSettings(options.comments ? 1 : -1, options.indents ? 1 : -1, options.linebreaks ? 1 : -1);

    // A site document holds its pages' trees already: they are opened, not built.
    const bool document = !options.site.isEmpty() && QJSiteDocument::isSiteDocument(options.site);
    QJSiteDescription site;
    QStringList errors;
    if (!options.site.isEmpty() && !document) {
        site = QJSiteDescription::read(calls, options.site, &errors);
    } else if (!document) {
        const QFileInfo page(options.page);
        site.libraries = options.libraries;
        site.pages << QJPageDescription{options.pageID.value_or(QStringLiteral("1")),
                                        options.title.value_or(page.completeBaseName()),
                                        options.location.value_or(QString()), page.absoluteFilePath()};
    }
    QJPublishReport report;
    if (document) {
        report = QJSiteDocument::publishDocument(loader, options.site, options.out, options.preview);
    } else if (errors.isEmpty()) {
        QJSitePublisher publisher(calls);
        publisher.setPreview(options.preview);
        report = publisher.publish(site, options.out);
    } else {
        for (const QString &line : errors)
            report.refuse(line);
    }
    if (!options.verbose)
        qInstallMessageHandler(previousHandler);
    for (const QString &line : report.lines())
        std::fprintf(stderr, "cairns publish: %s\n", qPrintable(line));
    for (const QString &path : report.publishedPages())
        std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
    return report.exitCode();
}
