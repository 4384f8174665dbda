#include "platform/http/HttpGet.h"

#include "platform/http/QuietWatch.h"

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>
#include <algorithm>
#include <malloc.h>

namespace http {

namespace {

// How much of a body Qt may hold before the sink has taken it: the network side waits for the
// sink instead of growing a buffer as large as the file.
constexpr qint64 ReadBufferBytes = 1 << 20;
constexpr qint64 PartBytes = 256 * 1024;

int statusOf(const QNetworkReply& reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Whether the server answered: a status line came, and for 200 the whole body with it. Qt's
// errors below 200 are failures of the connection (refused, closed early, unknown host); from 200
// on they only restate an unsuccessful status.
bool isAnswer(const QNetworkReply& reply)
{
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    const int error = reply.error();
    return error == QNetworkReply::NoError || (statusOf(reply) != 200 && error >= 200);
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One request and its answer; redirects are the caller's.
class Exchange {
public:
    Exchange(QNetworkAccessManager& manager, const QUrl& url, const Limits& limits, const Sink& sink,
             qint64& received)
        : limits_(limits), sink_(sink), received_(received)
    {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        reply_.reset(manager.get(request));
        reply_->setReadBufferSize(ReadBufferBytes);
    }

    // Runs the event loop until the answer is complete or `giveUp` fires.
    Result run(QTimer& giveUp)
    {
        QEventLoop loop;
        QObject::connect(reply_.get(), &QNetworkReply::readyRead, &loop, [this] { take(); });
        QObject::connect(reply_.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(&giveUp, &QTimer::timeout, &loop, [this] { stop(Outcome::TimedOut); });
        const QuietWatch quiet(*reply_, limits_, received_);
        if (!reply_->isFinished())
            loop.exec();
        take();   // what arrived together with the end

        result_.error = reply_->error();
        if (result_.error != QNetworkReply::NoError)
            result_.errorText = reply_->errorString();
        const bool answered = isAnswer(*reply_);
        if (answered)
            result_.status = statusOf(*reply_);
        if (!stopped_)
            result_.outcome = answered ? Outcome::Answered : Outcome::NoAnswer;
        return result_;
    }

    QUrl redirectTarget() const
    {
        return reply_->url().resolved(reply_->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
    }
    bool hasRedirectTarget() const
    {
        return reply_->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
    }

private:
    void stop(Outcome outcome)
    {
        if (stopped_)
            return;
        stopped_ = true;
        result_.outcome = outcome;
        reply_->abort();
    }

    void take()
    {
        if (stopped_)
            return;
        if (statusOf(*reply_) != 200) {
            reply_->skip(reply_->bytesAvailable());
            return;
        }
        while (reply_->bytesAvailable() > 0) {
            const qint64 length = reply_->read(part_.data(), PartBytes);
            if (length <= 0)
                return;
            received_ += length;
            if (limits_.maxBodyBytes >= 0 && received_ > limits_.maxBodyBytes)
                return stop(Outcome::TooLarge);
            if (!sink_(QByteArrayView(part_.constData(), length)))
                return stop(Outcome::SinkFailed);
        }
    }

    const Limits& limits_;
    const Sink& sink_;
    qint64& received_;
    std::unique_ptr<QNetworkReply> reply_;
    QByteArray part_ = QByteArray(PartBytes, Qt::Uninitialized);
    Result result_;
    bool stopped_ = false;
};

}  // namespace

qint64 giveUpMSecsSinceEpoch(qint64 startMSecsSinceEpoch, int timeoutSeconds)
{
    const qint64 startSecond = startMSecsSinceEpoch / 1000;
    return (startSecond + std::max(timeoutSeconds, -1) + 1) * 1000;
}

bool isFetchable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

void keepReadBuffersInTheHeap()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 4 * ReadBufferBytes);
    mallopt(M_TRIM_THRESHOLD, 8 * ReadBufferBytes);
#endif
}

Result get(const QUrl& url, const Limits& limits, const Sink& sink)
{
    // The time-out covers the whole road, redirects included.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    giveUp.setTimerType(Qt::PreciseTimer);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    giveUp.start(std::chrono::milliseconds(std::max<qint64>(0, giveUpMSecsSinceEpoch(now, limits.timeoutSeconds) - now)));

    QNetworkAccessManager manager;
    QUrl current = url;
    qint64 received = 0;
    for (int redirects = 0;; ++redirects) {
        Exchange exchange(manager, current, limits, sink, received);
        const Result result = exchange.run(giveUp);
        if (result.outcome != Outcome::Answered || !isRedirect(result.status) || !exchange.hasRedirectTarget())
            return result;
        current = exchange.redirectTarget();
        if (redirects == MaxRedirects || !isFetchable(current))
            return {Outcome::NoAnswer, 0, QNetworkReply::NoError, {}};
    }
}

}  // namespace http
