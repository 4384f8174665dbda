#pragma once
// A host folder held open for a walk of its entries by name. Tree copies and deletions reach each
// entry with one system call relative to the folder, instead of resolving a Windows-style path
// again for every entry. Failures raise rt::RuntimeError with the numbers of platform/error.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <sys/types.h>

namespace fs {

// The mode of a copy: `copyMode` with the execute bits that the source has, for each of owner,
// group and others who may read the copy, so that a program copied is still a program.
mode_t withExecuteOf(mode_t copyMode, mode_t sourceMode);

class HostFolder {
public:
    enum class Kind { File, Folder, Link, Other };
    struct Entry {
        QString name;         // as the rest of the system sees it
        QByteArray native;    // as the host stores it
        Kind kind = Kind::Other;
    };

    // The folder at a host path, a link to a folder followed; raises 76 when there is none.
    explicit HostFolder(const QString& hostPath);
    ~HostFolder();
    HostFolder(HostFolder&& other) noexcept;
    HostFolder(const HostFolder&) = delete;
    HostFolder& operator=(const HostFolder&) = delete;
    HostFolder& operator=(HostFolder&&) = delete;

    const QString& path() const { return path_; }
    // The host path of an entry of this folder, as errors name it.
    QString pathOf(const QByteArray& name) const { return path_ + u'/' + QFile::decodeName(name); }

    // The entries without "." and "..", in name order with case ignored (a link is never a
    // folder, so no walk leaves the tree through one). Raises 75 when the folder cannot be read.
    QList<Entry> entries() const;
    // The sub-folder of that name, never through a link; raises 76 when there is none.
    HostFolder subFolder(const QByteArray& name) const;
    // The sub-folder of that name, made when missing (an existing one, or a link to one, is
    // used as it is); `made` tells which. Raises 75 when it can be neither made nor entered.
    HostFolder makeSubFolder(const QByteArray& name, bool& made) const;

    // Copies the plain file `name` to `targetName` in `target`, replacing the target only once
    // the copy is complete; a replaced file's permissions stay. Gives false, and changes nothing,
    // when either side is something else than a plain file (a link, a folder, a read-only
    // target): those cases are the general copy's. `targetIsNew` says that no entry of that
    // name can exist (the folder was just made), which saves looking. Raises 70 when reading or
    // writing fails. The copy is not flushed to the disk: sync() makes a whole tree durable.
    // The copy in progress is a hidden file in the target folder, listed as a TransientFile.
    bool copyPlainFile(const QByteArray& name, const HostFolder& target, const QByteArray& targetName,
                       bool targetIsNew) const;
    // Deletes an entry that is no folder (a link goes as itself); raises 75 when it cannot.
    void removeFile(const QByteArray& name) const;
    // Removes an empty sub-folder; raises 75 when it cannot.
    void removeSubFolder(const QByteArray& name) const;
    // Writes everything written to the folder's file system to the disk; raises 75 when that fails.
    void sync() const;

private:
    HostFolder(int fd, QString path);

    int fd_ = -1;
    QString path_;
};

}  // namespace fs
