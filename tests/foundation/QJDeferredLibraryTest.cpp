#include "foundation/QJDeferredLibrary.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The C library, which every process has, as a library opened on first use.
struct CLibrary
{
    static constexpr const char *fileName = "libc.so.6";
    decltype(&::strlen) strlen = nullptr;

    bool resolveIn(QJDeferredLibrary &library) { return library.resolve(strlen, "strlen"); }
};

// One function present, one missing: the set as a whole is refused.
struct CLibraryWithMissingFunction
{
    static constexpr const char *fileName = "libc.so.6";
    decltype(&::strlen) strlen = nullptr;
    decltype(&::strlen) missing = nullptr;

    bool resolveIn(QJDeferredLibrary &library)
    {
        return library.resolve(strlen, "strlen") && library.resolve(missing, "qjNoSuchFunction");
    }
};

struct MissingLibrary
{
    static constexpr const char *fileName = "libqj-no-such-library.so.1";
    decltype(&::strlen) strlen = nullptr;

    bool resolveIn(QJDeferredLibrary &library) { return library.resolve(strlen, "strlen"); }
};

TEST(QJDeferredLibrary, ResolvesTheFunctionsOnceAndCallsThem)
{
    QString error;
    const CLibrary *functions = QJDeferredLibrary::functions<CLibrary>(&error);
    ASSERT_NE(functions, nullptr);
    EXPECT_EQ(functions->strlen("cairn"), 5u);
    EXPECT_EQ(QJDeferredLibrary::functions<CLibrary>(&error), functions);
    EXPECT_TRUE(error.isEmpty());
}

// A missing library or function is an error naming it, every time it is
// asked for, never a crash.
TEST(QJDeferredLibrary, AMissingLibraryOrFunctionIsAnErrorNamingIt)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString error;
        EXPECT_EQ(QJDeferredLibrary::functions<MissingLibrary>(&error), nullptr);
        EXPECT_TRUE(error.startsWith("cannot load libqj-no-such-library.so.1: ")) << error.toStdString();
        EXPECT_GT(error.size(), QString("cannot load libqj-no-such-library.so.1: ").size());

        error.clear();
        EXPECT_EQ(QJDeferredLibrary::functions<CLibraryWithMissingFunction>(&error), nullptr);
        EXPECT_EQ(error, "cannot load libc.so.6: it has no function qjNoSuchFunction");
    }
}

// A library of the framework's own is looked for in the folder of the binary
// that holds the framework's code (here the test program), and the error names
// it there.
TEST(QJDeferredLibrary, ALibraryOfTheFrameworksOwnIsLookedForBesideIt)
{
    QJDeferredLibrary library("libqj-no-such-library.so.1", QJDeferredLibrary::Place::BesideTheFramework);
    int (*function)() = nullptr;
    EXPECT_FALSE(library.resolve(function, "f"));
    const QFileInfo file(library.fileName());
    EXPECT_EQ(file.fileName(), "libqj-no-such-library.so.1");
    EXPECT_EQ(QFileInfo(file.absolutePath()).canonicalFilePath(),
              QFileInfo(QFileInfo("/proc/self/exe").canonicalFilePath()).absolutePath());
    EXPECT_TRUE(library.reason().contains("cannot open shared object file")) << library.reason().toStdString();
    EXPECT_EQ(library.errorString(), "cannot load " + library.fileName() + ": " + library.reason());
}

} // namespace
