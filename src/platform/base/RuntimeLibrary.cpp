/*
 * Loads the named shared library with dlopen the first time it is asked for, then looks up
 * functions in it with dlsym. The first outcome is kept, so later calls neither retry nor lose the
 * reason.
 */
#include "platform/base/RuntimeLibrary.h"

#include <dlfcn.h>

bool RuntimeLibrary::Open(QString* error)
{
    // m_tried limits loading to one attempt. A failed load keeps its message in m_error, which
    // every later call hands out again.
    if (!m_tried) {
        m_tried = true;
        m_handle = dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            const char* reason = dlerror();
            m_error = QStringLiteral("%1 could not be loaded: %2")
                          .arg(QString::fromLatin1(m_soname), QString::fromLocal8Bit(reason ? reason : "unknown"));
        }
    }
    if (!m_handle && error)
        *error = m_error;
    return m_handle != nullptr;
}

void* RuntimeLibrary::Symbol(const char* name, QString* error)
{
    if (!Open(error))
        return nullptr;
    void* address = dlsym(m_handle, name);
    if (!address && error)
        *error = QStringLiteral("%1 has no function %2").arg(QString::fromLatin1(m_soname), QString::fromLatin1(name));
    return address;
}
