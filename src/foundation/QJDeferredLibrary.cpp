#include "foundation/QJDeferredLibrary.h"

#include <dlfcn.h>

QJDeferredLibrary::QJDeferredLibrary(const char *fileName)
    : m_fileName(fileName)
{
}

void *QJDeferredLibrary::address(const char *symbol)
{
    if (!m_handle) {
        m_handle = dlopen(m_fileName, RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            m_error = QStringLiteral("cannot load %1: %2")
                          .arg(QString::fromLatin1(m_fileName), QString::fromLocal8Bit(dlerror()));
            return nullptr;
        }
    }
    dlerror();
    void *found = dlsym(m_handle, symbol);
    if (!found)
        m_error = QStringLiteral("cannot load %1: it has no function %2")
                      .arg(QString::fromLatin1(m_fileName), QString::fromLatin1(symbol));
    return found;
}
