#include "QJFrameworkLoader.h"
#include "framework/QJEntryPoints.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

// Exit codes shared by every sub-command.
enum ExitCode { Ok = 0, Usage = 1, Failure = 2 };

const char *const usageText =
    "Usage: cairns [--help] [--version] <command> [options]\n"
    "\n"
    "Builds web pages out of blocks from the Cairns block library.\n"
    "\n"
    "Options:\n"
    "  --help       Show this help and exit.\n"
    "  --version    Print the framework's version and build, and exit.\n"
    "\n"
    "Each command answers --help with its own options.\n";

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

} // namespace

int main(int argc, char *argv[])
{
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

    std::fprintf(stderr, "cairns: unknown command '%s'\n\n%s", qPrintable(command), usageText);
    return Usage;
}
