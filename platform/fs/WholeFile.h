#pragma once
// Reading a whole file into memory with a bound, for inputs that are read at once (scripts): a
// file past the bound, or a device that never ends, is refused before it fills the memory.

#include <QByteArray>
#include <QString>

namespace fs {

// The bytes of the file at a Windows-style path. Raises 53 when it is missing, 75 when it cannot
// be opened or read, and 7 "Out of memory" naming the path when it holds more than `limit` bytes.
QByteArray readWholeFile(const QString& path, qint64 limit);

}  // namespace fs
