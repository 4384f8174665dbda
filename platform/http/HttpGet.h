#pragma once
// One GET over http or https, shared by the update service's downloads and the setup player.
// Redirects are followed only to http and https, at most five; the whole exchange has a time-out;
// the body of a 200 answer goes to a sink as it arrives, so nothing holds a whole large file;
// the caller's event loop keeps running while it waits, without spinning the processor.

#include <QByteArrayView>
#include <QNetworkReply>
#include <QUrl>
#include <chrono>
#include <functional>

namespace http {

inline constexpr int MaxRedirects = 5;

enum class Outcome {
    Answered,     // the server answered with `status`; for 200 the whole body went to the sink
    TimedOut,     // no complete answer within the time-out: the request was aborted
    NoAnswer,     // refused, unknown host, a reply cut short, a redirect that is not followed
    TooLarge,     // the body of a 200 answer is longer than the limit
    SinkFailed,   // the sink refused a part of the body
};

struct Result {
    Outcome outcome = Outcome::NoAnswer;
    int status = 0;                                       // of the last answer; 0 without one
    QNetworkReply::NetworkError error = QNetworkReply::NoError;   // why there was no answer
    QString errorText;                                            // the same in words
};

// Gets one line that says what a request waits for while nothing arrives.
using QuietNotice = std::function<void(const QString& line)>;

struct Limits {
    // Whole seconds on the wall clock: the request is given up once the second count since the
    // start is greater than this, so the real wait lies between this and one second more.
    int timeoutSeconds = 60;
    qint64 maxBodyBytes = -1;   // -1: no limit
    // When set, told after each `quietInterval` in which nothing arrived ("waiting for an answer
    // from URL: nothing received for 10 s").
    QuietNotice onQuiet = {};
    std::chrono::milliseconds quietInterval {10'000};
};

// Gets a part of a 200 answer's body; false stops the request (Outcome::SinkFailed).
using Sink = std::function<bool(QByteArrayView part)>;

bool isFetchable(const QUrl& url);   // http or https with a host

// When a request started at `startMSecsSinceEpoch` is given up (milliseconds since the epoch):
// at the first whole second on the wall clock whose count since the start's second is greater
// than `timeoutSeconds`; a negative time-out is given up at once.
qint64 giveUpMSecsSinceEpoch(qint64 startMSecsSinceEpoch, int timeoutSeconds);

// For a program that downloads large files, called once at its start: Qt reads each stretch of
// a body into a buffer it allocates afresh (up to 1 MiB) and frees once the sink has the bytes.
// With the C library's default thresholds the freed pages soon go back to the system and the next
// reads fault them in again, which costs a large download about a third of its time; after this
// call the heap keeps a few such buffers for reuse. The setting is the whole process's (the
// C library's malloc thresholds), so a library never makes it on its own: only a program's start.
void keepReadBuffersInTheHeap();

// The URL must be fetchable (check first: callers report other schemes in their own way).
Result get(const QUrl& url, const Limits& limits, const Sink& sink);

}  // namespace http
