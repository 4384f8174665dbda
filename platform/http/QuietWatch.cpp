/*
 * Reports silence on a reply. A timer fires once each quietInterval. Each firing counts one more
 * silent interval and hands a line to onQuiet. New headers or readable data restart the timer and
 * reset the count. Until a status has arrived the line waits for an answer; after that it waits
 * for the rest, with the body bytes taken so far.
 */
#include "platform/http/QuietWatch.h"

#include <QCoreApplication>
#include <cstdio>

namespace http {

QuietWatch::QuietWatch(QNetworkReply& reply, const Limits& limits, const qint64& received)
    : reply_(reply), limits_(limits), received_(received)
{
    // Without a notice the timer is never started, so nothing fires.
    if (!limits_.onQuiet)
        return;
    timer_.setInterval(limits_.quietInterval);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tell(); });
    // Tied to timer_ as context, so these connections end with the watch.
    QObject::connect(&reply_, &QNetworkReply::metaDataChanged, &timer_, [this] { heard(); });
    QObject::connect(&reply_, &QNetworkReply::readyRead, &timer_, [this] { heard(); });
    timer_.start();
}

void QuietWatch::heard()
{
    silentIntervals_ = 0;
    timer_.start();
}

void QuietWatch::tell()
{
    ++silentIntervals_;
    // With a 1 s interval, the second silent firing in a row reports 2 s.
    const auto silence = std::chrono::duration_cast<std::chrono::seconds>(limits_.quietInterval * silentIntervals_);
    const QString url = reply_.url().toDisplayString();
    const QString waitingFor = reply_.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
        ? QStringLiteral("the rest of %1 (%2 bytes so far)").arg(url).arg(received_)
        : QStringLiteral("an answer from %1").arg(url);
    limits_.onQuiet(QStringLiteral("waiting for %1: nothing received for %2 s").arg(waitingFor).arg(silence.count()));
}

QuietNotice quietNoticeOnStandardError()
{
    return [](const QString& line) {
        const QByteArray text = (QCoreApplication::applicationName() + QLatin1String(": ") + line + u'\n').toLocal8Bit();
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        // Flushed at once, so each line shows while the program is still waiting.
        std::fflush(stderr);
    };
}

}  // namespace http
