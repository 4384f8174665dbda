#pragma once
// File actions of the script commands DelFile, GetTempWorkDir, GetWinDir, WriteFile and
// IsFileWritable, and the system facts that the other actions ask for.

#include <QObject>
#include <QString>

// DelFile: FileExists tells the result; an existing file (or every file a wildcard name
// matches) is deleted, quotes stripped. A file that cannot be deleted raises.
bool KillFile(const QString& name);
// A name in the temporary folder, beginning with "DSK", that names nothing; empty on failure.
QString CreateTempWorkName();
// The Windows folder (fs::windowsFolder).
QString GetWindowsDir();
bool IsWindowsNT();
// WriteFile: the system-tasks component writes the text into the file (quotes stripped); the
// result is the text.
QString WriteFileNow(const QString& fileName, const QString& text);
// IsFileWritable: asks the system-tasks component (quotes stripped).
bool CheckWritable(const QString& fileName);
bool IsObjectSet(const QObject* reference);
