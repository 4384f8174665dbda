#pragma once
// The request log of a running server: when logging is on, every request is written whole to
// its own file <log path>/log/in_log_<n>.log, numbered from 1 at every start of the server.
// The folder is made and opened once (and again only when it has gone), and each file is
// created inside it directly. The files can hold posted passwords, so only their owner may read
// them. A file that cannot be written is told on standard error, naming the file and the
// reason, at most once a minute; the request is answered all the same.

#include "web_server/OwnedFd.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <functional>

namespace web {

class RequestLog {
public:
    using Report = std::function<void(const QString& line)>;
    using Seconds = std::function<qint64()>;  // a steady clock's seconds

    // `logPath` as the server received it: a Windows-style or host path.
    explicit RequestLog(QString logPath, Report report = {}, Seconds seconds = {});

    // Writes file number `number`: the local time as a date literal, then the request (its head
    // and its body) between double quotes, each line ended by CR LF. False when it could not be
    // written.
    bool write(qint32 number, QByteArrayView head, QByteArrayView body = {});
    bool write(qint32 number, QByteArrayView request, const QDateTime& localNow);

    const QString& logPath() const { return logPath_; }

private:
    // Makes the folder when it is missing and opens it; the reason when that fails.
    QString openFolder();
    OwnedFd createFile(const QByteArray& name) const;
    bool writeFile(qint32 number, const QByteArray& date, QByteArrayView head, QByteArrayView body);
    void fail(const QByteArray& fileName, const QString& reason);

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
