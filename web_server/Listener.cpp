#include "web_server/Listener.h"

#include "platform/error/RuntimeError.h"
#include "platform/text/Ansi.h"

#include <QtDebug>
#include <algorithm>
#include <optional>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

namespace web {

namespace {

using Clock = std::chrono::steady_clock;

constexpr qint16 MaxConnectionElements = 32767;
// Bytes taken from a connection at one read; a request that needs more is read over several turns.
constexpr std::size_t ReadChunk = 64 * 1024;
// The same for a body received apart, which is read into its own array without a copy.
constexpr qsizetype BodyReadChunk = 256 * 1024;
// Complete requests waiting behind this much unsent output wait until the client reads.
constexpr std::size_t OutputHighWater = 1024 * 1024;
// Reply bytes handed to one connection at one turn; a fast client of a large reply then leaves
// room for the others between its turns.
constexpr std::size_t FlushBudget = 2 * 1024 * 1024;
constexpr int AcceptsPerTurn = 64;
// Buffers of closed connections that make it worth giving free memory back to the system.
constexpr std::size_t TrimAfterReleasing = 8 * 1024 * 1024;
// How long a connection answered 500 and closed keeps taking the rest of what the client sends,
// so that closing does not reset the connection before the client has read the reply.
constexpr std::chrono::milliseconds LingerAfterFailure {2000};

const QByteArray CrLf = QByteArrayLiteral("\r\n");

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A field value without the spaces and tabs around it.
QByteArrayView trimBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// A body length is decimal digits and nothing else. Anything that is not (a sign, hexadecimal,
// an exponent, an empty value, a number past 64 bits) gives none.
std::optional<qint64> readBodyLength(QByteArrayView value)
{
    if (value.isEmpty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 length = value.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(length) : std::nullopt;
}

// How a request head says where its body ends.
struct HeadFraming {
    QByteArrayView contentLength;  // the Content-Length value, trimmed; null when there is none
    // Content-Length twice with different values, any Transfer-Encoding (which always announces
    // a body, in a framing this server does not read), or either name with blanks around it.
    bool ambiguous = false;
};

// The header fields are the lines after the request line; a field is known by its name alone,
// so "content-length" in the URL or in another field's value is no Content-Length.
HeadFraming readFraming(QByteArrayView head)
{
    HeadFraming framing;
    qsizetype lineStart = head.indexOf(QByteArrayView("\r\n")) + 2;
    for (qsizetype lineEnd; (lineEnd = head.indexOf(QByteArrayView("\r\n"), lineStart)) > lineStart; lineStart = lineEnd + 2) {
        const QByteArrayView line = head.sliced(lineStart, lineEnd - lineStart);
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArrayView rawName = line.first(colon);
        const QByteArrayView name = rawName.trimmed();
        const bool transferEncoding = name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0;
        const bool contentLength = name.compare("Content-Length", Qt::CaseInsensitive) == 0;
        // A line folded onto the one before, or a space before the colon: a proxy in front may
        // not read it as this field at all.
        const bool blanksAroundName = name.size() != rawName.size();
        if (transferEncoding || (contentLength && blanksAroundName)) {
            framing.ambiguous = true;
        } else if (contentLength) {
            const QByteArrayView value = trimBlanks(line.sliced(colon + 1));
            if (!framing.contentLength.isNull() && framing.contentLength != value)
                framing.ambiguous = true;
            framing.contentLength = value.isNull() ? QByteArrayView("") : value;
        }
    }
    return framing;
}

}  // namespace

struct Listener::Socket final : EventLoop::Watcher {
    Socket(Listener& owner, qint16 index) : owner(owner), index(index) {}
    void onReadable() override { owner.onReadable(*this); }
    void onWritable() override { owner.onWritable(*this); }

    Listener& owner;
    const qint16 index;
    int fd = -1;
    int state = sckClosed;

