#include "components/system_tasks/SystemTasks.h"

#include "platform/com/Com.h"
#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/fs/Files.h"
#include "platform/process/Process.h"
#include "platform/registry/Registry.h"
#include "platform/registry/TextValues.h"
#include "platform/text/Ansi.h"
#include "platform/text/Quotes.h"

#include <QFileInfo>
#include <QSaveFile>

const QStringList SystemTasks::Operations = {
    QString(),
    QStringLiteral("RegisterDll"),
    QStringLiteral("UnregisterDll"),
    QStringLiteral("RunProgram"),
    QStringLiteral("MakeDir"),
    QStringLiteral("WriteTextFile"),
    QStringLiteral("RegisterTypeLib"),
    QStringLiteral("IsWritable"),
};

namespace {

// Registration that the library refuses (or a file that is no component library) is the
// library's own answer, reported in the result rather than as a failing status.
bool registerLibraryFile(const QString& fileName, bool unregister)
{
    try {
        com::registerLibrary(fs::toHostPath(text::withoutQuotes(fileName)), unregister);
        return true;
    } catch (const rt::RuntimeError&) {
        return false;
    }
}

bool isExisting(const QString& path)
{
    return fs::fileExists(path) || fs::folderExists(path);
}

}  // namespace

void SystemTasks::RegisterDll(const QString& fileName, int& result)
{
    result = registerLibraryFile(fileName, false) ? 0 : 1;
}

void SystemTasks::UnregisterDll(const QString& fileName, int& result)
{
    result = registerLibraryFile(fileName, true) ? 1 : 0;
}

void SystemTasks::RunProgram(const QString& program, const QString& arguments)
{
    proc::runAndWait(text::withoutQuotes(program), arguments);
}

void SystemTasks::MakeDir(const QString& path)
{
    fs::makeFolderPath(path);
}

void SystemTasks::WriteTextFile(const QString& fileName, const QString& text)
{
    // A read-only file stays as it is, as it would for any user (the owner's write bit decides,
    // not the process's privileges).
    if (isExisting(fileName) && (fs::attributes(fileName) & fs::attr::ReadOnly))
        rt::raise(rt::err::PermissionDenied, fileName);
    // The new text replaces the file only once it is written whole: a failed write (a full
    // disk) leaves the old file as it was.
    QSaveFile file(fs::toHostPath(fileName));
    // A text that the code page cannot carry whole goes out whole in UTF-8 instead.
    const QByteArray bytes = text::isAnsi(text) ? text::toAnsi(text) : text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !fs::commitWhole(file))
        rt::raise(rt::err::PathFileAccessError, fileName);
}

void SystemTasks::RegisterTypeLib(const QString& fileName)
{
    const QString path = text::withoutQuotes(fileName);
    if (!fs::fileExists(path))
        rt::raise(rt::err::FileNotFound, path);
    const QString fullPath = fs::toFullPath(path);
    const QString keyPath = QStringLiteral("TypeLib\\") + QFileInfo(fs::toHostPath(path)).fileName();
    const registry::OpenKey key(registry::HKEY_CLASSES_ROOT, keyPath, registry::KEY_ALL_ACCESS, registry::OpenKey::Create);
    if (!key.isOpen()
        || registry::setString(key.handle(), QString(), registry::REG_SZ, fullPath)
            != registry::ERROR_SUCCESS)
        rt::raise(rt::err::PermissionDenied, QStringLiteral("HKEY_CLASSES_ROOT\\") + keyPath);
}

void SystemTasks::IsWritable(const QString& fileName, int& count)
{
    count = isExisting(fileName) && !(fs::attributes(fileName) & fs::attr::ReadOnly) ? 1 : 0;
}

com::ClassInfo SystemTasks::classInfo()
{
    return {ProgId, ClassId, [] { return new SystemTasks; }};
}
