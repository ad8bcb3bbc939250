#include "QJEditCommand.h"
#include "QJExitCode.h"
#include "QJFrameworkLoader.h"
#include "QJFrameworkTexts.h"
#include "QJLibraryCommand.h"
#include "QJMemoryPolicy.h"
#include "QJPublishCommand.h"
#include "QJSiteCommand.h"
#include "QJUpdateCommand.h"
#include "framework/QJEntryPoints.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

using namespace QJExitCode;

const char *const usageText =
    "Usage: cairns [--help] [--version] <command> [options]\n"
    "\n"
    "Builds web pages out of blocks from the Cairns block library.\n"
    "\n"
    "Options:\n"
    "  --help       Show this help and exit.\n"
    "  --version    Print the framework's version and build, and exit.\n"
    "\n"
    "Commands:\n"
    "  block show   Show what a block bundle defines.\n"
    "  edit         Edit a site document's pages in a window.\n"
    "  library      List, search, show and uninstall library blocks.\n"
    "  publish      Publish a page or a site folder into a folder.\n"
    "  site         Make, open and save a site document (new, open, save).\n"
    "  update       Check for and install updates of the library's blocks.\n"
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
    "  --help       Show this help and exit.\n";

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
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        std::fputs(blockUsageText, stdout);
        return Ok;
    }
    if (arguments.value(0) != QLatin1String("show")) {
        std::fprintf(stderr, "cairns block: unknown or missing sub-command '%s'\n\n%s",
                     qPrintable(arguments.value(0)), blockUsageText);
        return Usage;
    }
    bool withTemplates = false;
    bool asNode = false;
    QStringList paths;
    for (const QString &argument : arguments.mid(1)) {
        if (argument == QLatin1String("--templates")) {
            withTemplates = true;
        } else if (argument == QLatin1String("--node")) {
            asNode = true;
        } else if (argument.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "cairns block show: unknown option '%s'\n\n%s", qPrintable(argument), blockUsageText);
            return Usage;
        } else {
            paths << argument;
        }
    }
    if (paths.size() != 1) {
        std::fprintf(stderr, "cairns block show: give exactly one block bundle\n\n%s", blockUsageText);
        return Usage;
    }
    if (asNode && withTemplates) {
        std::fprintf(stderr, "cairns block show: --templates and --node cannot be combined\n\n%s", blockUsageText);
        return Usage;
    }
    if (asNode)
        return blockNodeCommand(loader, paths.first());
    QJFrameworkTexts texts;
    QJCairnsKitDescribeBlockFunction describe = nullptr;
    if (!resolveDescribe(loader, texts, describe, "QJCairnsKitDescribeBlock"))
        return Failure;
    char *error = nullptr;
    char *report = describe(QFile::encodeName(paths.first()).constData(), withTemplates ? 1 : 0, &error);
    return printReport(texts, report, error, "cairns block show");
}

} // namespace

int main(int argc, char *argv[])
{
    QJMemoryPolicy::apply();
    // The editor makes its own widget application, after the framework has
    // prepared it; every other command stays a console program.
    if (argc > 1 && qstrcmp(argv[1], "edit") == 0)
        return QJEditCommand::run(argc, argv);
    // The framework carries the web engine, whose start-up check wants this
    // set before any application object, also one that never shows a page.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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

    const QString command = arguments.first();
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        std::fputs(usageText, stdout);
        return Ok;
    }
    if (command == QLatin1String("--version"))
        return printVersion(loader);
    if (command == QLatin1String("block"))
        return blockCommand(loader, arguments.mid(1));
    if (command == QLatin1String("library"))
        return QJLibraryCommand::run(loader, arguments.mid(1));
    if (command == QLatin1String("update"))
        return QJUpdateCommand::run(loader, arguments.mid(1));
    if (command == QLatin1String("publish"))
        return QJPublishCommand::run(loader, arguments.mid(1));
    if (command == QLatin1String("site"))
        return QJSiteCommand::run(loader, arguments.mid(1));

    std::fprintf(stderr, "cairns: unknown command '%s'\n\n%s", qPrintable(command), usageText);
    return Usage;
}
