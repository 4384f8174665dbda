#pragma once
// Files that must not outlive the work that made them: the plain copy of an encoded script, a
// file copy in progress, a downloaded package and its private folder. Each is listed while it may
// exist, and deleteTransientFiles() deletes every listed one (a listed folder once it is empty).
// That call is safe in a signal handler, so a program that installs
// deleteTransientFilesOnSignals() leaves none behind when SIGTERM, SIGINT or SIGHUP ends it.

#include <QByteArray>

namespace fs {

struct TransientSlot;

// Lists one file for as long as the object lives: `name` in the folder open as `folderFd`, or,
// with AT_FDCWD, a full host path in the file system's encoding. Any number of files may be
// listed at once: the list grows here, before the file it lists can exist.
class TransientFile {
public:
    TransientFile(int folderFd, const QByteArray& name);
    // Takes the file off the list; deleting or keeping it is its owner's business.
    ~TransientFile();
    TransientFile(const TransientFile&) = delete;
    TransientFile& operator=(const TransientFile&) = delete;

private:
    TransientSlot* slot_ = nullptr;
};

// Deletes every listed file, then every listed folder that is empty by then (a missing one is no
// error); async-signal-safe.
void deleteTransientFiles();

// From now on, SIGTERM, SIGINT and SIGHUP delete every listed file and then end the process by
// the same signal, with the status it would have had anyway. A signal that the process was
// started to ignore stays ignored.
void deleteTransientFilesOnSignals();

// From now on, SIGTERM, SIGINT and SIGHUP call `handler`, which is reset to the default action as
// it is called: by raising the signal again it ends the process as the signal would have. A
// signal that the process was started to ignore stays ignored.
void onTerminatingSignals(void (*handler)(int));

}  // namespace fs
