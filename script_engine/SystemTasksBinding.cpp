/*
 * Binds each method to a named operation of the system-tasks object that the constructor creates
 * from its class id. Arguments go as a QVariantList through com::call. Operations that report a
 * number use callWithResult, which sends a second slot set to zero and reads the result back from
 * it.
 */
#include "script_engine/SystemTasksBinding.h"

#include "components/system_tasks/SystemTasks.h"

#include <QVariantList>

SystemTasksInstance::SystemTasksInstance() : object_(com::createObject(SystemTasks::ClassId)) {}

int SystemTasksInstance::callWithResult(const QString& operation, const QString& fileName)
{
    // Slot 1 is read after the call, so toInt gives the zero placed here unless com::call has
    // replaced it with the component's output.
    QVariantList args{fileName, 0};
    com::call(object_.get(), operation, args);
    return args.at(1).toInt();
}

int SystemTasksInstance::RegisterDll(const QString& fileName)
{
    return callWithResult(QStringLiteral("RegisterDll"), fileName);
}

int SystemTasksInstance::UnregisterDll(const QString& fileName)
{
    return callWithResult(QStringLiteral("UnregisterDll"), fileName);
}

int SystemTasksInstance::IsWritable(const QString& fileName)
{
    return callWithResult(QStringLiteral("IsWritable"), fileName);
}

void SystemTasksInstance::RunProgram(const QString& program, const QString& arguments)
{
    com::call(object_.get(), QStringLiteral("RunProgram"), QVariantList{program, arguments});
}

void SystemTasksInstance::MakeDir(const QString& path)
{
    com::call(object_.get(), QStringLiteral("MakeDir"), QVariantList{path});
}

void SystemTasksInstance::WriteTextFile(const QString& fileName, const QString& text)
{
    com::call(object_.get(), QStringLiteral("WriteTextFile"), QVariantList{fileName, text});
}

void SystemTasksInstance::RegisterTypeLib(const QString& fileName)
{
    com::call(object_.get(), QStringLiteral("RegisterTypeLib"), QVariantList{fileName});
}
