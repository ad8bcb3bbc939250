#pragma once

#include <QString>
#include <QStringList>

// Finds and loads the framework build that matches this program's word size, and
// resolves its exported entry points. Stands in for the host's plug-in loader.
// The framework's drawing half (the editor's entry points, Qt Widgets and the
// web engine) is a library of its own, loaded only on request: a command that
// draws nothing never maps it.
class QJFrameworkLoader
{
public:
    QJFrameworkLoader() = default;
    ~QJFrameworkLoader();
    QJFrameworkLoader(const QJFrameworkLoader &) = delete;
    QJFrameworkLoader &operator=(const QJFrameworkLoader &) = delete;

    // "QJCairnsKit_64" on a 64-bit build, "QJCairnsKit_32" on a 32-bit one.
    static QString frameworkName();
    // "QJCairnsKitEditor_64" on a 64-bit build, "QJCairnsKitEditor_32" on a 32-bit one.
    static QString editorFrameworkName();

    // The places searched, in order: $CAIRNS_FRAMEWORK (a library file or a folder),
    // then the lib folder beside the program's bin folder, then the program's folder.
    static QStringList candidatePaths(const QString &programDir);

    // Loads the first candidate that exists. On failure errorString() says why;
    // a library built for the other word size is refused before dlopen, with a
    // message that names both word sizes, and one built with another interface
    // version (interfaceVersion()) right after it, naming both versions.
    bool load(const QString &programDir);
    // After load(): loads the drawing half found beside the framework. Its entry
    // points resolve like the others from then on. On failure errorString() says why.
    bool loadEditor();

    // The version of the interface between program and framework this program
    // was built with.
    static QString interfaceVersion();

    // The word size (32 or 64) an ELF file is built for, from its header; 0 when
    // the file cannot be read or is no ELF file.
    static int libraryWordSize(const QString &path);

    // The address of an exported entry point, or nullptr with errorString() set.
    void *resolve(const char *symbol);

    template <typename Function>
    Function entryPoint(const char *symbol)
    {
        return reinterpret_cast<Function>(resolve(symbol));
    }

    // Sets function to the entry point; false when it is missing (errorString()
    // says why).
    template <typename Function>
    bool resolveInto(Function &function, const char *symbol)
    {
        function = entryPoint<Function>(symbol);
        return function != nullptr;
    }

    // Ends the framework's network work, waiting a bounded time for its
    // threads (QJCairnsKitEndNetworkWork); nothing while no framework is
    // loaded. Main thread, once the command's work is done.
    void endNetworkWork();

    QString loadedPath() const { return m_path; }
    QString errorString() const { return m_error; }

private:
    void *open(const QString &path, int mode);
    bool speaksOurInterface(const QString &path);

    void *m_handle = nullptr;
    void *m_editorHandle = nullptr;
    QString m_path;
    QString m_error;
};
