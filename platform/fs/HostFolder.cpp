/*
 * Works inside a host folder through its open directory descriptor: listings, sub-folders, copies
 * and removals use the *at calls relative to that descriptor rather than resolving a full path
 * each time. A HostFolder owns its descriptor and closes it on destruction; a move leaves the
 * source with nothing to close. subFolder and makeSubFolder return new HostFolders for descending
 * a tree. copyPlainFile writes into a hidden temporary name listed with a TransientFile and
 * renames it over the target, so the target is replaced whole or not at all.
 */
#include "platform/fs/HostFolder.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Files.h"
#include "platform/fs/TransientFiles.h"

#include <QFile>
#include <algorithm>
#include <optional>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs {

// Example: copy 0644 from source 0750. Owner reads and the source owner executes, so S_IXUSR is
// added; group likewise gets S_IXGRP; others read, but the source gives others no execute. The
// result is 0754.
mode_t withExecuteOf(mode_t copyMode, mode_t sourceMode)
{
    for (const auto& [read, execute] : {std::pair(S_IRUSR, S_IXUSR), std::pair(S_IRGRP, S_IXGRP), std::pair(S_IROTH, S_IXOTH)}) {
        if ((copyMode & read) && (sourceMode & execute))
            copyMode |= execute;
    }
    return copyMode;
}

namespace {

using rt::raise;

// Closes a descriptor when the scope ends, whichever way.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    // Closes it now, telling whether every write reached the file system.
    bool close()
    {
        // fd_ is cleared before closing, so the destructor never closes the number again, even
        // when close fails.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

HostFolder::Kind kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return HostFolder::Kind::Folder;
    if (S_ISLNK(mode))
        return HostFolder::Kind::Link;
    return S_ISREG(mode) ? HostFolder::Kind::File : HostFolder::Kind::Other;
}

HostFolder::Kind kindOf(int folder, const dirent& entry)
{
    switch (entry.d_type) {
    case DT_DIR: return HostFolder::Kind::Folder;
    case DT_LNK: return HostFolder::Kind::Link;
    case DT_REG: return HostFolder::Kind::File;
    // DT_UNKNOWN falls through to fstatat without following links, so a link is still reported as
    // Link rather than as its target's kind.
    case DT_UNKNOWN: break;
    default: return HostFolder::Kind::Other;
    }
    // Some file systems do not tell the kind in the listing.
    struct stat status {};
    if (::fstatat(folder, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return HostFolder::Kind::Other;
    return kindOf(status.st_mode);
}

bool copyByReading(int in, int out)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t read = ::read(in, buffer, sizeof buffer);
        if (read < 0 && errno == EINTR)
            continue;
        // 0 is end of file and counts as success; a negative result other than EINTR is a failure.
        if (read <= 0)
            return read == 0;
        if (!writeAll(out, QByteArrayView(buffer, read)))
            return false;
    }
}

// The kernel copies the data itself where it can (no trip through this process, and a shared
// copy on file systems that offer one); elsewhere it is read and written.
bool copyData(int in, int out, off_t size)
{
    off_t copied = 0;
    for (;;) {
        // Null offsets use and advance each descriptor's own position. Each call asks for at most
        // 1 GiB.
        const ssize_t chunk = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
        if (chunk < 0) {
            const bool unsupported = errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP;
            // The read-and-write fallback runs only when nothing has been copied yet and the error
            // says the call is unavailable for these files. Any other failure returns false.
            return copied == 0 && unsupported && copyByReading(in, out);
        }
        copied += chunk;
        // A file whose size is known ends there; one that says 0 may still hold data.
        if (chunk == 0 || (size > 0 && copied >= size))
            return true;
    }
}

// A name for a copy in progress: hidden, unique in this process, and short enough for any name
// that it replaces.
QByteArray temporaryName()
{
    static unsigned long counter = 0;
    return ".tandrel-copy-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(++counter);
}

}  // namespace