    // The head of the request being received, then its body unless that is received apart,
    // then whatever the client sent after it.
    ByteBuffer sRequestBuf;
    QByteArray body;        // the body, when it is received apart from its head
    std::unique_ptr<BodyReader> bodyReader;  // reads that body as it arrives
    bool bodyApart = false;
    qint32 lContentLength = 0;
    qint32 lBodyReceived = 0;
    bool headComplete = false;
    bool emptyLineSkipped = false;  // before the request line of the request being received
    std::size_t headBytes = 0;    // request line, header lines and the blank line
    std::size_t bodyBytes = 0;    // the declared body length
    std::size_t scannedTo = 0;    // the blank line is not in the bytes before this
    qint64 heldBody = 0;          // body bytes counted in the shared bound
    Clock::time_point headStarted;   // first byte of the head being received
    Clock::time_point lastProgress;  // last bytes of a body, or the failure reply of a closing one
    Clock::time_point idleSince;     // connected, or the last reply went out
    Clock::time_point lastSent;      // the client last took reply bytes

    // Reply bytes not yet sent: `output` goes first, then each piece of `later` in order.
    ByteBuffer output;
    struct FileThenBytes {
        OwnedFd file;
        off_t offset = 0;
        qint64 remaining = 0;  // never 0 while queued
        ByteBuffer after;      // bytes sent after the file
    };
    std::vector<FileThenBytes> later;  // few: only files too large to keep in memory
    std::size_t unsentBytes = 0;
    bool waitingToSend = false;
    bool writeShut = false;
    bool peerClosed = false;  // the client sends no more; what it sent is still answered
    std::uint64_t queuedBytes = 0;  // reply bytes ever queued on this connection
};

Listener::Listener(EventLoop& loop, ListenerSettings settings)
    : loop_(loop), settings_(std::move(settings)), readBuffer_(ReadChunk)
{
    httpListener.push_back(std::make_unique<Socket>(*this, 0));
    flushHook_ = loop_.addTurnHook([this] {
        for (const qint16 index : unsent_)
            if (index < qsizetype(httpListener.size()) && httpListener[index]->state == sckConnected)
                flush(*httpListener[index]);
        unsent_.clear();
        retired_.clear();
    });
}

Listener::~Listener()
{
    closeAllSockets();
    loop_.removeTurnHook(flushHook_);
}

bool Listener::init(qint16& port)
{
    if (port < 0)
        rt::raise(rt::err::InvalidPropertyValue);
    return listen(quint16(port));
}

bool Listener::listen(quint16 port)
{
    closeListening();
    listenError_.clear();
    lLogCounter = 1;

    Socket& element = *httpListener[0];
    const bool v6 = settings_.bindAddress.protocol() == QAbstractSocket::IPv6Protocol;
    sockaddr_storage address {};
    socklen_t addressLength = 0;
    if (v6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = settings_.bindAddress.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
        addressLength = sizeof(sockaddr_in6);
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&address);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(port);
        in4->sin_addr.s_addr = htonl(settings_.bindAddress.toIPv4Address());
        addressLength = sizeof(sockaddr_in);
    }

