// Registration of servers: a program's own classes by its switches, a component library
// through its exports.

#include "platform/com/Com.h"
#include "platform/com/Library.h"
#include "platform/fs/PrivatePlaces.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace com {

namespace {

// "/RegServer" and "-regserver" match; "RegServer" and "//RegServer" do not, since exactly one
// leading sign is dropped before comparing.
bool isSwitch(const QString& argument, QLatin1String name)
{
    return (argument.startsWith(QLatin1Char('/')) || argument.startsWith(QLatin1Char('-')))
        && argument.mid(1).compare(name, Qt::CaseInsensitive) == 0;
}

using RegistrationFunction = long (*)();

}  // namespace

int handleServerSwitch(const QStringList& arguments, const QList<ClassInfo>& classes,
                       const std::function<void()>& afterRegistering)
{
    // The first argument that is a switch decides and ends the loop; every argument, the first
    // included, is examined.
    for (const QString& argument : arguments) {
        const bool registering = isSwitch(argument, QLatin1String("RegServer"));
        if (!registering && !isSwitch(argument, QLatin1String("UnregServer")))
            continue;
        try {
            // Registration records the running program's own path as LocalServer32 for each class.
            for (const ClassInfo& info : classes) {
                if (registering)
                    registerInStore(info, QCoreApplication::applicationFilePath(), true);
                else
                    unregisterFromStore(info);
            }
            // The extra step runs only after every class is written, and not at all when
            // unregistering.
            if (registering && afterRegistering)
                afterRegistering();
            return 0;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), error.what());
            return 1;
        }
    }
    // -1 tells the caller no switch was given, so the program starts normally.
    return -1;
}

// The checks run in order: the file must exist (53), must not be changeable by others (75), must
// load (48), must have the export (453), and the export must return zero.
void registerLibrary(const QString& hostPath, bool unregister)
{
    const char* exportName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    // The absolute path is what gets checked, loaded and named in every message, so a relative
    // name cannot be looked up along the loader's search path.
    const QString path = QFileInfo(hostPath).absoluteFilePath();
    if (!QFileInfo(path).isFile())
        rt::raise(rt::err::FileNotFound, path);
    // Registered, it would be loaded by every program that creates its classes.
    if (const QString why = fs::whyOthersMayChange(path); !why.isEmpty())
        throw rt::RuntimeError(rt::err::PathFileAccessError, QStringLiteral("%1 is not loaded: %2").arg(path, why));
    Library library(path);
    if (!library.isLoaded())
        throw rt::RuntimeError(rt::err::ErrorLoadingDll, rt::standardDescription(rt::err::ErrorLoadingDll)
                                                             + QStringLiteral(" %1 (%2)").arg(path, library.errorString()));
    const auto registration = reinterpret_cast<RegistrationFunction>(library.resolve(exportName));
    if (!registration) {
        throw rt::RuntimeError(rt::err::DllEntryPointNotFound,
                               rt::standardDescription(rt::err::DllEntryPointNotFound)
                                   + QStringLiteral(" %1 in %2").arg(QLatin1String(exportName), path));
    }
    // A non-zero result becomes the error number and is shown as eight hex digits: -1 gives
    // "0xffffffff", 5 gives "0x00000005".
    if (const long status = registration(); status != 0) {
        throw rt::RuntimeError(int(status), QStringLiteral("%1 in %2 failed with code 0x%3")
                                                .arg(QLatin1String(exportName), path)
                                                .arg(quint32(status), 8, 16, QLatin1Char('0')));
    }
}

}  // namespace com
