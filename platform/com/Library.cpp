#include "platform/com/Library.h"

#include <QFile>
#include <dlfcn.h>

namespace com {

Library::Library(const QString& hostPath)
{
    // Every symbol resolved at once, so that a broken library fails here and not mid-call; its
    // symbols kept to itself, so that two components cannot interpose on each other. Once loaded
    // it stays mapped for the life of the process: texts, exceptions and code it handed out may
    // be used after the last of its objects is gone.
    handle_ = dlopen(QFile::encodeName(hostPath).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle_)
        error_ = QString::fromLocal8Bit(dlerror());
}

Library::~Library()
{
    if (handle_)
        dlclose(handle_);
}

void* Library::resolve(const char* symbol) const
{
    return handle_ ? dlsym(handle_, symbol) : nullptr;
}

}  // namespace com
