#pragma once
// Places that no one but this user (and root) can change: where code is fetched to and loaded
// from. A file there cannot be replaced behind its owner's back.

#include <QString>

namespace fs {

// Why the file or folder at this host path could be changed by someone other than this user and
// root: it, or any folder above it, belongs to another user or may be written by its group or by
// everyone. A shared sticky folder (like /tmp) is allowed above a file's own folder only: in it,
// no one may replace an entry of another's, but anyone may add one. Empty when no one else can
// change it, or why not in words that name the path.
QString whyOthersMayChange(const QString& hostPath);

// This user's own folder `name` under the user's data folder ($XDG_DATA_HOME/tandrel/NAME); it
// and each missing folder above it are made with mode 0700, whatever the umask. Its host path, or empty with `why` set when it cannot be
// made or someone else may change it.
QString privateDataFolder(const QString& name, QString* why);

}  // namespace fs
