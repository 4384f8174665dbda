#pragma once
// The outside system-tasks component as the script engine's actions reach it: created by its
// class id for one action and released at the action's end. Creation failure and every failing
// call raise rt::RuntimeError.

#include "platform/com/Com.h"

#include <QString>

class SystemTasksInstance {
public:
    SystemTasksInstance();

    int RegisterDll(const QString& fileName);
    int UnregisterDll(const QString& fileName);
    void RunProgram(const QString& program, const QString& arguments);
    void MakeDir(const QString& path);
    void WriteTextFile(const QString& fileName, const QString& text);
    void RegisterTypeLib(const QString& fileName);
    int IsWritable(const QString& fileName);

private:
    int callWithResult(const QString& operation, const QString& fileName);

    com::Object object_;
};
