#pragma once
// While a reply brings nothing, says what it waits for: once after an interval of silence and
// again after each further one, until something arrives (which starts the count afresh).

#include "platform/http/HttpGet.h"

#include <QNetworkReply>
#include <QObject>
#include <QTimer>

namespace http {

class QuietWatch {
public:
    // `received` counts the body's bytes taken so far; nothing is watched without limits.onQuiet.
    QuietWatch(QNetworkReply& reply, const Limits& limits, const qint64& received);

private:
    void heard();
    void tell();

    QNetworkReply& reply_;
    const Limits& limits_;
    const qint64& received_;
    QTimer timer_;
    int silentIntervals_ = 0;
};

// The notice of an unattended program: each line on standard error after the program's name.
QuietNotice quietNoticeOnStandardError();

}  // namespace http
