/*
 * Runs the editor command. It loads the framework and its editor part from the executable's
 * directory, has the framework prepare, and only then builds the widget application, opens the
 * document and maps an optional page id to a row. It then runs the window's event loop. Any
 * failure before the loop prints to stderr and answers Failure; once the window has existed, the
 * document is closed and the network work ended before the loop's status is returned.
 */
#include "QJEditApplication.h"

#include "QJEditWindow.h"
#include "QJExitCode.h"
#include "QJFrameworkLoader.h"
#include "QJFrameworkLog.h"
#include "QJWebEngineLogging.h"
#include "document/QJSiteDocument.h"
#include "framework/QJEditorEntryPoints.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

using namespace QJExitCode;

int QJEditApplication::run(int argc, char **argv, const char *documentPath, const char *pageID, bool verbose)
{
    // Gated from the start: the framework logs as it loads and prepares.
    const QJFrameworkLog log(verbose);
    QJWebEngineLogging::quietUnless(verbose);
    const QString path = QString::fromLocal8Bit(documentPath);
    QJFrameworkLoader loader;
    // The framework is looked up next to the running executable, found through /proc/self/exe with
    // links resolved.
    if (!loader.load(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()) || !loader.loadEditor()) {
        std::fprintf(stderr, "cairns: %s\n", qPrintable(loader.errorString()));
        return Failure;
    }
    QJCairnsKitEditorPrepareFunction prepare = nullptr;
    if (!loader.resolveInto(prepare, "QJCairnsKitEditorPrepare") || !prepare()) {
        std::fprintf(stderr, "cairns edit: %s\n", qPrintable(loader.errorString()));
        return Failure;
    }

    // This must be set before QApplication is made so that Qt chooses the xcb platform plugin; it
    // replaces any value already set.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    QJSiteDocument document(loader);
    if (!document.resolve() || !document.open(path)) {
        std::fprintf(stderr, "cairns edit: cannot open '%s': %s\n", qPrintable(path), qPrintable(document.errorString()));
        return Failure;
    }
    qsizetype first = 0;
    if (pageID) {
        const QString id = QString::fromLocal8Bit(pageID);
        first = -1;
        // The loop does not stop at a match, so when several pages share the id, the last one is
        // shown.
        for (qsizetype i = 0; i < document.pages().size(); ++i) {
            if (document.pages().at(i).entry.id == id)
                first = i;
        }
        if (first < 0) {
            std::fprintf(stderr, "cairns edit: the document has no page with the id \"%s\"\n", qPrintable(id));
            document.close();
            return Failure;
        }
    }
    int status = Ok;
    {
        // The window lives in its own scope so that it is destroyed, running its page-deselect and
        // callback-clearing steps, before the document closes.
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
    // The editor leaves as the program's other commands do (see main).
    loader.endNetworkWork();
    return status;
}

extern "C" __attribute__((visibility("default"))) int QJCairnsEditRun(int argc, char **argv, const char *documentPath,
                                                                      const char *pageID, int verbose)
{
    return QJEditApplication::run(argc, argv, documentPath, pageID, verbose != 0);
}
