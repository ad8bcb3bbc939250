#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A C library opened when its first caller needs it rather than when the
// framework loads. Libraries only a rare command uses (unpacking and checking
// update packages, going on the network) bring a dozen of their own, which
// every command would otherwise map and relocate before doing anything.
//
// A caller lists the functions it uses in a struct of pointers declared with
// the library's own header (decltype(&function)), so their types are still
// checked when compiling, and gets them through functions<>(). The library
// stays open for the life of the process.
class QJDeferredLibrary
{
public:
    // Where the file is looked for: by the dynamic loader's search (a system
    // library's name), or in the folder of the binary this code is linked
    // into, that is beside the framework (a library of the framework's own).
    enum class Place { LoaderSearch, BesideTheFramework };

    explicit QJDeferredLibrary(const char *fileName, Place place = Place::LoaderSearch);
    QJDeferredLibrary(const QJDeferredLibrary &) = delete;
    QJDeferredLibrary &operator=(const QJDeferredLibrary &) = delete;

    // Sets `function` to the named function of the library, opening it first;
    // false, with errorString() saying which library or function is missing,
    // when that fails.
    template <typename Function>
    bool resolve(Function &function, const char *symbol)
    {
        function = reinterpret_cast<Function>(address(symbol));
        return function != nullptr;
    }

    // The resolved functions of `Functions` (a struct with the library's file
    // name in `fileName` and `bool resolveIn(QJDeferredLibrary &)`), opening
    // the library on the first call; none, with *error saying why, when the
    // library or one of the functions is missing. Any thread.
    template <typename Functions>
    static const Functions *functions(QString *error)
    {
        static QJDeferredLibrary library(Functions::fileName);
        static const std::optional<Functions> resolved = [] {
            Functions candidate;
            return candidate.resolveIn(library) ? std::optional<Functions>(candidate) : std::nullopt;
        }();
        if (!resolved)
            *error = library.errorString();
        return resolved ? &*resolved : nullptr;
    }

    // The file as it is opened: the bare name, or its path beside the framework.
    QString fileName() const { return QString::fromLocal8Bit(m_fileName); }
    // Why the library or a function could not be had (the loader's reason, or
    // "it has no function f"); empty while nothing failed.
    QString reason() const { return m_reason; }
    // "cannot load libfoo.so.1: <reason>", or empty.
    QString errorString() const;

private:
    void *address(const char *symbol);

    const QByteArray m_fileName;
    void *m_handle = nullptr;
    QString m_reason;
};
