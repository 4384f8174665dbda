#pragma once
// File names as the host holds them: bytes that need not be UTF-8. Qt reads such a name with
// U+FFFD in place of each byte it cannot decode, which names no file; a symbolic link under the
// name as Qt decodes it stands in for the file.

#include <QByteArray>
#include <QString>

namespace fs {

// The name by which the program reaches the file `hostName` (relative to the current folder, or
// absolute): Qt's decoding of it when that gives the same bytes back; else the path of a link
// to the file, named as Qt decodes its last name, in a sub-folder of `linkFolder` (a private
// folder, made 0700 when missing) named by a hash of the file's absolute name, so that one file
// always has one link. Qt's decoding when the link cannot be made.
QString nameOfHostFile(const QByteArray& hostName, const QString& linkFolder);

// Whether `path` is a link whose target Qt cannot name: a writer that replaces a file by name
// (QSaveFile) would write a file of another name beside it.
bool isLinkToUnnameableFile(const QString& path);

}  // namespace fs
