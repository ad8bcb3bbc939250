/*
 * Runs `cairns library` and its four verbs. parse() checks the verb and options into an Options
 * value, Calls resolves the framework's library entry points, and each --library folder is loaded.
 * Then runVerb() calls the one entry point the verb needs and prints its text. Framework texts and
 * errors pass through QJFrameworkTexts so that they are freed, and a uid near a mistyped one is
 * suggested on failure. A missing library folder does not stop the verb but turns its success into
 * Problems.
 */
#include "QJLibraryCommand.h"

#include "QJClosestName.h"
#include "QJCommandLine.h"
#include "QJExitCode.h"
#include "QJFrameworkLoader.h"
#include "QJFrameworkLog.h"
#include "QJFrameworkTexts.h"
#include "framework/QJLibraryEntryPoints.h"
#include "framework/QJPageEntryPoints.h"

#include <QFile>

#include <cstdio>
#include <functional>
#include <optional>

namespace {

using namespace QJExitCode;

const char *const usageText =
    "Usage: cairns library list [--type all|cairn|template|media] [--hidden] [--paths] [--library <dir>]...\n"
    "       cairns library search <text> [--type ...] [--hidden] [--paths] [--library <dir>]...\n"
    "       cairns library show <uid | bundle path> [--library <dir>]...\n"
    "       cairns library uninstall <uid | bundle path> [--library <dir>]...\n"
    "\n"
    "The block library is every block bundle in the framework's library folder,\n"
    "the user library folder and each --library folder, in that order; the\n"
    "first bundle of a uid wins.\n"
    "\n"
    "  list       Prints the groups in order, one line per block: uid (or\n"
    "             \"(none)\"), title, version (build) and flags. --type picks\n"
    "             the blocks (all: every type), --hidden adds the hidden ones,\n"
    "             --paths adds each bundle's path.\n"
    "  search     The same for the blocks whose title contains the text,\n"
    "             ignoring case.\n"
    "  show       What `cairns block show` prints, then the library folder the\n"
    "             block came from, whether it may be uninstalled, its feed\n"
    "             address, whether it declares a signing key and whether it\n"
    "             needs an update. A path also names bundles without a uid.\n"
    "  uninstall  Moves a block of the user library to the trash.\n"
    "\n"
    "Options:\n"
    "  --library <dir>  Adds a block library folder (repeatable); its blocks\n"
    "                   are never uninstalled.\n"
    "  --verbose        Also shows the framework's log lines on stderr.\n"
    "  -h, --help       Shows this help and exits.\n"
    "\n"
    "Exit codes: 0 done; 1 usage; 2 no such block, or the block cannot be\n"
    "uninstalled; 3 done, but a --library folder is missing.\n";

// The command line as read: verb is the first argument, subject the positional one, and type stays
// unset when --type was not given.
struct Options
{
    QString verb;
    QString subject;
    std::optional<QString> type;
    QStringList libraries;
    bool hidden = false;
    bool paths = false;
    bool verbose = false;
};

// Reads the arguments after "library" into *options; answers the exit code to
// end with, or none to run.
std::optional<int> parse(const QStringList &arguments, Options *options)
{
    const QStringList verbs = {QStringLiteral("list"), QStringLiteral("search"), QStringLiteral("show"),
                               QStringLiteral("uninstall")};
    options->verb = arguments.value(0);
    // The verb is checked first, with a parser named after the whole command, so a missing or
    // unknown verb is reported before any option is read.
    if (const std::optional<int> exitCode =
            QJCommandLine(QStringLiteral("cairns library"), usageText).checkSubCommand(options->verb, verbs))
        return exitCode;

    // A second parser, named with the verb, reads the arguments after the verb and gives errors
    // like "cairns library show: ...".
    QJCommandLine commandLine(QStringLiteral("cairns library ") + options->verb, usageText);
    const bool listing = options->verb == QLatin1String("list") || options->verb == QLatin1String("search");
    const QCommandLineOption type(QStringLiteral("type"), QString(), QStringLiteral("TYPE"));
    const QCommandLineOption hidden(QStringLiteral("hidden"));
    const QCommandLineOption paths(QStringLiteral("paths"));
    const QCommandLineOption folder(QStringLiteral("library"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption verbose(QStringLiteral("verbose"));
    // --type, --hidden and --paths exist only for list and search; given to show or uninstall,
    // they are unknown options.
    if (listing)
        commandLine.addOptions({type, hidden, paths});
    commandLine.addOptions({folder, verbose});
    if (const std::optional<int> exitCode = commandLine.parse(arguments.mid(1)))
        return exitCode;
    const QCommandLineParser &parser = commandLine.parser();
    options->libraries = parser.values(folder);
    options->verbose = parser.isSet(verbose);
    if (listing) {
        if (parser.isSet(type))
            options->type = parser.value(type);
        options->hidden = parser.isSet(hidden);
        options->paths = parser.isSet(paths);
    }
    if (options->type && !QStringList{"all", "cairn", "template", "media"}.contains(*options->type))
        return commandLine.usageError(
            QStringLiteral("--type takes all, cairn, template or media, not \"%1\"").arg(*options->type));
    const QStringList positional = commandLine.positional();
    // list takes no positional argument; search, show and uninstall take exactly one.
    const qsizetype wanted = options->verb == QLatin1String("list") ? 0 : 1;
    if (positional.size() != wanted)
        return commandLine.usageError(wanted ? QStringLiteral("%1 takes exactly one argument").arg(options->verb)
                                             : QStringLiteral("list takes no argument"));
    options->subject = positional.value(0);
    return std::nullopt;
}

struct Calls
{
    QJFrameworkTexts texts;
    QJCairnsKitLoadLibraryFolderFunction loadFolder = nullptr;
    QJCairnsKitLibraryListFunction list = nullptr;
    QJCairnsKitLibraryShowFunction show = nullptr;
    QJCairnsKitLibraryUninstallFunction uninstall = nullptr;
    QJCairnsKitLibraryUidsFunction uids = nullptr;

    // The && chain resolves in order and stops at the first missing entry point, leaving
    // loader.errorString() naming it.
    bool resolve(QJFrameworkLoader &loader)
    {
        return texts.resolve(loader) && loader.resolveInto(loadFolder, "QJCairnsKitLoadLibraryFolder")
               && loader.resolveInto(list, "QJCairnsKitLibraryList")
               && loader.resolveInto(show, "QJCairnsKitLibraryShow")
               && loader.resolveInto(uninstall, "QJCairnsKitLibraryUninstall")
               && loader.resolveInto(uids, "QJCairnsKitLibraryUids");
    }
};

// ‘ (did you mean "x"?)’ for a uid the library does not hold but holds one
// near; nothing for a uid it holds, or a bundle path.
QString uidSuggestion(const Calls &calls, const QString &subject)
{
    // A slash marks a bundle path, not a uid, so no suggestion is sought.
    if (subject.contains(QLatin1Char('/')))
        return QString();
    // The framework answers the uids one per line; empty lines are dropped.
    const QStringList uids = calls.texts.take(calls.uids()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A uid the library holds gets no hint, even when show or uninstall failed for it.
    return uids.contains(subject) ? QString() : QJClosestName::suggestion(subject, uids);
}

// The framework's text, or none after its error is printed on stderr (with
// what `more` adds after it); both are freed.
std::shared_ptr<const char> keptText(const Calls &calls, char *text, char *error,
                                     const std::function<QString()> &more = {})
{
    // The error is taken first so that it is freed on both paths; success is decided by the text
    // alone, so an error that comes beside a text is dropped unprinted.
    const QString problem = calls.texts.take(error);
    auto kept = calls.texts.keep(text);
    if (!kept)
        std::fprintf(stderr, "cairns library: %s%s\n", qPrintable(problem), more ? qPrintable(more()) : "");
    return kept;
}

int runVerb(const Calls &calls, const Options &options)
{
    const QByteArray subject = options.subject.toUtf8();
    char *error = nullptr;
    if (options.verb == QLatin1String("show")) {
        char *text = calls.show(subject.constData(), &error);
        const auto report = keptText(calls, text, error, [&] { return uidSuggestion(calls, options.subject); });
        if (!report)
            return Failure;
        std::fputs(report.get(), stdout);
        return Ok;
    }
    if (options.verb == QLatin1String("uninstall")) {
        // A nonzero code is failure; the error text is taken before the check so that it is freed
        // either way.
        const int code = calls.uninstall(subject.constData(), &error);
        const QString problem = calls.texts.take(error);
        if (code != 0) {
            std::fprintf(stderr, "cairns library uninstall: %s%s\n", qPrintable(problem),
                         qPrintable(uidSuggestion(calls, options.subject)));
            return Failure;
        }
        std::printf("Moved %s to the trash.\n", subject.constData());
        return Ok;
    }
    // Without --type every type is listed; show and uninstall never reach this point.
    const QByteArray type = options.type.value_or(QStringLiteral("all")).toUtf8();
    const bool search = options.verb == QLatin1String("search");
    // search passes the subject as the title text to look for; list passes null for none.
    char *list = calls.list(type.constData(), search ? subject.constData() : nullptr, options.hidden ? 1 : 0,
                            options.paths ? 1 : 0, &error);
    const auto kept = keptText(calls, list, error);
    if (!kept)
        return Failure;
    // Group headings alone list nothing.
    if (search && !QString::fromUtf8(kept.get()).contains(QLatin1String("\n  "))) {
        std::fprintf(stderr, "cairns library search: no block's title contains \"%s\"\n", subject.constData());
        return Ok;
    }
    std::fputs(kept.get(), stdout);
    return Ok;
}

} // namespace

int QJLibraryCommand::run(QJFrameworkLoader &loader, const QStringList &arguments)
{
    Options options;
    if (const std::optional<int> exitCode = parse(arguments, &options))
        return *exitCode;
    Calls calls;
    if (!calls.resolve(loader)) {
        std::fprintf(stderr, "cairns: %s\n", qPrintable(loader.errorString()));
        return Failure;
    }
    // The log handler goes in after the entry points resolve and stays until run() returns,
    // covering the folder loads and the verb.
    const QJFrameworkLog log(options.verbose);
    bool missing = false;
    for (const QString &folder : options.libraries) {
        // A negative answer means the folder is missing; each one is reported and the rest still
        // load.
        if (calls.loadFolder(QFile::encodeName(folder).constData()) < 0) {
            std::fprintf(stderr, "cairns library: no such library folder: %s\n", qPrintable(folder));
            missing = true;
        }
    }
    const int code = runVerb(calls, options);
    // Problems replaces only Ok; a failing verb keeps its Failure.
    return code == Ok && missing ? Problems : code;
}