HostFolder::HostFolder(const QString& hostPath)
    : fd_(::open(QFile::encodeName(hostPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), path_(hostPath)
{
    // O_DIRECTORY makes the open fail for anything that is not a folder, which raises 76.
    if (fd_ < 0)
        raise(rt::err::PathNotFound, hostPath);
}

HostFolder::HostFolder(int fd, QString path) : fd_(fd), path_(std::move(path)) {}

HostFolder::~HostFolder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

HostFolder::HostFolder(HostFolder&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_))
{
    // The moved-from object keeps -1, so its destructor closes nothing.
    other.fd_ = -1;
}

QList<HostFolder::Entry> HostFolder::entries() const
{
    // The listing reads through a descriptor of its own, so that this one keeps its position.
    const int listed = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        raise(rt::err::PathFileAccessError, path_);
    }
    QList<Entry> found;
    for (;;) {
        // A null readdir means either the end or an error, and only errno tells them apart, so
        // errno is reset before each call.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        const QByteArray native(entry->d_name);
        if (native == "." || native == "..")
            continue;
        found.append({QFile::decodeName(native), native, kindOf(fd_, *entry)});
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0)
        raise(rt::err::PathFileAccessError, path_);
    // Sorted ignoring case, with names that differ only in case ordered exactly, so the order is
    // total and the same on every run.
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        const int order = QString::compare(a.name, b.name, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return found;
}

HostFolder HostFolder::subFolder(const QByteArray& name) const
{
    // O_NOFOLLOW refuses a link in the sub-folder's place, so a descent never passes through a
    // link.
    const int fd = ::openat(fd_, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        raise(rt::err::PathNotFound, pathOf(name));
    return HostFolder(fd, pathOf(name));
}

HostFolder HostFolder::makeSubFolder(const QByteArray& name, bool& made) const
{
    // An existing entry is accepted and opened, and made tells the caller whether it is new.
    // Without O_NOFOLLOW, an existing link to a folder is opened through.
    made = ::mkdirat(fd_, name.constData(), 0777) == 0;
    if (!made && errno != EEXIST)
        raise(rt::err::PathFileAccessError, pathOf(name));
    const int fd = ::openat(fd_, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        raise(rt::err::PathFileAccessError, pathOf(name));
    return HostFolder(fd, pathOf(name));
}

bool HostFolder::copyPlainFile(const QByteArray& name, const HostFolder& target, const QByteArray& targetName,
                               bool targetIsNew) const
{
    bool replaces = false;
    struct stat status {};
    // A target that may exist can be replaced only when it is a writable regular file; any other
    // fstatat failure than ENOENT declines. A false return means nothing was copied and nothing
    // was raised.
    if (!targetIsNew) {
        if (::fstatat(target.fd_, targetName.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
            if (!S_ISREG(status.st_mode) || !(status.st_mode & S_IWUSR))
                return false;
            replaces = true;
        } else if (errno != ENOENT) {
            return false;
        }
    }
    // When replacing, the old target's permission bits are kept. For a new target, status is still
    // zeroed here, and the bits come from the created file below.
    mode_t copyMode = status.st_mode & 07777;
    // O_NONBLOCK stops the open of a FIFO or device from blocking before the S_ISREG test rejects
    // it.
    Descriptor in(::openat(fd_, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (in.get() < 0 || ::fstat(in.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;

    QByteArray temporary;
    // Listed before it is made, so that no moment passes in which a signal could leave it behind.
    std::optional<TransientFile> listed;
    int out = -1;
    // A collision with an existing name retries with the next counter value: attempts 0 to 100, so
    // at most 101 names.
    for (int attempt = 0; out < 0; ++attempt) {
        temporary = temporaryName();
        listed.emplace(target.fd_, temporary);
        out = ::openat(target.fd_, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (out < 0 && (errno != EEXIST || attempt == 100))
            raise(rt::err::PermissionDenied, target.pathOf(targetName));
    }
    Descriptor copy(out);
    struct stat created {};
    if (!replaces && ::fstat(out, &created) == 0)
        copyMode = created.st_mode & 07777;
    const bool written = ::fchmod(out, withExecuteOf(copyMode, status.st_mode)) == 0 && copyData(in.get(), out, status.st_size);
    // close is checked as part of success. On any failure the temporary is unlinked and the target
    // is left untouched.
    if (!copy.close() || !written
        || ::renameat(target.fd_, temporary.constData(), target.fd_, targetName.constData()) != 0) {
        ::unlinkat(target.fd_, temporary.constData(), 0);
        raise(rt::err::PermissionDenied, target.pathOf(targetName));
    }
    return true;
}

void HostFolder::removeFile(const QByteArray& name) const
{
    // Flag 0 removes anything but a folder; a link is removed itself, not its target.
    if (::unlinkat(fd_, name.constData(), 0) != 0)
        raise(rt::err::PathFileAccessError, pathOf(name));
}

void HostFolder::removeSubFolder(const QByteArray& name) const
{
    if (::unlinkat(fd_, name.constData(), AT_REMOVEDIR) != 0)
        raise(rt::err::PathFileAccessError, pathOf(name));
}

void HostFolder::sync() const
{
    // syncfs flushes the whole file system that holds this folder, not only this folder's entries.
    if (::syncfs(fd_) != 0)
        raise(rt::err::PathFileAccessError, path_);
}

}  // namespace fs
