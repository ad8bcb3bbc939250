/*
 * Runs `cairns update`: parse reads the verb and options into an Options, then run resolves the
 * framework's text helper and its load-folder, check and install entry points, loads each
 * --library folder and calls check or install with a QJCairnsKitUpdateCalls table of four
 * callbacks. Those callbacks share the file-level progressLine pointer, which run sets before the
 * first framework call and clears at the end. Each printing callback ends the progress line first,
 * so a result, problem or log line never lands in the middle of a progress display. A missing
 * library folder turns an otherwise Ok result into Problems.
 */
#include "QJUpdateCommand.h"

#include "QJCommandLine.h"
#include "QJExitCode.h"
#include "QJFrameworkLoader.h"
#include "QJFrameworkLog.h"
#include "QJFrameworkTexts.h"
#include "QJProgressLine.h"
#include "framework/QJPageEntryPoints.h"
#include "framework/QJUpdateEntryPoints.h"

#include <QFile>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

using namespace QJExitCode;

const char *const usageText =
    "Usage: cairns update check [--plugin] [--allow-http] [--library <dir>]...\n"
    "       cairns update install (<uid>... | --all) [--plugin] [--allow-http] [--library <dir>]...\n"
    "\n"
    "Checks the block library's blocks that name an update feed, and installs\n"
    "their signed updates in place, one at a time. A feed or package that could\n"
    "not be read or was refused, and a block not updated, get a line on stderr\n"
    "with the address and the reason; a long download shows its progress there\n"
    "on a terminal.\n"
    "\n"
    "  check    A forced check of every block with a feed, then one line per\n"
    "           block with an update: uid, title, installed version (build)\n"
    "           -> offered version (build).\n"
    "  install  Installs the update of each named block; --all checks first\n"
    "           and installs every update found. One line per block: uid,\n"
    "           title, old -> new version, or \"already up to date\".\n"
    "\n"
    "Options:\n"
    "  --plugin         Also checks (and for install, updates) the plug-in.\n"
    "  --allow-http     Accepts plain http feeds and downloads (https only\n"
    "                   otherwise).\n"
    "  --library <dir>  Adds a block library folder (repeatable).\n"
    "  --verbose        Also shows the update log and the framework's other\n"
    "                   log lines.\n"
    "  -h, --help       Shows this help and exits.\n"
    "\n"
    "Exit codes: 0 done; 1 usage; 2 no such block; 3 done, but a feed was\n"
    "refused or could not be read, a block was not updated or a --library\n"
    "folder is missing.\n";

// Filled by parse; all and uids matter only for install, where exactly one of them is in use.
struct Options
{
    QString verb;
    QStringList uids;
    QStringList libraries;
    bool all = false;
    bool plugin = false;
    bool allowHttp = false;
    bool verbose = false;
};

