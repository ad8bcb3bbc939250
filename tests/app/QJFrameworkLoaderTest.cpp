/*
 * Tests of QJFrameworkLoader: it reads a library's word size from its ELF header, and it refuses a
 * framework named by CAIRNS_FRAMEWORK whose word size differs from this build's, that lacks a
 * function, or that was built with another interface version. Each load test sets the variable,
 * calls load, and unsets the variable before checking, so that later tests run with the
 * environment unchanged. The last test also runs the `cairns` command with that framework, to show
 * that the command prints the loader's message and exits with 2.
 */
#include "QJCairnsCommand.h"
#include "QJFrameworkLoader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A failed open is reported as a test failure, but the path is still returned.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// An ELF identification of the given class (1: 32-bit, 2: 64-bit), padded to a
// header's length.
QByteArray elfHeader(char elfClass)
{
    // The identification starts with byte 0x7f and "ELF". The class byte follows, then 1 and 1 for
    // the data encoding and the header version.
    QByteArray bytes("\x7f" "ELF", 4);
    bytes.append(elfClass).append(1).append(1);
    // For example, 7 bytes are written by this point, so 57 zero bytes are appended to reach 64.
    bytes.append(64 - bytes.size(), '\0');
    return bytes;
}

TEST(FrameworkLoader, WordSizeFromTheHeader)
{
    QTemporaryDir dir;
    // Bits is 0 for every file that is not an ELF header of a known class: class 7, a file cut off
    // right after the class byte, plain text, or an empty file.
    const struct {
        const char *name;
        QByteArray bytes;
        int bits;
    } cases[] = {
        {"32", elfHeader(1), 32},
        {"64", elfHeader(2), 64},
        {"bad-class", elfHeader(7), 0},
        {"short", QByteArray("\x7f" "ELF\x01", 5), 0},
        {"text", QByteArray("not a library at all"), 0},
        {"empty", QByteArray(), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QJFrameworkLoader::libraryWordSize(writeFile(dir, QString::fromLatin1(c.name), c.bytes)), c.bits)
            << c.name;
    // A file that does not exist also gives 0, not an error.
    EXPECT_EQ(QJFrameworkLoader::libraryWordSize(dir.filePath(QStringLiteral("missing"))), 0);
}

TEST(FrameworkLoader, RefusesTheOtherWordSizesFrameworkByName)
{
    // The fake library takes the class opposite to this process's: 1 (32-bit) when this build is
    // 64-bit, and 2 otherwise.
    const bool is64 = sizeof(void *) == 8;
    QTemporaryDir dir;
    const QString other = writeFile(dir, QStringLiteral("libother.so"), elfHeader(is64 ? 1 : 2));
    qputenv("CAIRNS_FRAMEWORK", QFile::encodeName(other));
    QJFrameworkLoader loader;
    // Here the variable names the fake library file itself, while the folder passed to load holds
    // nothing else.
    const bool loaded = loader.load(dir.path());
    qunsetenv("CAIRNS_FRAMEWORK");

    EXPECT_FALSE(loaded);
    const QString expected = is64 ? QStringLiteral("it is a 32-bit library and this cairns is 64-bit; "
                                                   "the 32-bit framework needs the 32-bit cairns, and this one loads "
                                                   "libQJCairnsKit_64.so")
                                  : QStringLiteral("it is a 64-bit library and this cairns is 32-bit; "
                                                   "the 64-bit framework needs the 64-bit cairns, and this one loads "
                                                   "libQJCairnsKit_32.so");
    EXPECT_TRUE(loader.errorString().contains(expected)) << loader.errorString().toStdString();
    EXPECT_TRUE(loader.errorString().contains(other));
    // The refusal speaks in bits and never in terms of an ELF class.
    EXPECT_FALSE(loader.errorString().contains(QLatin1String("ELF class")));
}

// Refused when it loads, naming what it lacks, rather than ending the process
// when a command first calls into it.
TEST(FrameworkLoader, RefusesAFrameworkThatLacksAFunction)
{
    // An empty folder is passed, so only the variable decides what is loaded.
    qputenv("CAIRNS_FRAMEWORK", QJ_UNBOUND_FRAMEWORK);
    QJFrameworkLoader loader;
    const bool loaded = loader.load(QString());
    qunsetenv("CAIRNS_FRAMEWORK");

    EXPECT_FALSE(loaded);
    EXPECT_TRUE(loader.errorString().contains(QLatin1String("QJCairnsKitMissingFunction")))
        << loader.errorString().toStdString();
}

// A framework built from other sources is refused when it loads, with both
// versions and its file named, by the loader and so by every command.
TEST(FrameworkLoader, RefusesAFrameworkOfAnotherInterfaceVersion)
{
    const QString path = QStringLiteral(QJ_OTHER_INTERFACE_FRAMEWORK);
    const QString expected = QStringLiteral("cannot load the framework %1: it was built with interface version "
                                            "0123456789ab and this cairns with version %2; use the cairns built "
                                            "together with this framework")
                                 .arg(path, QJFrameworkLoader::interfaceVersion());
    qputenv("CAIRNS_FRAMEWORK", QJ_OTHER_INTERFACE_FRAMEWORK);
    QJFrameworkLoader loader;
    const bool loaded = loader.load(QString());
    qunsetenv("CAIRNS_FRAMEWORK");
    EXPECT_FALSE(loaded);
    EXPECT_EQ(loader.errorString(), expected);
    // This build's version has 12 characters, the same length as the other framework's version in
    // the expected text.
    EXPECT_EQ(QJFrameworkLoader::interfaceVersion().size(), 12);

    // The same refusal reaches the command line: even `--version` fails, and stderr holds only the
    // loader's message after "cairns: ".
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CAIRNS_FRAMEWORK"), path);
    const CommandResult run = cairns({QStringLiteral("--version")}, environment);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, QStringLiteral("cairns: ") + expected + QLatin1Char('\n'));
}

} // namespace
