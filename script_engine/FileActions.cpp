#include "script_engine/FileActions.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/fs/Files.h"
#include "platform/registry/Registry.h"
#include "script_engine/FileRoutines.h"
#include "script_engine/SystemTasksBinding.h"
#include "script_engine/TextRoutines.h"

#include <QDir>
#include <QFileInfo>

bool KillFile(const QString& name)
{
    const bool exists = FileExists(name);
    if (exists)
        fs::deleteFile(StripQuotesIfQuoted(name));
    return exists;
}

QString CreateTempWorkName()
{
    try {
        const QString name = fs::createTempFile(fs::tempFolder(), QStringLiteral("DSK"));
        fs::deleteFile(name);
        return name;
    } catch (const rt::RuntimeError&) {
        return {};
    }
}

QString GetWindowsDir()
{
    QString folder = qEnvironmentVariable("TANDREL_WINDIR");
    if (folder.isEmpty()) {
        folder = QFileInfo(registry::storePath()).dir().filePath(QStringLiteral("windows"));
        QDir().mkpath(folder);
    }
    // A Windows-style setting stands as written; a host folder is named through the drives.
    if (folder.size() >= 2 && folder[1] == u':')
        return folder;
    return fs::toWindowsPath(QDir::cleanPath(folder));
}

bool IsWindowsNT()
{
    return true;
}

QString WriteFileNow(const QString& fileName, const QString& text)
{
    SystemTasksInstance tasks;
    tasks.WriteTextFile(StripQuotesIfQuoted(fileName), text);
    return text;
}

bool CheckWritable(const QString& fileName)
{
    SystemTasksInstance tasks;
    return tasks.IsWritable(StripQuotesIfQuoted(fileName)) != 0;
}

bool IsObjectSet(const QObject* reference)
{
    return reference != nullptr;
}
