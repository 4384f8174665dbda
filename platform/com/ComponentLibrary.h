#pragma once
// What a component library exports. Include in exactly one source file of the library and
// invoke TANDREL_COMPONENT_LIBRARY with a function that lists its classes:
//
//   static QList<com::ClassInfo> classes() { return {{"Tandrel.Thing", "{…}", [] { return new Thing; }}}; }
//   TANDREL_COMPONENT_LIBRARY(classes)
//
// The exports: tandrel_create_object (a new object of the class with that class id, or null when
// there is no such class or its factory throws), DllRegisterServer and DllUnregisterServer (write
// or remove the store entries, with the library's own path; 0 on success, non-zero on failure).
// No exception leaves an export.

#include "platform/com/Com.h"

namespace com::detail {
using ClassList = QList<ClassInfo> (*)();
QString libraryPathOf(const void* symbolInLibrary);
QObject* createFrom(ClassList classes, const char* clsid) noexcept;
long registerAll(ClassList classes, const void* symbolInLibrary, bool unregister) noexcept;
}  // namespace com::detail

#define TANDREL_COMPONENT_LIBRARY(classListFunction)                                              \
    extern "C" __attribute__((visibility("default"))) QObject* tandrel_create_object(const char* clsid) \
    {                                                                                             \
        return com::detail::createFrom(classListFunction, clsid);                                 \
    }                                                                                             \
    extern "C" __attribute__((visibility("default"))) long DllRegisterServer()                    \
    {                                                                                             \
        return com::detail::registerAll(classListFunction,                                        \
            reinterpret_cast<const void*>(&tandrel_create_object), false);                        \
    }                                                                                             \
    extern "C" __attribute__((visibility("default"))) long DllUnregisterServer()                  \
    {                                                                                             \
        return com::detail::registerAll(classListFunction,                                        \
            reinterpret_cast<const void*>(&tandrel_create_object), true);                         \
    }
