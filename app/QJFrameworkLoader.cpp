#include "QJFrameworkLoader.h"

#include "QJInterfaceVersion.h"
#include "framework/QJEntryPoints.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <elf.h>

QJFrameworkLoader::~QJFrameworkLoader()
{
    if (m_editorHandle)
        dlclose(m_editorHandle);
    if (m_handle)
        dlclose(m_handle);
}

QString QJFrameworkLoader::frameworkName()
{
    return QStringLiteral("QJCairnsKit_%1").arg(sizeof(void *) * 8);
}

QString QJFrameworkLoader::editorFrameworkName()
{
    return QStringLiteral("QJCairnsKitEditor_%1").arg(sizeof(void *) * 8);
}

QString QJFrameworkLoader::interfaceVersion()
{
    return QString::fromLatin1(QJInterfaceVersion::digest);
}

int QJFrameworkLoader::libraryWordSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray ident = file.read(EI_NIDENT);
    if (ident.size() < EI_NIDENT || !ident.startsWith(ELFMAG))
        return 0;
    switch (ident[EI_CLASS]) {
    case ELFCLASS32:
        return 32;
    case ELFCLASS64:
        return 64;
    default:
        return 0;
    }
}

void *QJFrameworkLoader::open(const QString &path, int mode)
{
    // dlopen would only say "wrong ELF class" of the other word size's build.
    const int bits = libraryWordSize(path);
    const int ownBits = int(sizeof(void *) * 8);
    if (bits != 0 && bits != ownBits) {
        m_error = QStringLiteral("cannot load the framework %1: it is a %2-bit library and this cairns is %3-bit; "
                                 "the %2-bit framework needs the %2-bit cairns, and this one loads %4")
                      .arg(path)
                      .arg(bits)
                      .arg(ownBits)
                      .arg(QStringLiteral("lib%1.so").arg(frameworkName()));
        return nullptr;
    }
    // The framework stays mapped for the life of the process, as a host keeps
    // its plug-ins: work it queued on the event loop (timers, posted tasks) is
    // destroyed with the application, after this loader is gone.
    //
    // The framework's own references are all bound now (it is linked with
    // -z now), so a framework that lacks a function fails here; the libraries
    // it brings bind a function the first time it is called, as the system's
    // libraries do in any program: most of what Qt Gui's libraries (X11, EGL,
    // fontconfig) refer to, a command that draws nothing never calls.
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NODELETE | mode);
    if (!handle)
        m_error = QStringLiteral("cannot load the framework %1: %2").arg(path, QString::fromLocal8Bit(dlerror()));
    return handle;
}

QStringList QJFrameworkLoader::candidatePaths(const QString &programDir)
{
    const QString fileName = QStringLiteral("lib%1.so").arg(frameworkName());
    QStringList paths;
    const QString override = qEnvironmentVariable("CAIRNS_FRAMEWORK");
    if (!override.isEmpty())
        paths << (QFileInfo(override).isDir() ? QDir(override).filePath(fileName) : override);
    paths << QDir(programDir).filePath(QStringLiteral("../lib/") + fileName)
          << QDir(programDir).filePath(fileName);
    return paths;
}

bool QJFrameworkLoader::load(const QString &programDir)
{
    const QStringList paths = candidatePaths(programDir);
    for (const QString &path : paths) {
        if (!QFileInfo(path).isFile())
            continue;
        m_handle = open(path, RTLD_LOCAL);
        if (!m_handle)
            return false;
        if (!speaksOurInterface(path)) {
            dlclose(m_handle);
            m_handle = nullptr;
            return false;
        }
        m_path = QFileInfo(path).canonicalFilePath();
        return true;
    }
    m_error = QStringLiteral("cannot find the framework %1; looked in: %2")
                  .arg(frameworkName(), paths.join(QStringLiteral(", ")));
    return false;
}

// A framework from other sources would take the structs this program hands it
// for others of the same name, and fail later in ways nobody can read.
bool QJFrameworkLoader::speaksOurInterface(const QString &path)
{
    const auto version = reinterpret_cast<QJCairnsKitStringFunction>(dlsym(m_handle, "QJCairnsKitInterfaceVersion"));
    const QString theirs = version ? QString::fromLatin1(version()) : QString();
    if (theirs == interfaceVersion())
        return true;
    const QString what = theirs.isEmpty() ? QStringLiteral("it names no interface version")
                                          : QStringLiteral("it was built with interface version %1").arg(theirs);
    m_error = QStringLiteral("cannot load the framework %1: %2 and this cairns with version %3; "
                             "use the cairns built together with this framework")
                  .arg(path, what, interfaceVersion());
    return false;
}

bool QJFrameworkLoader::loadEditor()
{
    if (m_editorHandle)
        return true;
    if (!m_handle) {
        m_error = QStringLiteral("the framework is not loaded");
        return false;
    }
    // The drawing half links the framework (found as the one already loaded)
    // and shares its code and state. The framework joins the global scope
    // first, so that both bind what they both define (inline functions'
    // statics, template members) to the framework's one copy.
    void *framework = open(m_path, RTLD_NOLOAD | RTLD_GLOBAL);
    if (!framework)
        return false;
    dlclose(framework);
    const QString path = QFileInfo(m_path).dir().filePath(QStringLiteral("lib%1.so").arg(editorFrameworkName()));
    m_editorHandle = open(path, RTLD_LOCAL);
    return m_editorHandle != nullptr;
}

void QJFrameworkLoader::endNetworkWork()
{
    if (!m_handle)
        return;
    // Five seconds, the time Qt's access manager gives its own HTTP thread.
    if (const auto end = entryPoint<QJCairnsKitEndNetworkWorkFunction>("QJCairnsKitEndNetworkWork"))
        end(5000);
}

void *QJFrameworkLoader::resolve(const char *symbol)
{
    if (!m_handle) {
        m_error = QStringLiteral("the framework is not loaded");
        return nullptr;
    }
    dlerror();
    void *address = dlsym(m_handle, symbol);
    if (!address && m_editorHandle)
        address = dlsym(m_editorHandle, symbol);
    if (!address)
        m_error = QStringLiteral("the framework %1 has no entry point %2").arg(m_path, QString::fromLatin1(symbol));
    return address;
}
