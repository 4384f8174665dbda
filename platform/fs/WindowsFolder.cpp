/*
 * Finds the Windows folder from the environment, or else beside the registry store, and gives it
 * in Windows form.
 */
#include "platform/fs/WindowsFolder.h"

#include "platform/fs/Drives.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFileInfo>

namespace fs {

QString windowsFolder()
{
    QString folder = qEnvironmentVariable("TANDREL_WINDIR");
    if (folder.isEmpty()) {
        folder = QFileInfo(registry::storePath()).dir().filePath(QStringLiteral("windows"));
        QDir().mkpath(folder);
    }
    // A setting that already starts with a drive is returned uncleaned.
    if (startsWithDrive(folder))
        return folder;
    return toWindowsPath(QDir::cleanPath(folder));
}

}  // namespace fs
