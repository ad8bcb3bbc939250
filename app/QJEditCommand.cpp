#include "QJEditCommand.h"

#include "QJCommandLine.h"
#include "QJEditWindow.h"
#include "QJExitCode.h"
#include "QJFrameworkLoader.h"
#include "document/QJSiteDocument.h"
#include "framework/QJEditorEntryPoints.h"

#include <QApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

using namespace QJExitCode;

const char *QJEditCommand::usage()
{
    return "Usage: cairns edit <document.cairnssite> [--page <id>]\n"
           "\n"
           "Opens a site document in the page editor: its pages listed by title,\n"
           "the selected page shown live and edited in place. File > Save writes\n"
           "the document; Edit > Undo and Redo step through its changes.\n"
           "Needs an X display (DISPLAY).\n"
           "\n"
           "Options:\n"
           "  --page <id>  Show this page first (an unknown id is an error).\n"
           "  -h, --help   Show this help and exit.\n";
}

int QJEditCommand::run(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 2; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QJCommandLine commandLine(QStringLiteral("cairns edit"), usage());
    const QCommandLineOption page(QStringLiteral("page"), QString(), QStringLiteral("ID"));
    commandLine.addOptions({page});
    if (const std::optional<int> exitCode = commandLine.parse(arguments))
        return *exitCode;
    const QStringList documents = commandLine.positional();
    if (documents.size() != 1)
        return commandLine.usageError(documents.isEmpty() ? QStringLiteral("give a site document")
                                                          : QStringLiteral("give exactly one site document"));
    const QString path = documents.first();
    // Null when not given: an empty --page "" is an unknown page.
    const QString pageID = commandLine.parser().isSet(page) ? commandLine.parser().value(page) : QString();
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("cairns edit: no display: the editor needs an X server (DISPLAY is not set)\n", stderr);
        return Failure;
    }

    QJFrameworkLoader loader;
    if (!loader.load(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath())) {
        std::fprintf(stderr, "cairns: %s\n", qPrintable(loader.errorString()));
        return Failure;
    }
    QJCairnsKitEditorPrepareFunction prepare = nullptr;
    if (!loader.resolveInto(prepare, "QJCairnsKitEditorPrepare") || !prepare()) {
        std::fprintf(stderr, "cairns edit: %s\n", qPrintable(loader.errorString()));
        return Failure;
    }

    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    QJSiteDocument document(loader);
    if (!document.resolve() || !document.open(path)) {
        std::fprintf(stderr, "cairns edit: cannot open '%s': %s\n", qPrintable(path), qPrintable(document.errorString()));
        return Failure;
    }
    qsizetype first = 0;
    if (!pageID.isNull()) {
        first = -1;
        for (qsizetype i = 0; i < document.pages().size(); ++i) {
            if (document.pages().at(i).entry.id == pageID)
                first = i;
        }
        if (first < 0) {
            std::fprintf(stderr, "cairns edit: the document has no page '%s'\n", qPrintable(pageID));
            document.close();
            return Failure;
        }
    }
    int status = Ok;
    {
        QJEditWindow window(loader, document);
        if (!window.resolve()) {
            std::fprintf(stderr, "cairns edit: %s\n", qPrintable(loader.errorString()));
            status = Failure;
        } else {
            window.show();
            window.selectPage(first);
            status = app.exec();
        }
    }
    document.close();
    return status;
}
