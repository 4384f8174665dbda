#pragma once
// The system-tasks component: folder creation, text files, writability, component registration
// and program start on behalf of the script engine. Programs that need it register the class as
// built in (com::registerBuiltinClass(SystemTasks::classInfo())), so it works without any store
// entry.

#include "platform/com/Com.h"

#include <QObject>
#include <QString>
#include <QStringList>

class SystemTasks : public QObject {
    Q_OBJECT

public:
    static inline const QString ClassId = QStringLiteral("{6160A87F-A8CE-49E0-B2B1-CC174264E226}");
    static inline const QString InterfaceId = QStringLiteral("{9F88276B-0755-4003-9BC6-0A6B6D1A8ABC}");
    static inline const QString ProgId = QStringLiteral("Tandrel.SystemTasks");
    // The operations in their interface slot order; the first slot is reserved (no caller uses it).
    static const QStringList Operations;
    // The class as platform/com registers it.
    static com::ClassInfo classInfo();

    // Every operation raises rt::RuntimeError for a failing status. File and program names are
    // Windows-style paths; the registering operations and RunProgram take them with or without
    // a surrounding pair of quotes, as the script engine passes them on unchanged.

    // Loads the component library and calls its DllRegisterServer; result is 0 on success and
    // non-zero on failure (the library's refusal included).
    Q_INVOKABLE void RegisterDll(const QString& fileName, int& result);
    // The same with DllUnregisterServer; result is non-zero on success and 0 on failure.
    Q_INVOKABLE void UnregisterDll(const QString& fileName, int& result);
    // Starts the program with the argument text and waits for it to end.
    Q_INVOKABLE void RunProgram(const QString& program, const QString& arguments);
    // Makes the folder with every missing level of its path.
    Q_INVOKABLE void MakeDir(const QString& path);
    // Replaces the file with the text, adding nothing: in the system code page, or in UTF-8 (no
    // byte-order mark) when the text holds a character that the code page cannot carry.
    Q_INVOKABLE void WriteTextFile(const QString& fileName, const QString& text);
    // Records the type library file under HKEY_CLASSES_ROOT\TypeLib\<file name>, its default
    // value the file's full path; a missing file raises 53.
    Q_INVOKABLE void RegisterTypeLib(const QString& fileName);
    // count is 1 when the file exists and is not read-only, 0 otherwise.
    Q_INVOKABLE void IsWritable(const QString& fileName, int& count);
};
