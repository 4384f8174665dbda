#pragma once
// The Windows folder, which scripts and commands name (a command interpreter lies below it).

#include <QString>

namespace fs {

// The Windows folder in Windows form: TANDREL_WINDIR, else "windows" beside the user's registry
// store, made when missing. A Windows-style setting stands as written; a host folder is named
// through the drives (see Drives.h).
QString windowsFolder();

}  // namespace fs
