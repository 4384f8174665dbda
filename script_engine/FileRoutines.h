#pragma once
// File routines that start-up and the command actions share. Paths are Windows-style
// (platform/fs).

#include <QString>

// A plain file (or any plain file that a wildcard name matches) exists; quotes are stripped
// first; an empty name gives false; folders, hidden and system files give false.
bool FileExists(const QString& name);
// A folder (or a plain file) of that name exists; no quote stripping; hidden folders give false.
bool DirExists(const QString& name);
// The temporary folder with its trailing "\", or "C:\temp\" / "" when there is none.
QString GetTempDir();
// A new empty temporary file with the prefix "DSK" in GetTempDir(); its path, or "". When it
// gives "", `whyNot` (when given) holds the error's description: the folder and the reason.
QString MakeTempFileName(QString* whyNot = nullptr);
