// Built-in classes and CreateObject.

#include "platform/com/ClassStore.h"
#include "platform/com/Com.h"
#include "platform/com/Library.h"
#include "platform/fs/PrivatePlaces.h"

#include <QFileInfo>
#include <QMutex>

namespace com {

namespace {

// The process-wide table of built-in classes; every read and write of classes holds mutex.
struct Builtins {
    QMutex mutex;
    QList<ClassInfo> classes;
};

Builtins& builtins()
{
    // A function-local static is made on its first call, so the table exists whenever registering
    // code runs first.
    static Builtins instance;
    return instance;
}

// Only the leading brace decides: "{abc" is treated as a class id and goes straight to the store.
bool isClassId(const QString& id) { return id.startsWith(QLatin1Char('{')); }

bool names(const ClassInfo& info, const QString& id)
{
    return info.progId.compare(id, Qt::CaseInsensitive) == 0 || info.clsid.compare(id, Qt::CaseInsensitive) == 0;
}

rt::RuntimeError cannotCreate(const QString& detail = {})
{
    return rt::error(rt::err::CantCreateObject, detail);
}

// When several entries match, the last one wins. The factory is copied out under the lock and
// called after it is released, so a factory may itself register or create classes without locking
// the non-recursive mutex twice.
Object createBuiltin(const QString& id)
{
    Factory factory;
    {
        QMutexLocker lock(&builtins().mutex);
        for (const ClassInfo& info : std::as_const(builtins().classes)) {
            if (names(info, id))
                factory = info.factory;
        }
    }
    // Null means no built-in class by that id, so the caller goes on to the store; a factory that
    // returns null is error 429 instead.
    if (!factory)
        return nullptr;
    QObject* object = factory();
    if (!object)
        throw cannotCreate();
    return Object(object);
}

using CreateFunction = QObject* (*)(const char* clsid);

// A library that someone else could have replaced is never loaded, nor one the caller refuses.
Object createFromLibrary(const QString& clsid, const LibraryCheck& check)
{
    const QString stored = store::inprocServerOf(clsid);
    if (stored.isEmpty())
        throw cannotCreate();
    // The file that is checked is the one loaded: a name without a folder would otherwise be
    // checked in the current folder and looked for by the loader along its search path.
    const QString path = QFileInfo(stored).absoluteFilePath();
    // The caller's check is asked only when the ownership test had no objection, so the refusal
    // names the first reason found.
    QString refusal = fs::whyOthersMayChange(path);
    if (refusal.isEmpty() && check)
        refusal = check(path);
    if (!refusal.isEmpty())
        throw cannotCreate(QStringLiteral("%1 is not loaded: %2").arg(path, refusal));
    const Library library(path);
    if (!library.isLoaded())
        throw cannotCreate(QStringLiteral("cannot load %1 (%2)").arg(path, library.errorString()));
    const auto create = reinterpret_cast<CreateFunction>(library.resolve("tandrel_create_object"));
    if (!create)
        throw cannotCreate(QStringLiteral("%1 has no tandrel_create_object").arg(path));
    // The class id goes over as Latin-1 text, the form the library's export decodes.
    QObject* object = create(clsid.toLatin1().constData());
    if (!object)
        throw cannotCreate(QStringLiteral("%1 does not make %2").arg(path, clsid));
    // The Library leaves scope here, but it was opened to stay mapped, so the object's code
    // outlives it.
    return Object(object);
}

}  // namespace

void registerBuiltinClass(const ClassInfo& info)
{
    QMutexLocker lock(&builtins().mutex);
    // Any entry sharing either id is dropped, so registering "TEST.thing" with the same class id
    // replaces "Test.Thing" instead of adding a second entry.
    builtins().classes.removeIf([&](const ClassInfo& known) {
        return names(known, info.progId) || names(known, info.clsid);
    });
    builtins().classes.append(info);
}

void unregisterBuiltinClass(const QString& progIdOrClsid)
{
    QMutexLocker lock(&builtins().mutex);
    builtins().classes.removeIf([&](const ClassInfo& known) { return names(known, progIdOrClsid); });
}

void unregisterAllBuiltinClasses()
{
    QMutexLocker lock(&builtins().mutex);
    builtins().classes.clear();
}

// Lookup order: a built-in by the id given; a "{…}" id straight from its library; otherwise the
// store's class id for the ProgID, built-ins again by that class id, then its library. So a store
// ProgID that maps to a built-in class id creates the built-in without loading anything.
Object createObject(const QString& progIdOrClsid, const LibraryCheck& check)
{
    if (progIdOrClsid.isEmpty())
        throw cannotCreate();
    if (Object object = createBuiltin(progIdOrClsid))
        return object;
    if (isClassId(progIdOrClsid))
        return createFromLibrary(progIdOrClsid, check);
    const QString clsid = store::classIdOf(progIdOrClsid);
    if (clsid.isEmpty())
        throw cannotCreate();
    if (Object object = createBuiltin(clsid))
        return object;
    return createFromLibrary(clsid, check);
}

}  // namespace com
