#pragma once
// A plain TCP client for tests of the server: blocking calls on 127.0.0.1, every wait bounded.

#include <QByteArray>
#include <chrono>

namespace web::testing {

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
    QByteArray receive(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // One reply: the head up to the blank line and the body its Content-Length announces.
    QByteArray receiveReply(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // True when the server closes the connection within `timeout`; bytes before the close are kept.
    bool waitForClose(std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    bool receiveSome(QByteArray& into, std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
    QByteArray pending_;  // received and not yet taken
};

}  // namespace web::testing
