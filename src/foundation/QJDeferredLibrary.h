#pragma once

#include <QString>

#include <optional>

// A C library opened when its first caller needs it rather than when the
// framework loads. Libraries only a rare command uses (unpacking and checking
// update packages) bring a dozen of their own, which every command would
// otherwise map and relocate before doing anything.
//
// A caller lists the functions it uses in a struct of pointers declared with
// the library's own header (decltype(&function)), so their types are still
// checked when compiling, and gets them through functions<>(). The library
// stays open for the life of the process.
class QJDeferredLibrary
{
public:
    explicit QJDeferredLibrary(const char *fileName);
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

    // "cannot load libfoo.so.1: <the loader's reason>", or empty.
    QString errorString() const { return m_error; }

private:
    void *address(const char *symbol);

    const char *m_fileName;
    void *m_handle = nullptr;
    QString m_error;
};
