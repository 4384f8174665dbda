#pragma once
// Windows-style paths over the host's file system.
//
// TANDREL_DRIVES ("C=/;D=/srv/data") maps drive letters to host folders; by default C=/.
// A path that starts with "/" is a host path as it stands. "\" and "/" both separate. Each
// name is looked up exactly first, then case-insensitively (a unique match only).
//
// The process has a current drive and one current folder per drive. The process's own working
// folder follows the current folder of the current drive, so started programs inherit it.
// Failures raise rt::RuntimeError with the numbers of platform/error.

#include <QString>
#include <QStringView>

namespace fs {

// Re-reads TANDREL_DRIVES and resets every drive's current folder to its root. When the
// process's working folder lies in a drive, that drive becomes current with that folder (a
// program started in a folder begins there); otherwise C: (or the first mapped drive) becomes
// current at its root and the working folder moves there. Entries that are not LETTER=/folder
// are ignored with a warning. Runs by itself on the first call of this module; tests call it
// after changing the environment.
void resetDrives();

// The host path of a Windows-style path: relative names resolve against the current folder of
// the drive (a path without a drive: of the current drive), "." and ".." are applied, and each
// existing name is matched exactly, then case-insensitively. Names that do not exist are kept
// as written. Raises 68 "Device unavailable" for a drive that is not mapped, 76 "Path not found"
// for a network name ("\\server\share").
QString toHostPath(const QString& path);
// The full Windows form ("C:\Work\Old") of a Windows-style path, resolved as toHostPath does
// but without looking at the disk.
QString toFullPath(const QString& path);
// The Windows form of a host path, through the drive map (the longest matching root wins);
// a host path outside every drive stays a host path.
QString toWindowsPath(const QString& hostPath);

// Whether a path begins with a drive: an ASCII letter and ":" ("C:", "c:\\x", "D:name").
bool startsWithDrive(QStringView path);
// Whether a path is a drive and nothing more ("C:"): the current folder of that drive.
bool isBareDrive(QStringView path);

bool isDriveMapped(QChar letter);
QChar currentDrive();
// ChDrive: makes the drive current (at its root when its current folder has gone); raises 68
// when it is not mapped or its root is not there.
void changeDrive(QChar letter);
// CurDir: the current folder of a drive (the current drive when letter is null), full
// Windows form without a trailing separator except at the root ("C:\").
QString currentFolder(QChar letter = {});
// ChDir: makes the folder the current folder of the drive that the path names (the current
// drive when it names none), without changing the current drive. Raises 76 "Path not found"
// when it is no folder or lies outside every drive.
void changeFolder(const QString& path);

}  // namespace fs
