#pragma once
// Dates as the server writes them into reply headers ("Mon, 05 Jan 2004 13:45:10 GMT"), and the
// reply clock that formats the current second once for every reply sent within it.

#include <QByteArray>
#include <QDateTime>
#include <QtGlobal>
#include <functional>

namespace web {

// The header text of a moment, always in Greenwich Mean Time.
QByteArray httpDate(const QDateTime& moment);

// Date and Expires of the replies sent within one second; formatting happens once a second.
class ReplyClock {
public:
    using Source = std::function<qint64()>;  // seconds since 1970 in UTC
    explicit ReplyClock(Source source = &QDateTime::currentSecsSinceEpoch) : source_(std::move(source)) {}

    struct Stamp {
        qint64 second = 0;   // seconds since 1970 in UTC
        QByteArray date;     // now
        QByteArray expires;  // now plus one second
    };
    // Both texts from one reading of the clock.
    const Stamp& now();

private:
    Source source_;
    Stamp stamp_;
};

}  // namespace web
