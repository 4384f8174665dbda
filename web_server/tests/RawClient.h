#pragma once
// A plain TCP client for tests of the server: blocking calls on 127.0.0.1, every wait bounded.

#include <QByteArray>
#include <chrono>

namespace web::testing {

// How long a wait for the server may take before it counts as failed. Every wait ends as soon as
// what it waits for happens, so the bound costs nothing when the server answers; it is generous
// because a machine under heavy load can hold the server thread back for seconds.
inline constexpr std::chrono::milliseconds ServerWaitBound = std::chrono::seconds(30);

class RawClient {
public:
    explicit RawClient(quint16 port);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool isConnected() const { return fd_ >= 0; }
    void send(const QByteArray& bytes);
    // Ends the sending direction; the server sees the end of the data.
    void shutdownWrite();
    // Closes with a reset instead of an orderly close.
    void abort();

    // Exactly `count` bytes, or fewer when the connection ends or `timeout` passes.
    QByteArray receive(qsizetype count, std::chrono::milliseconds timeout = ServerWaitBound);
    // One reply: the head up to the blank line and the body its Content-Length announces.
    QByteArray receiveReply(std::chrono::milliseconds timeout = ServerWaitBound);
    // True when the server closes the connection within `timeout`; bytes before the close are kept.
    bool waitForClose(std::chrono::milliseconds timeout = ServerWaitBound);

private:
    bool receiveSome(QByteArray& into, std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
    QByteArray pending_;  // received and not yet taken
};

}  // namespace web::testing
