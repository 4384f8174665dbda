/*
 * Drives one blocking loopback TCP connection to the server under test. The constructor connects
 * or leaves fd_ at -1. send writes every byte it can. The receive calls append whatever arrives to
 * pending_ and hand out only the part asked for, keeping the rest for the next call. Each call
 * turns its timeout into one steady-clock deadline shared by all of its polls, so data that
 * trickles in cannot stretch the wait.
 */
#include "web_server/tests/RawClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace web::testing {

namespace {

// Gives the poll timeout left until the deadline, clamped at 0. A passed deadline then makes poll
// return at once; poll would read a negative value as waiting forever.
int millisecondsUntil(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return int(std::max<qint64>(left.count(), 0));
}

}  // namespace

RawClient::RawClient(quint16 port)
{
    // SOCK_CLOEXEC keeps the descriptor from being inherited across exec.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connect closes the descriptor and resets fd_ to -1. isConnected then reports false,
    // and send and the receive calls do nothing.
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    const int on = 1;
    // Turns off Nagle's algorithm, so small writes go out without waiting for earlier data to be
    // acknowledged; the result is ignored.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

RawClient::~RawClient()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void RawClient::send(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
        // MSG_NOSIGNAL makes a write to a closed connection fail with an error instead of raising
        // SIGPIPE in the test process. A partial send advances done, and the loop sends the rest.
        const ssize_t sent = ::send(fd_, bytes.constData() + done, std::size_t(bytes.size() - done), MSG_NOSIGNAL);
        // Only an interrupted call is retried; any other error or a zero return ends the send and
        // leaves the rest unsent.
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return;
        done += sent;
    }
}

void RawClient::shutdownWrite()
{
    ::shutdown(fd_, SHUT_WR);
}

void RawClient::abort()
{
    // Linger on with a zero timeout makes close drop unsent data and send a reset instead of a
    // FIN.
    const linger reset {1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd_);
    fd_ = -1;
}

bool RawClient::receiveSome(QByteArray& into, std::chrono::steady_clock::time_point deadline)
{
    if (fd_ < 0)
        return false;
    pollfd waiting {fd_, POLLIN, 0};
    // A timeout or a poll error gives false. The deadline belongs to the caller, so repeated calls
    // share one time budget.
    if (::poll(&waiting, 1, millisecondsUntil(deadline)) <= 0)
        return false;
    char chunk[65536];
    // recv returning 0 means the peer closed its side; that and any error end the caller's loop.
    const ssize_t count = ::recv(fd_, chunk, sizeof chunk, 0);
    if (count <= 0)
        return false;
    into.append(chunk, count);
    return true;
}

QByteArray RawClient::receive(qsizetype count, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Reads until enough bytes are pending or a read fails; bytes beyond count stay in pending_.
    while (pending_.size() < count && receiveSome(pending_, deadline)) {
    }
    // When the wait ended early, this gives what arrived, possibly nothing. Example: count 10 with
    // 4 bytes pending returns those 4 and empties pending_.
    const QByteArray result = pending_.first(std::min(count, pending_.size()));
    pending_.remove(0, result.size());
    return result;
}

QByteArray RawClient::receiveReply(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    qsizetype blank = -1;
    // Without a complete head the call returns empty and leaves the partial bytes pending.
    while ((blank = pending_.indexOf("\r\n\r\n")) < 0 && receiveSome(pending_, deadline)) {
    }
    if (blank < 0)
        return {};
    qsizetype length = 0;
    // The copy is lowered so the header name matches in any case. Searching with the CRLF in front
    // means the name must begin a line.
    const QByteArray head = pending_.first(blank + 4).toLower();
    const qsizetype field = head.indexOf("\r\ncontent-length:");
    if (field >= 0) {
        // 17 is the length of "\r\ncontent-length:". The value runs to the next CR and is trimmed.
        // A missing or unparsable value gives 0, so the reply is the head alone.
        const qsizetype start = field + 17;
        length = head.mid(start, head.indexOf('\r', start) - start).trimmed().toLongLong();
    }
    while (pending_.size() < blank + 4 + length && receiveSome(pending_, deadline)) {
    }
    // Bytes of a following reply stay pending; if the connection ended early, the reply is cut
    // short.
    const QByteArray reply = pending_.first(std::min(pending_.size(), blank + 4 + length));
    pending_.remove(0, reply.size());
    return reply;
}

bool RawClient::waitForClose(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (fd_ >= 0) {
        pollfd waiting {fd_, POLLIN, 0};
        if (::poll(&waiting, 1, millisecondsUntil(deadline)) <= 0)
            return false;
        char chunk[65536];
        const ssize_t count = ::recv(fd_, chunk, sizeof chunk, 0);
        // An orderly close (recv 0) and a reset both count as the server closing.
        if (count == 0 || (count < 0 && errno == ECONNRESET))
            return true;
        if (count > 0)
            pending_.append(chunk, count);
    }
    return false;
}

}  // namespace web::testing
