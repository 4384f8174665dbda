/*
 * Carries out single-file actions and system facts, mostly by stripping quotes and handing the
 * name to the fs layer or to a fresh system-tasks component.
 */
#include "script_engine/FileActions.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Files.h"
#include "platform/fs/WindowsFolder.h"
#include "platform/text/Quotes.h"
#include "script_engine/FileRoutines.h"
#include "script_engine/SystemTasksBinding.h"

bool KillFile(const QString& name)
{
    const bool exists = FileExists(name);
    // The delete runs only after FileExists said yes, so a missing name gives false without any
    // delete call.
    if (exists)
        fs::deleteFile(text::withoutQuotes(name));
    return exists;
}

QString CreateTempWorkName()
{
    try {
        const QString name = fs::createTempFile(fs::tempFolder(), QStringLiteral("DSK"));
        // The temporary file is made only to reserve a unique name; deleting it leaves a name that
        // names nothing.
        fs::deleteFile(name);
        return name;
    } catch (const rt::RuntimeError&) {
        return {};
    }
}

QString GetWindowsDir()
{
    return fs::windowsFolder();
}

bool IsWindowsNT()
{
    return true;
}

QString WriteFileNow(const QString& fileName, const QString& text)
{
    SystemTasksInstance tasks;
    tasks.WriteTextFile(text::withoutQuotes(fileName), text);
    return text;
}

bool CheckWritable(const QString& fileName)
{
    SystemTasksInstance tasks;
    return tasks.IsWritable(text::withoutQuotes(fileName)) != 0;
}

bool IsObjectSet(const QObject* reference)
{
    return reference != nullptr;
}
