#pragma once
// A file written part by part, too large to hold, that replaces its target only when whole and
// on the disk (QSaveFile underneath). What is written already goes to the disk on a helper
// thread while later parts are still coming, so that the commit waits for the last stretch only
// instead of the whole file.

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>
#include <future>

namespace fs {

class StreamedSaveFile {
public:
    explicit StreamedSaveFile(const QString& hostPath);
    StreamedSaveFile(const StreamedSaveFile&) = delete;
    StreamedSaveFile& operator=(const StreamedSaveFile&) = delete;
    ~StreamedSaveFile();   // a file never committed is discarded

    // False when this part or anything before it could not be written or brought to the disk
    // (a full disk included); the file is then never committed.
    bool write(QByteArrayView part);
    // Replaces the target when every byte is on the disk; false leaves neither target nor
    // temporary file.
    bool commit();
    // Why the first failure happened, as the system words it ("No space left on device").
    const QString& errorString() const { return error_; }

private:
    bool open();
    bool fail(const QString& why);
    bool syncedWell();   // waits for the running sync, if any; false (with why) when it failed

    QSaveFile file_;
    bool failed_ = false;
    QString error_;
    qint64 written_ = 0;
    qint64 syncStartedAt_ = 0;   // `written_` when the last sync began
    std::future<int> sync_;      // the sync's errno, 0 for none; uses the file's descriptor: done before the file closes
};

}  // namespace fs
