#pragma once
// The request log of a running server: when logging is on, every request is written whole to
// its own file <log path>/log/in_log_<n>.log, numbered from 1 at every start of the server.
// The folder is made whenever it is missing. The files can hold posted passwords, so only
// their owner may read them.

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

namespace web {

// Writes file number `number`: the local time as a date literal, then the request between
// double quotes, each line ended by CR LF. False when it could not be written.
bool writeRequestLog(const QString& logPath, qint32 number, QByteArrayView request,
    const QDateTime& localNow = QDateTime::currentDateTime());

}  // namespace web
