#include "platform/fs/StreamedSaveFile.h"

#include "platform/fs/Files.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <unistd.h>

namespace fs {

namespace {

// How much is written between two syncs: small enough that the commit has little left to wait
// for, large enough that a sync is worth a thread.
constexpr qint64 SyncStepBytes = 4 << 20;

}  // namespace

StreamedSaveFile::StreamedSaveFile(const QString& hostPath) : file_(hostPath) {}

StreamedSaveFile::~StreamedSaveFile()
{
    syncedWell();
}

bool StreamedSaveFile::write(QByteArrayView part)
{
    if (failed_)
        return false;
    if (!open())
        return fail(file_.errorString());
    if (QString why; !writeAll(file_, part, &why))
        return fail(why);
    written_ += part.size();
    const bool syncing = sync_.valid() && sync_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    if (!syncing && written_ - syncStartedAt_ >= SyncStepBytes) {
        // A failed sync may be reported once only, so its failure is this file's failure.
        if (!syncedWell())
            return false;
        syncStartedAt_ = written_;
        try {
            sync_ = std::async(std::launch::async, [descriptor = file_.handle()] { return ::fdatasync(descriptor) == 0 ? 0 : errno; });
        } catch (const std::system_error&) {
            // No thread to spare: the commit's own sync covers this stretch too.
        }
    }
    return true;
}

bool StreamedSaveFile::commit()
{
    if (syncedWell() && !failed_) {
        if (!open())
            return fail(file_.errorString());
        QString why;
        return commitWhole(file_, &why) || fail(why);
    }
    if (file_.isOpen()) {
        file_.cancelWriting();
        file_.commit();   // discards the temporary file
    }
    return false;
}

bool StreamedSaveFile::open()
{
    return file_.isOpen() || file_.open(QIODevice::WriteOnly);
}

bool StreamedSaveFile::fail(const QString& why)
{
    if (!failed_)
        error_ = why;
    failed_ = true;
    return false;
}

bool StreamedSaveFile::syncedWell()
{
    if (!sync_.valid())
        return true;
    const int error = sync_.get();
    return error == 0 || fail(QString::fromLocal8Bit(std::strerror(error)));
}

}  // namespace fs
