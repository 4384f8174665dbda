/*
 * Each registration and program-start action gets a fresh SystemTasksInstance that lives for that
 * one call. The instance is created before the file is checked, so a creation failure raises even
 * for a missing file. Only RegisterTlb turns a raised runtime error into false. RunShellCommand
 * picks the command interpreter by Windows family and hands it the command after "/c".
 */
#include "script_engine/RegistrationActions.h"

#include "platform/error/RuntimeError.h"
#include "platform/text/Quotes.h"
#include "script_engine/FileActions.h"
#include "script_engine/FileRoutines.h"
#include "script_engine/SystemTasksBinding.h"

bool RegisterDllFile(const QString& fileName)
{
    SystemTasksInstance tasks;
    return FileExists(fileName) && tasks.RegisterDll(fileName) == 0;
}

bool UnregisterDllFile(const QString& fileName)
{
    SystemTasksInstance tasks;
    // Unlike RegisterDllFile, success here is a nonzero result from the component.
    return FileExists(fileName) && tasks.UnregisterDll(fileName) != 0;
}

bool RegisterTlb(const QString& fileName)
{
    try {
        SystemTasksInstance tasks;
        if (!FileExists(fileName))
            return false;
        tasks.RegisterTypeLib(fileName);
        return true;
    } catch (const rt::RuntimeError&) {
        return false;
    }
}

bool RegisterExe(const QString& programFile)
{
    SystemTasksInstance tasks;
    if (!FileExists(programFile))
        return false;
    tasks.RunProgram(programFile, QStringLiteral("/RegServer"));
    return true;
}

bool UnregisterExe(const QString& programFile)
{
    SystemTasksInstance tasks;
    if (FileExists(programFile))
        tasks.RunProgram(programFile, QStringLiteral("/UnregServer"));
    return false;
}

bool RunProgramNow(const QString& program, const QString& arguments)
{
    SystemTasksInstance tasks;
    tasks.RunProgram(text::withoutQuotes(program), text::withoutQuotes(arguments));
    return false;
}

void RunShellCommand(const QString& command)
{
    SystemTasksInstance tasks;
    const QString windowsFolder = GetWindowsDir();
    const QString commandText = text::withoutQuotes(command);
    // The Windows NT family uses cmd.exe under system32 of the Windows folder; any other system
    // gets the fixed COMMAND.COM path on drive C.
    const QString interpreter = IsWindowsNT() ? windowsFolder + QStringLiteral("\\system32\\cmd.exe")
                                              : QStringLiteral("C:\\COMMAND.COM");
    tasks.RunProgram(interpreter, QStringLiteral("/c ") + commandText);
}