// Reads the arguments after "update" into *options; answers the exit code to
// end with, or none to run.
std::optional<int> parse(const QStringList &arguments, Options *options)
{
    const QStringList verbs = {QStringLiteral("check"), QStringLiteral("install")};
    // value(0) gives an empty string rather than failing when no argument follows "update";
    // checkSubCommand then picks the exit code.
    options->verb = arguments.value(0);
    if (const std::optional<int> exitCode =
            QJCommandLine(QStringLiteral("cairns update"), usageText).checkSubCommand(options->verb, verbs))
        return exitCode;

    // A second command line, named after the verb, parses everything after it; --all is added only
    // for install, so it is no known option for check.
    QJCommandLine commandLine(QStringLiteral("cairns update ") + options->verb, usageText);
    const bool installing = options->verb == QLatin1String("install");
    const QCommandLineOption library(QStringLiteral("library"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption plugin(QStringLiteral("plugin"));
    const QCommandLineOption allowHttp(QStringLiteral("allow-http"));
    const QCommandLineOption verbose(QStringLiteral("verbose"));
    const QCommandLineOption all(QStringLiteral("all"));
    commandLine.addOptions({library, plugin, allowHttp, verbose});
    if (installing)
        commandLine.addOptions({all});
    if (const std::optional<int> exitCode = commandLine.parse(arguments.mid(1)))
        return exitCode;
    const QCommandLineParser &parser = commandLine.parser();
    options->libraries = parser.values(library);
    options->plugin = parser.isSet(plugin);
    options->allowHttp = parser.isSet(allowHttp);
    options->verbose = parser.isSet(verbose);
    options->uids = commandLine.positional();
    if (!installing && !options->uids.isEmpty())
        return commandLine.usageError(QStringLiteral("check takes no argument"));
    if (installing) {
        options->all = parser.isSet(all);
        // Exactly one of --all and uids: `install` alone gives false == false and `install --all
        // a` gives true == true, both usage errors, while `install a b` (false == true) and
        // `install --all` (true == false) go on.
        if (options->all == !options->uids.isEmpty())
            return commandLine.usageError(QStringLiteral("install takes block uids or --all"));
    }
    return std::nullopt;
}

// The command's one progress line; the framework's calls reach it from the
// main thread only.
QJProgressLine *progressLine = nullptr;

// Passed to the framework only with --verbose.
void printLogLine(const char *line)
{
    progressLine->end();
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
}

// Results are the only lines on stdout; problems, log lines and progress share stderr.
void printResult(const char *line)
{
    progressLine->end();
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void printProblem(const char *line)
{
    progressLine->end();
    std::fprintf(stderr, "cairns update: %s\n", line);
    std::fflush(stderr);
}

// Forwards the counts unchanged; how an unknown total is shown is left to QJProgressLine.
void showProgress(const char *title, long long received, long long total)
{
    progressLine->update(QString::fromUtf8(title), received, total);
}

} // namespace

int QJUpdateCommand::run(QJFrameworkLoader &loader, const QStringList &arguments)
{
    Options options;
    if (const std::optional<int> exitCode = parse(arguments, &options))
        return *exitCode;
    QJFrameworkTexts texts;
    QJCairnsKitLoadLibraryFolderFunction loadFolder = nullptr;
    QJCairnsKitUpdateCheckFunction check = nullptr;
    QJCairnsKitUpdateInstallFunction install = nullptr;
    // The chain stops at the first entry point that cannot be resolved, and the command ends with
    // Failure before any folder is loaded.
    if (!texts.resolve(loader) || !loader.resolveInto(loadFolder, "QJCairnsKitLoadLibraryFolder")
        || !loader.resolveInto(check, "QJCairnsKitUpdateCheck")
        || !loader.resolveInto(install, "QJCairnsKitUpdateInstall")) {
        std::fprintf(stderr, "cairns: %s\n", qPrintable(loader.errorString()));
        return Failure;
    }
    // The update log and the framework's own lines are for --verbose; the
    // lines a person reads come through the calls.
    const QJFrameworkLog log(options.verbose);
    // The callbacks dereference progressLine without a check, so it must point at this local
    // before the first framework call and be cleared before the local goes.
    QJProgressLine progress(stderr);
    progressLine = &progress;
    const QJCairnsKitUpdateCalls calls{options.verbose ? printLogLine : nullptr, printResult, printProblem,
                                       showProgress};
    bool missing = false;
    // Every folder is tried even after one fails, so each missing folder gets its own line; a
    // negative answer counts as missing.
    for (const QString &folder : options.libraries) {
        if (loadFolder(QFile::encodeName(folder).constData()) < 0) {
            std::fprintf(stderr, "cairns update: no such library folder: %s\n", qPrintable(folder));
            missing = true;
        }
    }
    int code = Ok;
    if (options.verb == QLatin1String("check")) {
        code = check(options.plugin, options.allowHttp, &calls);
    } else {
        // uids owns the UTF-8 bytes for as long as install reads the pointers into them; with
        // --all both vectors stay empty and the count passed is 0.
        std::vector<QByteArray> uids;
        std::vector<const char *> pointers;
        for (const QString &uid : options.uids)
            uids.push_back(uid.toUtf8());
        for (const QByteArray &uid : uids)
            pointers.push_back(uid.constData());
        // texts.take converts the error text install may hand back and answers a null QString when
        // there was none.
        char *error = nullptr;
        code = install(pointers.data(), int(pointers.size()), options.all, options.plugin, options.allowHttp, &calls,
                       &error);
        const QString problem = texts.take(error);
        if (!problem.isNull())
            std::fprintf(stderr, "cairns update install: %s\n", qPrintable(problem));
    }
    // Closes any progress line still open before the pointer is cleared, since progress is
    // destroyed on return.
    progress.end();
    progressLine = nullptr;
    // A missing folder only downgrades success: Ok becomes Problems (3), while any other code,
    // such as 2 for no such block, is returned as it is.
    return code == Ok && missing ? Problems : code;
}
