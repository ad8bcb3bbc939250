#pragma once

// `cairns edit DOC [--page ID]`: opens a site document in the page editor
// window. The only command that makes a widget application: the framework
// prepares the editor before the application object exists, so it runs
// before main's own application object. Exit codes: 0 closed, 1 usage, 2 no
// display, the web engine's sandbox refusing root, a document that cannot be
// opened, or an unknown page.
class QJEditCommand
{
public:
    static const char *usage();
    static int run(int argc, char **argv);
};
