#include "QJCommandLine.h"
#include "QJEditCommand.h"
#include "QJExitCode.h"
#include "QJFrameworkLoader.h"
#include "QJFrameworkTexts.h"
#include "QJLibraryCommand.h"
#include "QJPublishCommand.h"
#include "QJSiteCommand.h"
#include "QJUpdateCommand.h"
#include "framework/QJEntryPoints.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

using namespace QJExitCode;

const char *const usageText =
    "Usage: cairns [--help] [--version] <command> [options]\n"
    "\n"
    "Builds web pages out of blocks from the Cairns block library.\n"
    "\n"
    "Options:\n"
    "  -h, --help   Show this help and exit.\n"
    "  --version    Print the framework's version and build, and exit.\n"
    "\n"
    "Commands:\n"
    "  block show   Show what a block bundle defines.\n"
    "  edit         Edit a site document's pages in a window.\n"
    "  library      List, search, show and uninstall library blocks.\n"
    "  publish      Publish a page, a site folder or a site document into a\n"
    "               folder.\n"
    "  site         Make, open and save a site document (new, open, save).\n"
    "  update       Check for and install updates of the library's blocks.\n"
    "  help         Show this help, or a command's: cairns help publish,\n"
    "               cairns help site new.\n"
    "\n"
    "Each command answers --help with its own options.\n";

const char *const blockUsageText =
    "Usage: cairns block show <bundle.cairn> [--templates | --node]\n"
    "\n"
    "Shows what a block bundle defines: its identity, type, group, version and\n"
    "build, flags, icons, assets, templates by type and scope, and each property\n"
    "definition with its id, type, key path and default. Log lines go to stderr.\n"
    "\n"
    "Options:\n"
    "  --templates  Show each template's text instead of its size.\n"
    "  --node       Build the block into a node as a drop does and show its\n"
    "               instantiated template, children by kind, property values\n"
    "               and saved-template form. The bundle's sibling bundles are\n"
    "               loaded, so that a template finds the blocks it names.\n"
    "  -h, --help   Show this help and exit.\n";

int printVersion(QJFrameworkLoader &loader)
{
    auto identifier = loader.entryPoint<QJCairnsKitStringFunction>("QJCairnsKitBundleIdentifier");
    auto version = loader.entryPoint<QJCairnsKitStringFunction>("QJCairnsKitVersion");
    auto build = loader.entryPoint<QJCairnsKitStringFunction>("QJCairnsKitBuild");
    if (!identifier || !version || !build) {
        std::fprintf(stderr, "cairns: %s\n", qPrintable(loader.errorString()));
        return Failure;
    }
    std::printf("cairns %s (%s) %s\n", version(), build(), identifier());
    return Ok;
}

// Resolves the framework's text release and one describing entry point;
// false after saying why on stderr.
template <typename Function>
bool resolveDescribe(QJFrameworkLoader &loader, QJFrameworkTexts &texts, Function &describe, const char *symbol)
{
    if (texts.resolve(loader) && loader.resolveInto(describe, symbol))
        return true;
    std::fprintf(stderr, "cairns: %s\n", qPrintable(loader.errorString()));
    return false;
}

// Prints a report the framework made, or its error on stderr; both are freed.
int printReport(const QJFrameworkTexts &texts, char *report, char *error, const char *command)
{
    const auto kept = texts.keep(report);
    const QString problem = texts.take(error);
    if (!kept) {
        std::fprintf(stderr, "%s: %s\n", command, problem.isNull() ? "no report" : qPrintable(problem));
        return Failure;
    }
    std::fputs(kept.get(), stdout);
    return Ok;
}

int blockNodeCommand(QJFrameworkLoader &loader, const QString &path)
{
    QJFrameworkTexts texts;
    QJCairnsKitDescribeBlockNodeFunction describe = nullptr;
    if (!resolveDescribe(loader, texts, describe, "QJCairnsKitDescribeBlockNode"))
        return Failure;
    char *error = nullptr;
    char *report = describe(QFile::encodeName(path).constData(), &error);
    return printReport(texts, report, error, "cairns block show --node");
}

