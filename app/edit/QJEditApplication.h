#pragma once

// The widget half of `cairns edit`: a module of its own (libcairns_edit.so),
// which the program loads for that command only, so that no other command
// maps Qt Widgets or the web engine. It loads the framework with its drawing
// half, makes the widget application and runs the editor window.
class QJEditApplication
{
public:
    // Opens the document in the editor window and runs until the window
    // closes; pageID null shows the first page. Answers the exit code.
    static int run(int argc, char **argv, const char *documentPath, const char *pageID, bool verbose);
};

extern "C" {
// QJEditApplication::run for the program, which resolves it with dlsym.
int QJCairnsEditRun(int argc, char **argv, const char *documentPath, const char *pageID, int verbose);
}

using QJCairnsEditRunFunction = int (*)(int argc, char **argv, const char *documentPath, const char *pageID,
                                        int verbose);
