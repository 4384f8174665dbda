#pragma once
// The request log of a running server: when logging is on, every request is written whole to
// its own file <log path>/log/in_log_<n>.log, numbered from 1 at every start of the server.
// The files can hold posted passwords, so only their owner may read them.

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

namespace web {

class RequestLog {
public:
    // `logPath` as the server received it: a Windows-style or host path.
    explicit RequestLog(QString logPath);

    // Writes the next file (the local time, then the request between double quotes) and moves
    // the number on, also when the file could not be written; false then.
    bool write(QByteArrayView request, const QDateTime& localNow = QDateTime::currentDateTime());

    int nextNumber() const { return next_; }

private:
    QString logPath_;
    int next_ = 1;
};

}  // namespace web
