/*
 * Answers a request for a static file. reply locates the file under the root, takes or renews its
 * cache entry, and answers 304 when the client's date matches. Otherwise it returns the cached
 * bytes, the bytes just read, or the open descriptor of a large file. Every request checks the
 * file's status, and an entry is reused only while its device, inode, size and both change times
 * stay identical. Kept bytes count against a byte limit and a file limit. The case-insensitive
 * walk through FolderIndex runs only when the exact path fails.
 */
#include "web_server/StaticFiles.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/fs/PathNames.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTimeZone>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace web {
namespace {

// Files up to 1 MiB are read into memory and may be cached; larger ones are sent from their
// descriptor.
constexpr qint64 MaxCachedFileBytes = qint64(1) << 20;
constexpr qint64 MaxCachedBytes = qint64(64) << 20;
// When this many paths are held and a new path arrives, the whole cache is emptied.
constexpr qsizetype MaxCachedFiles = 4096;
// Contents are kept only of a file whose last change lies this long before the clock reading
// that preceded its status: file times are coarse, and two changes within one tick would leave
// them alike; any change after the reading shows as a newer change time.
constexpr qint64 SettleSeconds = 2;

// All bytes of an open file up to its end, whatever size it claims (files of the system report
// none); false when reading fails.
bool readAll(int fd, qint64 sizeHint, QByteArray& bytes)
{
    // The buffer starts at the claimed size or 4096, whichever is larger, and doubles when full.
    // For a 4096-byte file the buffer fills, grows to 8192, and the next read returns 0 to mark
    // the end.
    bytes.resize(std::max<qint64>(sizeHint, 4096));
    qint64 done = 0;
    for (;;) {
        if (done == bytes.size())
            bytes.resize(done * 2);
        const ssize_t count = ::read(fd, bytes.data() + done, std::size_t(bytes.size() - done));
        // A read cut short by a signal is retried, not taken as a failure.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            break;
        done += count;
    }
    bytes.truncate(done);
    return true;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    // Size and both times to the nanosecond are compared, so a rewrite of the same size or a
    // change of status still counts as another file.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
        && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

QByteArray headStart(const char* statusLine, const ReplyClock::Stamp& now)
{
    QByteArray head;
    head.reserve(320);
    head.append(statusLine).append("\r\n");
    head.append("Server: QuorWebServer/1.0  \r\n");
    head.append("Date: ").append(now.date).append("\r\n");
    head.append("Cache-Control: public\r\n");
    head.append("Expires: ").append(now.expires).append("\r\n");
    return head;
}

void headEnd(QByteArray& head, qint64 contentLength)
{
    head.append("Content-Length: ").append(QByteArray::number(contentLength)).append("\r\n");
    head.append("Connection: Keep-Alive\r\n");
    head.append("\r\n");
}

}  // namespace

StaticFiles::StaticFiles(QString root, ReplyClock clock) : root_(std::move(root)), clock_(std::move(clock)) {}

StaticFiles::Reply StaticFiles::reply(QStringView name, QStringView ifModifiedSince)
{
    Reply reply;
    // The clock is read before the file's status, so now.second is the reading that remember
    // compares with the change times.
    const ReplyClock::Stamp& now = clock_.now();
    QByteArray hostPath;
    struct stat status {};
    if (!locate(name, hostPath, status, now.second)) {
        reply.outcome = Outcome::NotFound;
        return reply;
    }
    CachedFile& entry = entryFor(hostPath, status);

    // Only the exact text of this entry's Last-Modified matches; a date written in any other form
    // gets the full reply.
    if (!ifModifiedSince.isEmpty() && QLatin1StringView(entry.lastModified) == ifModifiedSince) {
        reply.outcome = Outcome::NotModified;
        reply.head = headStart("HTTP/1.1 304 Not Modified", now);
        headEnd(reply.head, 0);
        return reply;
    }

    qint64 length = 0;
    if (entry.hasBytes) {
        reply.body = entry.bytes;
        length = reply.body.size();
    } else {
        // The file is opened again after stat, and its descriptor's own status gives the length
        // actually sent.
        reply.file = OwnedFd(::open(hostPath.constData(), O_RDONLY | O_CLOEXEC));
        struct stat opened {};
        if (!reply.file || ::fstat(reply.file.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
            reply.outcome = Outcome::ReadFailed;
            return reply;
        }
        // remember keeps these bytes only if their count still equals the size in the cached
        // status, so a file that changed between stat and read is sent but not kept.
        if (opened.st_size <= MaxCachedFileBytes) {
            if (!readAll(reply.file.get(), opened.st_size, reply.body)) {
                reply.outcome = Outcome::ReadFailed;
                return reply;
            }
            // The body is in memory now, so the descriptor is closed and the reply carries only
            // bytes.
            reply.file.reset();
            length = reply.body.size();
            remember(entry, reply.body, now.second);
        } else {
            length = reply.fileBytes = opened.st_size;
        }
    }
    reply.outcome = Outcome::Found;
    reply.head = headStart("HTTP/1.1 200 OK", now);
    reply.head.append("Last-Modified: ").append(entry.lastModified).append("\r\n");
    headEnd(reply.head, length);
    return reply;
}

bool StaticFiles::locate(QStringView name, QByteArray& hostPath, struct stat& status, qint64 nowSecond)
{
    // No file is found by a path that leaves the root, nor by one holding a NUL, which no file
    // name can.
    QStringList names;
    if (name.contains(QChar(0)) || !fs::applyNames(names, name))
        return false;
    try {
        if (rootHost_.isEmpty())
            rootHost_ = QFile::encodeName(fs::toHostPath(root_));
    } catch (const rt::RuntimeError&) {
        return false;  // a drive that is not mapped holds no file
    }
    hostPath = rootHost_;
    for (const QString& part : names)
        hostPath.append('/').append(QFile::encodeName(part));
    if (::stat(hostPath.constData(), &status) == 0)
        return S_ISREG(status.st_mode);
    // Names are matched exactly first, then without regard to case.
    if (names.isEmpty())
        return false;
    QByteArray onDisk = rootHost_;
    for (const QString& part : names) {
        // Each part is resolved against the folder spelled so far; an empty spelling means no name
        // matches in any case.
        const QString spelling = index_.lookUp(onDisk, part, nowSecond);
        if (spelling.isEmpty())
            return false;
        onDisk.append('/').append(QFile::encodeName(spelling));
    }
    // A spelling equal to the exact path is the path whose stat already failed.
    if (onDisk == hostPath || ::stat(onDisk.constData(), &status) != 0)
        return false;
    hostPath = onDisk;
    return S_ISREG(status.st_mode);
}

StaticFiles::CachedFile& StaticFiles::entryFor(const QByteArray& hostPath, const struct stat& status)
{
    auto found = cache_.find(hostPath);
    if (found != cache_.end() && sameFile(found->identity, status))
        return *found;
    // Replacing the entry of a known path never empties the cache; only a new path beyond the
    // limit does.
    if (found == cache_.end() && cache_.size() >= MaxCachedFiles) {
        cache_.clear();
        cachedBytes_ = 0;
    }
    CachedFile& entry = cache_[hostPath];
    // The old bytes are subtracted before the entry is reset, so cachedBytes_ stays the sum of the
    // bytes kept.
    cachedBytes_ -= entry.bytes.size();
    entry = CachedFile{};
    entry.identity = status;
    // Last-Modified is the change time in whole seconds, in UTC.
    entry.lastModified = httpDate(QDateTime::fromSecsSinceEpoch(status.st_mtim.tv_sec, QTimeZone::utc()));
    return entry;
}

void StaticFiles::remember(CachedFile& entry, const QByteArray& bytes, qint64 lookedAt)
{
    // The later of the content and status change times counts. Changed at second 100 and looked at
    // in 101, the bytes are not kept (1 < 2); looked at in 102, they are.
    const qint64 lastChange = std::max(entry.identity.st_mtim.tv_sec, entry.identity.st_ctim.tv_sec);
    if (bytes.size() != entry.identity.st_size || bytes.size() > MaxCachedFileBytes
        || cachedBytes_ + bytes.size() > MaxCachedBytes || lookedAt - lastChange < SettleSeconds)
        return;
    entry.bytes = bytes;
    entry.hasBytes = true;
    cachedBytes_ += bytes.size();
}

}  // namespace web
