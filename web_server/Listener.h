#pragma once
// The network half of one running web server, the base of the listener form frmLis: the socket
// array `httpListener` (element 0 listens, elements 1 and up each carry one client connection),
// the assembly of whole HTTP requests from the bytes that arrive on a connection, the way every
// reply goes out, and the two error replies. What a complete request gets is the form's
// business: it overrides processRequest. Everything runs on the thread of the server's loop.
//
// Replies: a routine answers by calling sendLine/send for the socket; the bytes gather in the
// connection's output and go out together, in one send, when the request's handling is over.
// A connection whose send fails is closed, so a reply never goes out half and then again.
//
// Memory: a closed connection keeps no buffer. Once the buffers freed (of closed connections,
// of requests answered, of bodies, and blocks left behind as buffers grew) add up to several
// MiB, the next sweep gives the C library's free memory back to the system (malloc_trim), so
// that the process returns near its idle size after a burst, whatever the packets.

#include "web_server/ByteBuffer.h"
#include "web_server/EventLoop.h"
#include "web_server/OwnedFd.h"

#include <QByteArrayView>
#include <QHostAddress>
#include <QString>
#include <QStringView>
#include <chrono>
#include <memory>
#include <queue>
#include <vector>

namespace web {

struct ListenerSettings {
    // Where element 0 listens; every interface unless told otherwise.
    QHostAddress bindAddress = QHostAddress(QHostAddress::AnyIPv4);
    // A declared body longer than this is answered 500 and the connection closed.
    qint64 maxBodyBytes = 64 * 1024 * 1024;
    // The body bytes held on all connections together, counted as they arrive: a body whose next
    // bytes would pass this is answered 500 and its connection closed, so many large uploads
    // cannot exhaust memory, while a length that a client only declares holds nothing.
    qint64 maxBufferedBodyBytes = qint64(256) * 1024 * 1024;
    // Each bound closes only the connection that passes it:
    // a request head must be whole within this time of its first byte;
    std::chrono::milliseconds headTimeout {60'000};
    // a body must grow at least once in this time;
    std::chrono::milliseconds bodyTimeout {60'000};
    // a connection must send a request within this time of connecting or of its last reply;
    std::chrono::milliseconds idleTimeout {75'000};
    // a reply must be taken by the client, at least in part, within this time.
    std::chrono::milliseconds sendTimeout {60'000};
};

class Listener {
public:
    // A request head (request line, header lines and the blank line) longer than this is
    // answered 500 and the connection closed.
    static constexpr qsizetype MaxHeadBytes = 64 * 1024;

    // The states of a socket element, as the socket control reports them.
    enum SocketState { sckClosed = 0, sckListening = 2, sckConnected = 7, sckClosing = 8 };

    explicit Listener(EventLoop& loop, ListenerSettings settings = {});
    virtual ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Element 0 starts listening on `port` (0: a free port the system picks). False, with
    // element 0 closed, when listening fails for any reason; a port no socket can take
    // (negative) raises run-time error 380.
    bool init(qint16& port);
    // The same on any port from 0 to 65535, which a 16-bit signed port number cannot all name.
    bool listen(quint16 port);
    // Why the last init returned False; empty after one that succeeded. The listener prints
    // nothing of it: its caller tells.
    const QString& listenError() const { return listenError_; }

    // The error reply "HTTP/1.1 <errCode> <a>", "Content-Length: 0" and the blank line.
    void PutErr(qint16 Index, const QString& a, qint32 errCode);
    // The 405 reply to a request the server does not handle.
    void InvalidReq(qint16 Index);

    // Sending: a line goes out followed by CR LF (an empty line is the blank line that ends a
    // header); text goes out as its bytes in the ANSI code page, bytes unchanged. Sending on a
    // socket that is not connected raises run-time error 40006.
    void sendLine(qint16 Index, QByteArrayView line);
    void sendLine(qint16 Index, QStringView line);
    void send(qint16 Index, QByteArrayView bytes);
    void send(qint16 Index, QStringView text);
    // The first `length` bytes of `file` go out after what was sent before, straight from the
    // file as the client takes them; when the file turns out shorter, the connection is closed.
    // A client that leaves meanwhile raises SIGPIPE: see ignoreBrokenPipes (ProcessSetup.h).
    void sendFile(qint16 Index, OwnedFd file, qint64 length);

    // Closes element 0 and every connection, destroys the connection elements and empties the
    // per-socket arrays (the socket part of the server's stop).
    void closeAllSockets();

    int socketState(qint16 Index) const;
    // Bytes received on connection `Index` that are not yet answered.
    qsizetype bufferedBytes(qint16 Index) const;
    // The port element 0 listens on (the one the system picked for port 0); 0 when not listening.
    quint16 localPort() const;

    // Reads a body as its bytes arrive, for a request that wants something of it before it is
    // whole: the reading is spread over the turns of the loop, a piece at a time.
    struct BodyReader {
        virtual ~BodyReader() = default;
        // `body` holds every byte received so far; those read before are the same.
        virtual void read(QByteArrayView body) = 0;
    };

protected:
    // A reader for the body of the request whose head is `head`, when that body is not received
    // with its head; none by default. It reads each piece as it arrives, and goes with the request.
    virtual std::unique_ptr<BodyReader> readerForBody(QByteArrayView head);

    // A whole request is in the buffer of connection `Index`. The override takes it with
    // takeRequest and answers it; bytes that follow it (a pipelined request) stay for the next.
    // When it throws before replying, the client is answered 500 "error".
    virtual void processRequest(qint16 Index) = 0;

    // The complete request on `Index`, valid until processRequest returns; the socket's slot is
    // emptied of it (counts back to 0).
    struct ReceivedRequest {
        QByteArrayView head;  // request line, header lines and the blank line
        QByteArrayView body;  // as long as Content-Length declared (empty for none)
        // The body as an array of its own. A body that did not come with its head was received
        // into one, which is handed over as it is; a short one is copied.
        QByteArray bodyArray() const { return received.isNull() ? body.toByteArray() : received; }

        QByteArray received;
        BodyReader* reader = nullptr;  // the reader that read the body as it arrived, if any
    };
    ReceivedRequest takeRequest(qint16 Index);

    EventLoop& loop() const { return loop_; }

    // Highest element index of httpListener in use; 0 after load and after stop.
    qint32 lSocketCount = 0;
    // Number of the next request log file; every start counts from 1 again.
    qint32 lLogCounter = 0;

private:
    struct Socket;
    friend struct Socket;

    Socket& connected(qint16 Index);
    void acceptPending();
    void acceptOn(int fd);
    void pauseAccepting();
    void resumeAccepting();
    void onReadable(Socket& socket);
    void onWritable(Socket& socket);
    void onData(Socket& socket);
    void drain(Socket& socket);
    // Answers the complete requests that wait on the connection, in order, as far as the
    // client takes the replies.
    void serve(Socket& socket);
    // Dispatches complete requests until none is left (false) or the output is above its
    // high-water mark (true: more may follow once it has gone out).
    bool assemble(Socket& socket);
    bool completeHead(Socket& socket);
    // A body that has not come whole with its head is received on into an array of its own, so
    // that it is never moved or copied as it grows, and can be handed over as it is.
    void receiveBodyApart(Socket& socket);
    void makeRoomForBody(Socket& socket, qsizetype more);
    // Counts body bytes that arrived; false when they pass the shared bound (the connection is
    // then answered 500 and closing).
    bool holdBody(Socket& socket, qsizetype bytes);
    void dispatch(Socket& socket);
    void clearSlot(Socket& socket);
    // Answers 500 "error" and closes once the output has gone.
    void failAndClose(Socket& socket);
    // Reads no more requests; closes once the output has gone.
    void endAfterOutput(Socket& socket);
    void closeListening();
    void flush(Socket& socket);
    void waitUntilWritable(Socket& socket);
    void updateInterest(Socket& socket);
    void closeSocket(Socket& socket);
    void releaseBody(Socket& socket);
    // Closes the connections that passed a time bound.
    void sweep();

    EventLoop& loop_;
    ListenerSettings settings_;
    std::vector<std::unique_ptr<Socket>> httpListener;
    std::vector<std::unique_ptr<Socket>> retired_;  // elements of a stop, until the turn ends
    // Indexes of closed connection elements, lowest first: the next accept reuses the lowest.
    std::priority_queue<qint16, std::vector<qint16>, std::greater<qint16>> closedElements_;
    std::vector<char> readBuffer_;
    std::vector<qint16> unsent_;  // elements with output not yet handed to the system
    EventLoop::TimerId sweepTimer_ = 0;
    EventLoop::HookId flushHook_ = 0;
    bool acceptPaused_ = false;
    std::size_t releasedSinceTrim_ = 0;  // buffer bytes freed since the last trim
    qint64 bufferedBodyBytes_ = 0;  // body bytes held on all connections
    QString listenError_;
};

}  // namespace web
