#include "web_server/RequestLog.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace web {
namespace {

constexpr qint64 ReportEverySeconds = 60;
// Bodies waiting to be written past this are written at once, oldest first: a disk slower than
// the clients that post cannot make them pile up in memory.
constexpr qsizetype MaxBodyBytesToWrite = qsizetype(128) << 20;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

const char OpenQuote[] = "\r\n\"";
const char CloseQuote[] = "\"\r\n";

iovec part(const char* bytes, std::size_t count)
{
    return {const_cast<char*>(bytes), count};
}

// Writes all of `parts` (changing them); the reason when that fails.
QString writeAll(int fd, iovec* parts, int count)
{
    std::size_t left = 0;
    for (int i = 0; i < count; ++i)
        left += parts[i].iov_len;
    while (left > 0) {
        const ssize_t written = ::writev(fd, parts, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? systemReason(errno) : QStringLiteral("nothing could be written");
        left -= std::size_t(written);
        // Past what went out: whole parts, then the front of the next.
        std::size_t done = std::size_t(written);
        while (count > 0 && done >= parts->iov_len) {
            done -= parts->iov_len;
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<char*>(parts->iov_base) + done;
            parts->iov_len -= done;
        }
    }
    return {};
}

QByteArray dateLiteral(const QDateTime& local)
{
    const bool midnight = local.time() == QTime(0, 0);
    const QString format = midnight ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd hh:mm:ss");
    return '#' + local.toString(format).toLatin1() + '#';
}

// Why an existing file may not be replaced by a log file; empty when it may. Only a regular file
// of this user with no other name is a log file: a link, a device or another user's file put in
// its place would have the log write where it must not.
QString refusalToReplace(const struct stat& status)
{
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("it is a symbolic link");
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("it is not a regular file");
    if (status.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user");
    if (status.st_nlink != 1)
        return QStringLiteral("it has another name (a hard link)");
    return {};
}

QByteArray fileName(qint32 number)
{
    return "in_log_" + QByteArray::number(number) + ".log";
}

}  // namespace

RequestLog::RequestLog(QString logPath, Report report, Seconds seconds)
    : logPath_(std::move(logPath)), report_(std::move(report)), seconds_(std::move(seconds))
{
    if (!report_)
        report_ = [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
    if (!seconds_)
        seconds_ = [] {
            return qint64(std::chrono::duration_cast<std::chrono::seconds>(
                std::chrono::steady_clock::now().time_since_epoch()).count());
        };
}

RequestLog::~RequestLog()
{
    while (writeSlice()) {
    }
}

bool RequestLog::write(qint32 number, QByteArrayView head, const QByteArray& body)
{
    // The literal changes once a second; making it is the dearest part of a small request's log.
    const time_t now = std::time(nullptr);
    if (now != dateSecond_) {
        dateSecond_ = now;
        dateLiteral_ = dateLiteral(QDateTime::fromSecsSinceEpoch(now));
    }
    return writeFile(number, dateLiteral_, head, body);
}

bool RequestLog::write(qint32 number, QByteArrayView request, const QDateTime& localNow)
{
    return writeFile(number, dateLiteral(localNow), request, {});
}

QString RequestLog::openFolder()
{
    folder_.reset();
    try {
        folderPath_ = QFile::encodeName(fs::toHostPath(logPath_ + QStringLiteral("\\log")));
    } catch (const rt::RuntimeError& error) {
        return error.description();
    }
    QDir().mkpath(QFile::decodeName(folderPath_));
    // A link in the folder's place is never followed: it would lead the log into any folder.
    folder_ = OwnedFd(::open(folderPath_.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder_)
        return {};
    const int error = errno;
    struct stat status {};
    if (error == ENOTDIR && ::lstat(folderPath_.constData(), &status) == 0 && S_ISLNK(status.st_mode))
        return QStringLiteral("its folder is a symbolic link");
    return systemReason(error);
}

RequestLog::Created RequestLog::openLogFile(const QByteArray& name)
{
    if (!folder_) {
        if (QString reason = openFolder(); !reason.isEmpty())
            return {OwnedFd(), 0, std::move(reason)};
    }
    Created created = createFile(name);
    if (created.error != ENOENT)
        return created;
    // The folder has gone since it was opened: it is made again, or the reason it cannot be is told.
    if (QString reason = openFolder(); !reason.isEmpty())
        return {OwnedFd(), 0, std::move(reason)};
    return createFile(name);
}

bool RequestLog::writeFile(qint32 number, const QByteArray& date, QByteArrayView head, const QByteArray& body)
{
    const QByteArray name = fileName(number);
    Created created = openLogFile(name);
    if (!created.file) {
        fail(name, created.reason);
        return false;
    }
    OwnedFd file = std::move(created.file);
    const bool sliced = body.size() > SliceBytes;
    iovec parts[] = {
        part(date.constData(), std::size_t(date.size())),
        part(OpenQuote, sizeof OpenQuote - 1),
        part(head.data(), std::size_t(head.size())),
        part(body.constData(), sliced ? 0 : std::size_t(body.size())),
        part(CloseQuote, sliced ? 0 : sizeof CloseQuote - 1),
    };
    const QString reason = writeAll(file.get(), parts, int(std::size(parts)));
    if (!reason.isEmpty()) {
        fail(name, reason);
        return false;
    }
    if (sliced) {
        bodies_.push_back({name, std::move(file), body, 0});
        bodyBytesToWrite_ += body.size();
        while (bodyBytesToWrite_ > MaxBodyBytesToWrite && writeSlice()) {
        }
    }
    return true;
}

bool RequestLog::writeSlice()
{
    if (bodies_.empty())
        return false;
    BodyToWrite& next = bodies_.front();
    const qsizetype slice = std::min(SliceBytes, next.body.size() - next.written);
    const bool last = next.written + slice == next.body.size();
    iovec parts[] = {
        part(next.body.constData() + next.written, std::size_t(slice)),
        part(CloseQuote, last ? sizeof CloseQuote - 1 : 0),
    };
    const QString reason = writeAll(next.file.get(), parts, int(std::size(parts)));
    next.written += slice;
    bodyBytesToWrite_ -= slice;
    if (!reason.isEmpty()) {
        fail(next.fileName, reason);
        bodyBytesToWrite_ -= next.body.size() - next.written;
    }
    if (last || !reason.isEmpty())
        bodies_.erase(bodies_.begin());
    return !bodies_.empty();
}

RequestLog::Created RequestLog::createFile(const QByteArray& name) const
{
    const auto failed = [](int error) { return Created {OwnedFd(), error, systemReason(error)}; };
    // A new file is made with the owner's mode; a file of an earlier start is replaced and its
    // mode narrowed as well. A link is never followed, and only a log file is replaced: the log
    // folder may be one that others can write to.
    OwnedFd file(::openat(folder_.get(), name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file)
        return {std::move(file), 0, {}};
    if (errno != EEXIST)
        return failed(errno);
    struct stat status {};
    if (::fstatat(folder_.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return failed(errno);
    if (QString refusal = refusalToReplace(status); !refusal.isEmpty())
        return {OwnedFd(), 0, std::move(refusal)};
    // Looked at again once open, in case the name was given to another file in between; a
    // device or pipe that took its place is never waited for.
    file = OwnedFd(::openat(folder_.get(), name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file || ::fstat(file.get(), &status) != 0)
        return failed(errno);
    if (QString refusal = refusalToReplace(status); !refusal.isEmpty())
        return {OwnedFd(), 0, std::move(refusal)};
    if (::ftruncate(file.get(), 0) != 0 || ::fchmod(file.get(), 0600) != 0)
        return failed(errno);
    return {std::move(file), 0, {}};
}

void RequestLog::fail(const QByteArray& fileName, const QString& reason)
{
    const qint64 now = seconds_();
    if (reported_ && now - lastReport_ < ReportEverySeconds)
        return;
    reported_ = true;
    lastReport_ = now;
    const QString file = folderPath_.isEmpty()
        ? logPath_ + QStringLiteral("\\log\\") + QString::fromLatin1(fileName)
        : QFile::decodeName(folderPath_ + '/' + fileName);
    report_(QStringLiteral("QuorWebServer: cannot write the request log %1: %2").arg(file, reason));
}

}  // namespace web
