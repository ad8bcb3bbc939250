/*
 * Runs `cairns edit`: reads its command line through QJCommandLine, checks that a display is set
 * and that the web engine will not refuse to start as root, then loads the editor library with
 * dlopen. It hands that library the program's full argc/argv, the document path, the page id and
 * the verbose flag. The exit code is whatever the editor's entry point returns, or Failure when a
 * check or the load fails.
 */
#include "QJEditCommand.h"

#include "QJCommandLine.h"
#include "QJExitCode.h"
#include "edit/QJEditApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

#include <dlfcn.h>
#include <unistd.h>

using namespace QJExitCode;

namespace {

// Loads the program's widget half, found where the framework is looked for
// (the lib folder beside the program's bin folder, then the program's
// folder), and hands the command to it.
int runEditor(int argc, char **argv, const QString &path, const QString &pageID, bool verbose)
{
    // On Linux /proc/self/exe links to the running program, so its canonical path is the folder of
    // the real executable even when it is started through a symlink.
    const QString programDir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString fileName = QStringLiteral("libcairns_edit.so");
    const QStringList paths = {QDir(programDir).filePath(QStringLiteral("../lib/") + fileName),
                               QDir(programDir).filePath(fileName)};
    for (const QString &candidate : paths) {
        if (!QFileInfo(candidate).isFile())
            continue;
        // RTLD_NOW binds every symbol at load time, so a missing one fails here; RTLD_NODELETE
        // keeps the library mapped even though its handle is never kept.
        void *module = dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        auto run = module ? reinterpret_cast<QJCairnsEditRunFunction>(dlsym(module, "QJCairnsEditRun")) : nullptr;
        // A library that exists but fails to load or lacks QJCairnsKitEditRun ends the search with
        // an error instead of trying the next path; dlerror() gives the reason from whichever call
        // failed.
        if (!run) {
            std::fprintf(stderr, "cairns edit: cannot load the editor %s: %s\n", qPrintable(candidate), dlerror());
            return Failure;
        }
        return run(argc, argv, QFile::encodeName(path).constData(),
                   pageID.isNull() ? nullptr : QFile::encodeName(pageID).constData(), verbose ? 1 : 0);
    }
    std::fprintf(stderr, "cairns edit: cannot find the editor %s; looked in: %s\n", qPrintable(fileName),
                 qPrintable(paths.join(QStringLiteral(", "))));
    return Failure;
}

// The web engine ends the program at its start when it runs as root with its
// sandbox on, saying so only in its own log; the sandbox is the engine's to
// turn off (QTWEBENGINE_DISABLE_SANDBOX, or Chromium's --no-sandbox switch),
// never the program's.
bool webEngineRefusesRoot()
{
    // Only --no-sandbox as a space-separated word of QTWEBENGINE_CHROMIUM_FLAGS counts; joined to
    // another word it is not found.
    return geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
           && !qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ').contains("--no-sandbox");
}

} // namespace

const char *QJEditCommand::usage()
{
    return "Usage: cairns edit <document.cairnssite> [--page <id>]\n"
           "\n"
           "Opens a site document in the page editor: its pages listed by title,\n"
           "the selected page shown live and edited in place. File > Save writes\n"
           "the document; Edit > Undo and Redo step through its changes.\n"
           "Needs an X display (DISPLAY). As root the web engine needs its sandbox\n"
           "turned off (QTWEBENGINE_DISABLE_SANDBOX=1); run it as a normal user.\n"
           "\n"
           "Options:\n"
           "  --page <id>  Show this page first (an unknown id is an error).\n"
           "  --verbose    Also show the framework's and the web engine's log lines\n"
           "               on stderr.\n"
           "  -h, --help   Show this help and exit.\n";
}

int QJEditCommand::run(int argc, char **argv)
{
    QStringList arguments;
    // argv[0] is the program and argv[1] the word edit, so the command's own arguments start at
    // index 2.
    for (int i = 2; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QJCommandLine commandLine(QStringLiteral("cairns edit"), usage());
    const QCommandLineOption page(QStringLiteral("page"), QString(), QStringLiteral("ID"));
    const QCommandLineOption verbose(QStringLiteral("verbose"));
    commandLine.addOptions({page, verbose});
    if (const std::optional<int> exitCode = commandLine.parse(arguments))
        return *exitCode;
    const QStringList documents = commandLine.positional();
    if (documents.size() != 1)
        return commandLine.usageError(documents.isEmpty() ? QStringLiteral("give a site document")
                                                          : QStringLiteral("give exactly one site document"));
    const QString path = documents.first();
    // Null when not given: an empty --page "" is an unknown page.
    const QString pageID = commandLine.parser().isSet(page) ? commandLine.parser().value(page) : QString();
    // An empty DISPLAY counts as unset and also stops the command.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("cairns edit: no display: the editor needs an X server (DISPLAY is not set)\n", stderr);
        return Failure;
    }
    if (webEngineRefusesRoot()) {
        std::fputs("cairns edit: the web engine will not run as root with its sandbox on; run cairns edit as a normal "
                   "user, or set QTWEBENGINE_DISABLE_SANDBOX=1 to turn the sandbox off (the pages shown are then not "
                   "kept apart from the rest of the system)\n",
                   stderr);
        return Failure;
    }
    return runEditor(argc, argv, path, pageID, commandLine.parser().isSet(verbose));
}
