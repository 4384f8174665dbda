#pragma once
// Reading the class entries of the registry store (the writing side is Com.h's registerInStore
// and unregisterFromStore).

#include <QString>

namespace com::store {

// HKEY_CLASSES_ROOT\<ProgID>\CLSID: the class id a ProgID stands for, or an empty text.
QString classIdOf(const QString& progId);
// HKEY_CLASSES_ROOT\CLSID\{…}\InprocServer32: the library serving a class, or an empty text.
QString inprocServerOf(const QString& clsid);

}  // namespace com::store
