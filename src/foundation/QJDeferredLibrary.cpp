/*
 * Opens a library on its first symbol lookup, either by bare name or beside this binary, and keeps
 * the loader's or lookup's failure reason for errorString.
 */
#include "foundation/QJDeferredLibrary.h"

#include <dlfcn.h>

namespace {

// The path of `fileName` in the folder of the binary holding this function;
// the bare name when that binary cannot be told.
QByteArray besideThisBinary(const char *fileName)
{
    Dl_info info;
    // dladdr on this function's own address names the file of the binary it was linked into; that
    // file's folder, slash kept, is prefixed to the name.
    if (dladdr(reinterpret_cast<void *>(&besideThisBinary), &info) && info.dli_fname) {
        const QByteArray binary(info.dli_fname);
        const qsizetype slash = binary.lastIndexOf('/');
        if (slash >= 0)
            return binary.left(slash + 1) + fileName;
    }
    return QByteArray(fileName);
}

} // namespace

QJDeferredLibrary::QJDeferredLibrary(const char *fileName, Place place)
    : m_fileName(place == Place::BesideTheFramework ? besideThisBinary(fileName) : QByteArray(fileName))
{
}

QString QJDeferredLibrary::errorString() const
{
    return m_reason.isEmpty() ? QString() : QStringLiteral("cannot load %1: %2").arg(fileName(), m_reason);
}

void *QJDeferredLibrary::address(const char *symbol)
{
    if (!m_handle) {
        // RTLD_NOW binds all of the library's symbols at once, so unresolvable ones fail here; a
        // failed open leaves the handle null and is tried again on the next call.
        m_handle = dlopen(m_fileName.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            m_reason = QString::fromLocal8Bit(dlerror());
            return nullptr;
        }
    }
    dlerror();
    void *found = dlsym(m_handle, symbol);
    if (!found)
        m_reason = QStringLiteral("it has no function %1").arg(QString::fromLatin1(symbol));
    return found;
}
