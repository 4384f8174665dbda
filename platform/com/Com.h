#pragma once
// Components: classes created by ProgID or class id, late-bound calls by name, and the
// registration of component libraries and server programs in the registry store.
//
// A class is a QObject whose Q_INVOKABLE methods and Q_PROPERTY properties form its dispatch
// interface. createObject looks in the classes built into the program first, then in the store:
//   HKEY_CLASSES_ROOT\<ProgID>\CLSID              (default) = {class id}
//   HKEY_CLASSES_ROOT\CLSID\{class id}\InprocServer32 (default) = shared library path
//   HKEY_CLASSES_ROOT\CLSID\{class id}\ProgID    (default) = ProgID
// and loads the library at run time; a library once loaded stays loaded until the process ends.

#include "platform/error/RuntimeError.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace com {

using Object = std::shared_ptr<QObject>;
using Factory = std::function<QObject*()>;

struct ClassInfo {
    QString progId;   // "Project.Class"
    QString clsid;    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
    Factory factory;
};

// Built-in classes of the running program; a later registration of the same id replaces it.
void registerBuiltinClass(const ClassInfo& info);
void unregisterBuiltinClass(const QString& progIdOrClsid);
// For a process that starts its world afresh (each test does).
void unregisterAllBuiltinClasses();

// What a caller requires of a class's library before it is loaded: empty when it may be loaded,
// else why not.
using LibraryCheck = std::function<QString(const QString& hostPath)>;

// CreateObject: by ProgID or by "{…}" class id. Raises 429 "ActiveX component can't create
// object" when the class is nowhere; a library that cannot be loaded raises 429 with a
// description that names it. A library that anyone but this user and root could have changed
// (fs::whyOthersMayChange), or that `check` refuses, is not loaded: 429 naming it and why.
Object createObject(const QString& progIdOrClsid, const LibraryCheck& check = {});

// Late-bound calls. Names match case-insensitively; the public Q_INVOKABLE methods and slots
// and the Q_PROPERTY properties of the object's class and its bases (not QObject's own) are its
// members. Arguments are converted to the parameter types (Empty: the type's default) and passed
// by value; an argument whose parameter is a non-const reference comes back changed in `args`.
// A call without arguments reads a property of that name, and a property read calls a method of
// that name without arguments, as a dispatch interface answers both. Raise 438 "Object doesn't
// support this property or method" for an unknown name or a call that does not fit (argument
// count or types, a read-only property), 91 for a null object; a rt::RuntimeError thrown by the
// member passes through.
QVariant call(QObject* object, const QString& name, QVariantList& args);
QVariant call(QObject* object, const QString& name, const QVariantList& args = {});
QVariant getProperty(QObject* object, const QString& name);
void setProperty(QObject* object, const QString& name, const QVariant& value);

// Store entries for a class served by a library (InprocServer32) or a program (LocalServer32):
// names as the ANSI registry calls write them, the server's path as file-system text. A write
// that fails raises 75 naming the key; removal leaves alone a key that holds other sub-keys.
void registerInStore(const ClassInfo& info, const QString& serverPath, bool isProgram);
void unregisterFromStore(const ClassInfo& info);

// A server program's registration switches: "/RegServer" or "-RegServer" records `classes` with
// the program's own path, "/UnregServer" removes them (case-insensitive). `afterRegistering`,
// when given, records what else the server needs once its classes are in. Gives the exit status
// when an argument was such a switch (a failure is written to standard error), -1 otherwise.
int handleServerSwitch(const QStringList& arguments, const QList<ClassInfo>& classes,
                       const std::function<void()>& afterRegistering = {});

// Loads a component library and calls its DllRegisterServer or DllUnregisterServer.
// Raises rt::RuntimeError naming the library: 53 when there is no such file, 75 when anyone but
// this user and root could change it (it is not loaded), 48 when it cannot be loaded, 453 when it lacks the export, and the export's own non-zero result as the number
// when it reports failure.
void registerLibrary(const QString& hostPath, bool unregister);

}  // namespace com
