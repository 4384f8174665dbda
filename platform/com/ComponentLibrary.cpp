#include "platform/com/ComponentLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace com::detail {

QString libraryPathOf(const void* symbolInLibrary)
{
    Dl_info info{};
    if (dladdr(symbolInLibrary, &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
}

// A factory that throws makes no object: the exception ends here, since nothing may unwind through
// the C export into the loader's caller.
QObject* createFrom(ClassList classes, const char* clsid) noexcept
{
    try {
        const QString wanted = QString::fromLatin1(clsid);
        for (const ClassInfo& info : classes()) {
            if (info.clsid.compare(wanted, Qt::CaseInsensitive) == 0)
                return info.factory();
        }
    } catch (...) {
    }
    return nullptr;
}

// Any failure is the export's non-zero result: nothing may unwind into the loader's caller.
long registerAll(ClassList classes, const void* symbolInLibrary, bool unregister) noexcept
{
    try {
        const QString libraryPath = libraryPathOf(symbolInLibrary);
        if (libraryPath.isEmpty())
            return 1;
        for (const ClassInfo& info : classes()) {
            if (unregister)
                unregisterFromStore(info);
            else
                registerInStore(info, libraryPath, false);
        }
        return 0;
    } catch (...) {
        return 1;
    }
}

}  // namespace com::detail
