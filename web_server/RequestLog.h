#pragma once
// The request log of a running server: when logging is on, every request is written whole to
// its own file <log path>/log/in_log_<n>.log, numbered from 1 at every start of the server.
// The folder is made and opened once (and again only when it has gone), and each file is
// created inside it directly. The files can hold posted passwords, so only their owner may read
// them. An existing file is replaced only when it is a regular file of this user with no other
// name: a link or another file planted in the folder is never written through, and is told as
// a failure, as is a link in place of the folder "log" itself. A file that cannot be written is
// told on standard error, naming the file and the reason, at most once a minute; the request is
// answered all the same.
//
// A body larger than SliceBytes is written a slice at a time by writeSlice, which the server
// calls at each turn of its loop while slices remain: no request holds the loop while its log
// is written. Files begun are completed when the log goes.

#include "web_server/OwnedFd.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

namespace web {

class RequestLog {
public:
    using Report = std::function<void(const QString& line)>;
    using Seconds = std::function<qint64()>;  // a steady clock's seconds

    static constexpr qsizetype SliceBytes = 1 << 20;

    // `logPath` as the server received it: a Windows-style or host path.
    explicit RequestLog(QString logPath, Report report = {}, Seconds seconds = {});
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    // Writes file number `number`: the local time as a date literal, then the request (its head
    // and its body) between double quotes, each line ended by CR LF. False when it could not be
    // written (a large body's later slices report their failures on standard error only).
    bool write(qint32 number, QByteArrayView head, const QByteArray& body = {});
    bool write(qint32 number, QByteArrayView request, const QDateTime& localNow);
    // Writes the next slice of a large body; true while slices remain.
    bool writeSlice();

    const QString& logPath() const { return logPath_; }

private:
    // Makes the folder when it is missing and opens it; the reason when that fails.
    QString openFolder();
    // A log file made or replaced in the folder; the errno of the call that failed (0 for a file
    // that is not a log file's) and the reason otherwise.
    struct Created {
        OwnedFd file;
        int error = 0;
        QString reason;
    };
    Created createFile(const QByteArray& name) const;
    // The same, with the folder opened first, or again when it has gone.
    Created openLogFile(const QByteArray& name);
    bool writeFile(qint32 number, const QByteArray& date, QByteArrayView head, const QByteArray& body);
    void fail(const QByteArray& fileName, const QString& reason);

    // A file whose body is being written in slices.
    struct BodyToWrite {
        QByteArray fileName;
        OwnedFd file;
        QByteArray body;
        qsizetype written = 0;
    };
    std::vector<BodyToWrite> bodies_;  // oldest first
    qsizetype bodyBytesToWrite_ = 0;
    QString logPath_;
    Report report_;
    Seconds seconds_;
    QByteArray folderPath_;  // host path of the folder "log", once known
    OwnedFd folder_;
    qint64 lastReport_ = 0;
    bool reported_ = false;
    time_t dateSecond_ = -1;  // the second whose date literal is kept
    QByteArray dateLiteral_;
};

}  // namespace web