int blockCommand(QJFrameworkLoader &loader, const QStringList &arguments)
{
    if (const std::optional<int> exitCode = QJCommandLine(QStringLiteral("cairns block"), blockUsageText)
                                                .checkSubCommand(arguments.value(0), {QStringLiteral("show")}))
        return *exitCode;
    QJCommandLine commandLine(QStringLiteral("cairns block show"), blockUsageText);
    const QCommandLineOption templates(QStringLiteral("templates"));
    const QCommandLineOption node(QStringLiteral("node"));
    commandLine.addOptions({templates, node});
    if (const std::optional<int> exitCode = commandLine.parse(arguments.mid(1)))
        return *exitCode;
    const QStringList paths = commandLine.positional();
    if (paths.size() != 1)
        return commandLine.usageError(QStringLiteral("give exactly one block bundle"));
    const bool asNode = commandLine.parser().isSet(node);
    if (asNode && commandLine.parser().isSet(templates))
        return commandLine.usageError(QStringLiteral("--templates and --node cannot be combined"));
    if (asNode)
        return blockNodeCommand(loader, paths.first());
    QJFrameworkTexts texts;
    QJCairnsKitDescribeBlockFunction describe = nullptr;
    if (!resolveDescribe(loader, texts, describe, "QJCairnsKitDescribeBlock"))
        return Failure;
    char *error = nullptr;
    char *report = describe(QFile::encodeName(paths.first()).constData(), commandLine.parser().isSet(templates) ? 1 : 0,
                            &error);
    return printReport(texts, report, error, "cairns block show");
}

const QStringList commands = {QStringLiteral("block"), QStringLiteral("edit"),   QStringLiteral("library"),
                              QStringLiteral("publish"), QStringLiteral("site"), QStringLiteral("update"),
                              QStringLiteral("help")};

int runCommand(QJFrameworkLoader &loader, const QString &command, const QStringList &arguments);

// `cairns help [COMMAND [SUB-COMMAND]]`: the help the command gives for --help.
int helpCommand(QJFrameworkLoader &loader, const QStringList &arguments)
{
    static const QStringList self = {QStringLiteral("help"), QStringLiteral("--help"), QStringLiteral("-h")};
    if (arguments.isEmpty() || self.contains(arguments.first())) {
        std::fputs(usageText, stdout);
        return Ok;
    }
    const QString command = arguments.first();
    if (!commands.contains(command))
        return QJCommandLine(QStringLiteral("cairns help"), usageText).unknownName("command", command, commands);
    return runCommand(loader, command, arguments.mid(1, 1) + QStringList{QStringLiteral("--help")});
}

int runCommand(QJFrameworkLoader &loader, const QString &command, const QStringList &arguments)
{
    if (command == QLatin1String("block"))
        return blockCommand(loader, arguments);
    // `cairns edit` itself runs before the program's own application object
    // (see main); only its help comes here, from `cairns help edit`.
    if (command == QLatin1String("edit")) {
        std::fputs(QJEditCommand::usage(), stdout);
        return Ok;
    }
    if (command == QLatin1String("library"))
        return QJLibraryCommand::run(loader, arguments);
    if (command == QLatin1String("update"))
        return QJUpdateCommand::run(loader, arguments);
    if (command == QLatin1String("publish"))
        return QJPublishCommand::run(loader, arguments);
    if (command == QLatin1String("site"))
        return QJSiteCommand::run(loader, arguments);
    return helpCommand(loader, arguments);
}

} // namespace

int main(int argc, char *argv[])
{
    // The editor makes its own widget application, after the framework has
    // prepared it; every other command stays a console program.
    if (argc > 1 && qstrcmp(argv[1], "edit") == 0)
        return QJEditCommand::run(argc, argv);
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);

    if (arguments.isEmpty()) {
        std::fputs(usageText, stderr);
        return Usage;
    }

    // Every command, --help included, runs against the loaded framework, so a
    // missing or broken framework shows at once.
    QJFrameworkLoader loader;
    if (!loader.load(QCoreApplication::applicationDirPath())) {
        std::fprintf(stderr, "cairns: %s\n", qPrintable(loader.errorString()));
        return Failure;
    }

    // The options before the command are the program's own; the rest belongs
    // to the command.
    QJCommandLine commandLine(QStringLiteral("cairns"), usageText);
    const QCommandLineParser &parser = commandLine.parser();
    const QCommandLineOption version(QStringLiteral("version"));
    commandLine.addOptions({version});
    commandLine.leaveArgumentsAfterCommand();
    if (const std::optional<int> exitCode = commandLine.parse(arguments))
        return *exitCode;
    if (parser.isSet(version))
        return printVersion(loader);
    const QStringList positional = commandLine.positional();
    if (positional.isEmpty())
        return commandLine.usageError(QStringLiteral("give a command"));
    if (!commands.contains(positional.first()))
        return commandLine.unknownName("command", positional.first(), commands);
    const int exitCode = runCommand(loader, positional.first(), positional.mid(1));
    // How the program leaves, once the command is done. First the framework's
    // network work ends: open reads and transfers are aborted, the threads that
    // ran them (the readers' and Qt's HTTP threads) are stopped and waited for
    // until the system has them gone, their thread-exit work included, and
    // then the network tasks; five seconds at most in all. Only then does main
    // return: the loader closes the framework, the application object runs its
    // post routines, and exit() runs the libraries' exit handlers, where the
    // TLS library frees the locks a network thread's exit work still takes.
    loader.endNetworkWork();
    return exitCode;
}
