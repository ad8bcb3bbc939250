#pragma once

#include <QString>

#include <functional>

class QJViewController;

// The editor's forms by name. Each is a .ui compiled with the editor; the file
// of the controller that uses a form registers its loader, which builds the
// form, gives the owner its view and its other outlets, and hands the objects
// it made besides widgets to the owner to keep.
class QJNibs
{
public:
    // Answers false when the owner cannot take the form's outlets.
    using Loader = std::function<bool(QJViewController &owner)>;

    // Answers true, so a file can register its form when it is loaded.
    static bool registerNib(const QString &name, Loader loader);
    // False, with a log line, for a name no form has or a loader that fails.
    static bool load(const QString &name, QJViewController &owner);
};