    element.fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (element.fd < 0) {
        listenError_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Lets a restarted server take its port while old connections wait out their close; on this
    // system it never lets two listeners share a port.
    const int on = 1;
    setsockopt(element.fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(element.fd, reinterpret_cast<sockaddr*>(&address), addressLength) != 0
        || ::listen(element.fd, SOMAXCONN) != 0) {
        listenError_ = QString::fromLocal8Bit(std::strerror(errno));
        closeListening();
        return false;
    }
    try {
        loop_.watch(element.fd, &element, true, false);
    } catch (const std::exception& e) {
        listenError_ = QString::fromLocal8Bit(e.what());
        closeListening();
        return false;
    }
    element.state = sckListening;
    acceptPaused_ = false;
    const auto shortest = std::min({settings_.headTimeout, settings_.bodyTimeout, settings_.idleTimeout, settings_.sendTimeout});
    const auto interval = std::clamp(shortest / 4, std::chrono::milliseconds(10), std::chrono::milliseconds(1000));
    sweepTimer_ = loop_.addTimer(interval, [this] { sweep(); });
    return true;
}

quint16 Listener::localPort() const
{
    const Socket& element = *httpListener[0];
    if (element.state != sckListening)
        return 0;
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    if (getsockname(element.fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
}

int Listener::socketState(qint16 Index) const
{
    if (Index < 0 || Index >= qsizetype(httpListener.size()))
        return sckClosed;
    return httpListener[Index]->state;
}

qsizetype Listener::bufferedBytes(qint16 Index) const
{
    if (Index < 1 || Index >= qsizetype(httpListener.size()))
        return 0;
    const Socket& socket = *httpListener[Index];
    return qsizetype(socket.sRequestBuf.size()) + socket.body.size();
}

void Listener::closeListening()
{
    Socket& element = *httpListener[0];
    if (element.fd >= 0) {
        loop_.unwatch(element.fd);
        ::close(element.fd);
    }
    element.fd = -1;
    element.state = sckClosed;
    if (sweepTimer_) {
        loop_.removeTimer(sweepTimer_);
        sweepTimer_ = 0;
    }
}

void Listener::closeAllSockets()
{
    closeListening();
    for (std::size_t i = 1; i < httpListener.size(); ++i) {
        closeSocket(*httpListener[i]);
        // Destroyed at the end of the turn: the stop may come from a request on one of them.
        retired_.push_back(std::move(httpListener[i]));
    }
    httpListener.resize(1);
    lSocketCount = 0;
    closedElements_ = {};
    unsent_.clear();
    acceptPaused_ = false;
}

void Listener::onReadable(Socket& socket)
{
    if (socket.index == 0)
        acceptPending();
    else if (socket.state == sckClosing)
        drain(socket);
    else
        onData(socket);
}

void Listener::onWritable(Socket& socket)
{
    flush(socket);
    // Requests held back while the client was not reading are answered now.
    if (socket.state == sckConnected && !socket.waitingToSend)
        serve(socket);
}

void Listener::pauseAccepting()
{
    // Waiting connections stay queued; a closing connection or the next sweep resumes.
    acceptPaused_ = true;
    loop_.modify(httpListener[0]->fd, httpListener[0].get(), false, false);
}

void Listener::resumeAccepting()
{
    if (!acceptPaused_ || httpListener[0]->state != sckListening)
        return;
    acceptPaused_ = false;
    loop_.modify(httpListener[0]->fd, httpListener[0].get(), true, false);
}

void Listener::acceptPending()
{
    for (int accepted = 0; accepted < AcceptsPerTurn && !acceptPaused_; ++accepted) {
        while (!closedElements_.empty() && httpListener[closedElements_.top()]->state != sckClosed)
            closedElements_.pop();
        if (closedElements_.empty() && lSocketCount >= MaxConnectionElements) {
            pauseAccepting();
            return;
        }
        const int fd = ::accept4(httpListener[0]->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            acceptOn(fd);
            continue;
        }
        switch (errno) {
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
            continue;
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            pauseAccepting();
            return;
        default:
            return;
        }
    }
}

void Listener::acceptOn(int fd)
{
    qint16 index = 0;
    if (!closedElements_.empty()) {
        index = closedElements_.top();
        closedElements_.pop();
    } else {
        index = qint16(++lSocketCount);
        httpListener.push_back(std::make_unique<Socket>(*this, index));
    }
    Socket& socket = *httpListener[index];
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    try {
        loop_.watch(fd, &socket, true, false);
    } catch (const std::exception& e) {
        qWarning("web server: %s", e.what());
        ::close(fd);
        closedElements_.push(index);
        return;
    }
    socket.fd = fd;
    socket.state = sckConnected;
    socket.writeShut = false;
    socket.waitingToSend = false;
    socket.peerClosed = false;
    clearSlot(socket);
    socket.idleSince = socket.lastSent = Clock::now();
}

void Listener::onData(Socket& socket)
{
    // A body received apart is read straight into its array; anything else through one buffer
    // shared by all connections, so that an idle connection holds no more memory than the bytes
    // it has sent.
    const qsizetype bodyHad = socket.body.size();
    const qsizetype bodyMissing = socket.bodyApart ? qsizetype(socket.bodyBytes) - bodyHad : 0;
    char* into = readBuffer_.data();
    std::size_t room = readBuffer_.size();
    if (bodyMissing > 0) {
        room = std::size_t(std::min<qsizetype>(bodyMissing, BodyReadChunk));
        makeRoomForBody(socket, qsizetype(room));
        socket.body.resize(bodyHad + qsizetype(room));
        into = socket.body.data() + bodyHad;
    }
    const ssize_t count = ::recv(socket.fd, into, room, 0);
    if (bodyMissing > 0)
        socket.body.resize(bodyHad + std::max<qsizetype>(count, 0));
    if (count < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            closeSocket(socket);
        return;
    }
    if (count == 0) {
        // The client sends no more: the requests it sent before are still answered.
        socket.peerClosed = true;
        updateInterest(socket);
    } else {
        const auto now = Clock::now();
        if (socket.sRequestBuf.empty())
            socket.headStarted = now;
        socket.lastProgress = now;
        if (bodyMissing == 0)
            socket.sRequestBuf.append(QByteArrayView(readBuffer_.data(), qsizetype(count)));
        else if (!holdBody(socket, qsizetype(count)))
            return;
        else if (socket.bodyReader)
            socket.bodyReader->read(socket.body);
    }
    serve(socket);
}

void Listener::serve(Socket& socket)
{
    // Each round answers what fits below the output's high-water mark; the next round runs
    // once that has gone out, or when the client has read enough of it (onWritable).
    while (assemble(socket) && socket.state == sckConnected) {
        flush(socket);
        if (socket.state != sckConnected || socket.waitingToSend)
            return;
    }
    if (socket.state == sckConnected)
        flush(socket);
    // A client that has half-closed gets every reply, then the close.
    if (socket.peerClosed && socket.state == sckConnected && !socket.waitingToSend && socket.unsentBytes == 0)
        closeSocket(socket);
}

void Listener::drain(Socket& socket)
{
    const ssize_t count = ::recv(socket.fd, readBuffer_.data(), readBuffer_.size(), 0);
    if (count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        closeSocket(socket);
}

bool Listener::assemble(Socket& socket)
{
    // Each pass answers one request; bytes after it (a pipelined request) are the next pass's.
    while (socket.state == sckConnected) {
        if (socket.unsentBytes >= OutputHighWater)
            return true;
        if (!socket.headComplete && !completeHead(socket))
            return false;
        if (!socket.bodyApart && socket.sRequestBuf.size() - socket.headBytes < socket.bodyBytes)
            receiveBodyApart(socket);
        const std::size_t bodyHere = socket.bodyApart ? std::size_t(socket.body.size())
                                                      : std::min(socket.sRequestBuf.size() - socket.headBytes, socket.bodyBytes);
        socket.lBodyReceived = qint32(bodyHere);
        if (socket.state != sckConnected || bodyHere < socket.bodyBytes)
            return false;
        dispatch(socket);
    }
    return false;
}

void Listener::receiveBodyApart(Socket& socket)
{
    const QByteArrayView arrived = socket.sRequestBuf.view().sliced(qsizetype(socket.headBytes));
    socket.bodyApart = true;
    if (!holdBody(socket, arrived.size()))
        return;
    makeRoomForBody(socket, arrived.size());
    socket.body.append(arrived);
    socket.sRequestBuf.truncate(socket.headBytes);
    socket.bodyReader = readerForBody(socket.sRequestBuf.view());
    if (socket.bodyReader)
        socket.bodyReader->read(socket.body);
}

std::unique_ptr<Listener::BodyReader> Listener::readerForBody(QByteArrayView)
{
    return nullptr;
}

void Listener::makeRoomForBody(Socket& socket, qsizetype more)
{
    if (socket.body.capacity() - socket.body.size() >= more)
        return;
    // Grown by doubling as the bytes come, as far as the declared length, so that a length only
    // declared takes no memory; the C library moves a large block's pages rather than copying.
    const qsizetype wanted = std::max({socket.body.size() + more, 2 * socket.body.capacity(), qsizetype(ReadChunk)});
    socket.body.reserve(std::min(wanted, qsizetype(socket.bodyBytes)));
}

bool Listener::holdBody(Socket& socket, qsizetype bytes)
{
    if (bufferedBodyBytes_ + bytes > settings_.maxBufferedBodyBytes) {
        failAndClose(socket);
        return false;
    }
    socket.heldBody += bytes;
    bufferedBodyBytes_ += bytes;
    return true;
}

bool Listener::completeHead(Socket& socket)
{
    // A client may end its previous request with one line break too many: one empty line before
    // a request line is passed over.
    if (!socket.emptyLineSkipped && socket.sRequestBuf.view().startsWith("\r\n")) {
        socket.sRequestBuf.consume(2);
        socket.emptyLineSkipped = true;
        socket.scannedTo = 0;
    }
    const QByteArrayView received = socket.sRequestBuf.view();
    const qsizetype from = qsizetype(socket.scannedTo >= 3 ? socket.scannedTo - 3 : 0);
    const qsizetype blankLine = received.indexOf(QByteArrayView("\r\n\r\n"), from);
    if (blankLine < 0) {
        socket.scannedTo = std::size_t(received.size());
        if (received.size() > MaxHeadBytes)
            failAndClose(socket);
        return false;
    }
    const qsizetype headBytes = blankLine + 4;
    if (headBytes > MaxHeadBytes) {
        failAndClose(socket);
        return false;
    }
    const QByteArrayView head = received.first(headBytes);
    socket.headBytes = std::size_t(headBytes);

    const HeadFraming framing = readFraming(head);
    if (framing.ambiguous) {
        // Two ways to tell where the body ends: a proxy in front may have read it the other way.
        failAndClose(socket);
        return false;
    }
    if (framing.contentLength.isNull()) {
        if (head.first(std::min<qsizetype>(3, head.size())).compare("GET", Qt::CaseInsensitive) == 0) {
            socket.headComplete = true;
            socket.bodyBytes = 0;
            return true;
        }
        PutErr(socket.index, QStringLiteral("Length Required"), 411);
        clearSlot(socket);
        return false;
    }
    // A length the server cannot read, or a body too long to take, leaves it no way to tell
    // where the next request begins: read as one, the body could carry a request that a proxy
    // in front never saw. The connection ends before another byte of it is read.
    const std::optional<qint64> declared = readBodyLength(framing.contentLength);
    const qint64 limit = std::min<qint64>(settings_.maxBodyBytes, INT32_MAX);
    if (!declared || *declared > limit) {
        failAndClose(socket);
        return false;
    }
    socket.lContentLength = qint32(*declared);
    socket.bodyBytes = std::size_t(*declared);
    socket.headComplete = true;
    return true;
}

void Listener::dispatch(Socket& socket)
{
    const qint16 index = socket.index;
    const std::uint64_t queuedBefore = socket.queuedBytes;
    bool failed = true;
    try {
        processRequest(index);
        failed = false;
    } catch (const rt::RuntimeError& error) {
        qWarning() << "web server: request on connection" << index << "failed:" << error.description();
    } catch (const std::exception& error) {
        qWarning("web server: request on connection %d failed: %s", int(index), error.what());
    } catch (...) {
        qWarning("web server: request on connection %d failed", int(index));
    }
    // The request may have closed its connection, or stopped the whole server.
    if (index >= qsizetype(httpListener.size()) || httpListener[index].get() != &socket
        || socket.state != sckConnected)
        return;
    if (failed) {
        // The client is told at once rather than left waiting; a reply that failed half-way
        // cannot be taken back, so its connection ends after what went before it.
        if (socket.queuedBytes == queuedBefore) {
            PutErr(index, QStringLiteral("error"), 500);
        } else {
            endAfterOutput(socket);
            return;
        }
    }
    socket.sRequestBuf.consume(socket.headBytes + (socket.bodyApart ? 0 : socket.bodyBytes));
    releaseBody(socket);
    socket.headStarted = Clock::now();  // of the next request, whose first bytes may be here
    socket.headComplete = socket.emptyLineSkipped = false;
    socket.headBytes = socket.bodyBytes = socket.scannedTo = 0;
    socket.lContentLength = socket.lBodyReceived = 0;
}

Listener::ReceivedRequest Listener::takeRequest(qint16 Index)
{
    Socket& socket = connected(Index);
    socket.lContentLength = socket.lBodyReceived = 0;
    const QByteArrayView buffered = socket.sRequestBuf.view();
    ReceivedRequest request;
    request.head = buffered.first(qsizetype(socket.headBytes));
    if (socket.bodyApart) {
        request.received = socket.body;
        request.body = request.received;
        request.reader = socket.bodyReader.get();
    } else {
        request.body = buffered.sliced(qsizetype(socket.headBytes), qsizetype(socket.bodyBytes));
    }
    return request;
}

void Listener::releaseBody(Socket& socket)
{
    bufferedBodyBytes_ -= socket.heldBody;
    socket.heldBody = 0;
    releasedSinceTrim_ += std::size_t(socket.body.capacity());
    socket.body = QByteArray();
    socket.bodyReader.reset();
    socket.bodyApart = false;
}

void Listener::clearSlot(Socket& socket)
{
    releaseBody(socket);
    socket.sRequestBuf.clear();
    socket.lContentLength = socket.lBodyReceived = 0;
    socket.headComplete = socket.emptyLineSkipped = false;
    socket.headBytes = socket.bodyBytes = socket.scannedTo = 0;
}

void Listener::failAndClose(Socket& socket)
{
    PutErr(socket.index, QStringLiteral("error"), 500);
    endAfterOutput(socket);
}

void Listener::endAfterOutput(Socket& socket)
{
    clearSlot(socket);
    socket.state = sckClosing;
    socket.lastProgress = Clock::now();
    flush(socket);
}

void Listener::flush(Socket& socket)
{
    const bool hadOutput = socket.unsentBytes > 0;
    std::size_t budget = FlushBudget;
    while (socket.unsentBytes > 0) {
        if (budget == 0) {
            waitUntilWritable(socket);  // the rest at a later turn, after the other connections
            return;
        }
        ssize_t sent = 0;
        if (!socket.output.empty()) {
            const QByteArrayView pending = socket.output.view();
            // A head followed by a file leaves in one segment with the file's first bytes.
            const int more = socket.later.empty() ? 0 : MSG_MORE;
            sent = ::send(socket.fd, pending.data(), std::min(std::size_t(pending.size()), budget), MSG_NOSIGNAL | more);
            if (sent > 0)
                socket.output.consume(std::size_t(sent));
        } else {
            Socket::FileThenBytes& piece = socket.later.front();
            sent = ::sendfile(socket.fd, piece.file.get(), &piece.offset,
                std::min(std::size_t(piece.remaining), budget));
            if (sent == 0) {
                // The file is shorter than the length its reply announced: the reply cannot be
                // completed, and only the end of the connection tells the client so.
                closeSocket(socket);
                return;
            }
            if (sent > 0) {
                piece.remaining -= sent;
                if (piece.remaining == 0) {
                    std::swap(socket.output, piece.after);
                    socket.later.erase(socket.later.begin());
                }
            }
        }
        if (sent > 0) {
            socket.unsentBytes -= std::size_t(sent);
            budget -= std::min(budget, std::size_t(sent));
            socket.lastSent = Clock::now();
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            waitUntilWritable(socket);
            return;
        }
        closeSocket(socket);  // a reply that cannot go out ends the connection
        return;
    }
    if (socket.waitingToSend) {
        socket.waitingToSend = false;
        updateInterest(socket);
        // Requests that waited behind the reply are timed from now on.
        socket.headStarted = socket.lastProgress = Clock::now();
    }
    if (hadOutput)
        socket.idleSince = socket.lastSent;
    if (socket.state == sckClosing && !socket.writeShut) {
        ::shutdown(socket.fd, SHUT_WR);
        socket.writeShut = true;
    }
}

void Listener::waitUntilWritable(Socket& socket)
{
    if (socket.waitingToSend)
        return;
    socket.waitingToSend = true;
    socket.lastSent = Clock::now();
    updateInterest(socket);
}

void Listener::updateInterest(Socket& socket)
{
    // While a reply waits for the client to read, its next requests wait too; after the
    // client's half-close there is nothing more to read.
    const bool readable = socket.state == sckClosing || (!socket.waitingToSend && !socket.peerClosed);
    loop_.modify(socket.fd, &socket, readable, socket.waitingToSend);
}

void Listener::closeSocket(Socket& socket)
{
    if (socket.fd < 0)
        return;
    loop_.unwatch(socket.fd);
    ::close(socket.fd);
    socket.fd = -1;
    socket.state = sckClosed;
    socket.waitingToSend = false;
    clearSlot(socket);
    // A closed element keeps nothing: after a burst of connections the memory goes back.
    socket.sRequestBuf.release();
    socket.output.release();
    decltype(socket.later)().swap(socket.later);
    socket.unsentBytes = 0;
    closedElements_.push(socket.index);
    resumeAccepting();
}

void Listener::sweep()
{
    resumeAccepting();
    releasedSinceTrim_ += ByteBuffer::takeReleasedOnThisThread();
    if (releasedSinceTrim_ >= TrimAfterReleasing) {
        // Freed blocks lie between the elements that stay, where the C library keeps them for
        // reuse: only a trim gives their pages back to the system.
        releasedSinceTrim_ = 0;
        malloc_trim(0);
    }
    const auto now = Clock::now();
    const auto lingerBound = std::min<Clock::duration>(LingerAfterFailure, settings_.headTimeout);
    for (std::size_t i = 1; i < httpListener.size(); ++i) {
        Socket& socket = *httpListener[i];
        bool expired = false;
        if (socket.state == sckClosing) {
            expired = now - socket.lastProgress >= lingerBound;
        } else if (socket.state == sckConnected) {
            if (socket.waitingToSend)
                expired = now - socket.lastSent >= settings_.sendTimeout;
            else if (socket.headComplete)
                expired = now - socket.lastProgress >= settings_.bodyTimeout;
            else if (!socket.sRequestBuf.empty())
                expired = now - socket.headStarted >= settings_.headTimeout;
            else if (socket.unsentBytes == 0)
                expired = now - socket.idleSince >= settings_.idleTimeout;
        }
        if (expired)
            closeSocket(socket);
    }
}

Listener::Socket& Listener::connected(qint16 Index)
{
    if (Index < 1 || Index >= qsizetype(httpListener.size()) || httpListener[Index]->state != sckConnected)
        rt::raise(rt::err::WrongConnectionState);
    return *httpListener[Index];
}

void Listener::sendLine(qint16 Index, QByteArrayView line)
{
    send(Index, line);
    send(Index, QByteArrayView(CrLf));
}

void Listener::sendLine(qint16 Index, QStringView line)
{
    sendLine(Index, QByteArrayView(text::toAnsi(line)));
}

void Listener::send(qint16 Index, QByteArrayView bytes)
{
    Socket& socket = connected(Index);
    if (bytes.isEmpty())
        return;
    if (socket.unsentBytes == 0)
        unsent_.push_back(Index);
    (socket.later.empty() ? socket.output : socket.later.back().after).append(bytes);
    socket.unsentBytes += std::size_t(bytes.size());
    socket.queuedBytes += std::size_t(bytes.size());
}

void Listener::sendFile(qint16 Index, OwnedFd file, qint64 length)
{
    Socket& socket = connected(Index);
    if (length <= 0)
        return;
    if (socket.unsentBytes == 0)
        unsent_.push_back(Index);
    socket.later.push_back({std::move(file), 0, length, {}});
    socket.unsentBytes += std::size_t(length);
    socket.queuedBytes += std::size_t(length);
}

void Listener::send(qint16 Index, QStringView text)
{
    send(Index, QByteArrayView(text::toAnsi(text)));
}

void Listener::PutErr(qint16 Index, const QString& a, qint32 errCode)
{
    sendLine(Index, QByteArray("HTTP/1.1 " + QByteArray::number(errCode) + ' ' + text::toAnsi(a)));
    sendLine(Index, QByteArrayView("Content-Length: 0"));
    sendLine(Index, QByteArrayView());
}

void Listener::InvalidReq(qint16 Index)
{
    sendLine(Index, QByteArrayView("HTTP/1.1 405 Method Not Allowed"));
    sendLine(Index, QByteArrayView("Allow: GET, POST"));
    sendLine(Index, QByteArrayView("Content-Length: 0"));
    sendLine(Index, QByteArrayView());
}

}  // namespace web
