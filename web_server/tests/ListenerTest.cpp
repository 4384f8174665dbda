// The listener on real sockets: request assembly whatever the pieces, the error replies byte for
// byte, pipelining, closing, limits, and running out of descriptors.

#include "web_server/Listener.h"
#include "web_server/ServerThread.h"
#include "web_server/tests/RawClient.h"

#include "platform/error/RuntimeError.h"
#include "platform/testing/ResourceLimit.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>


using namespace std::chrono_literals;
using web::testing::RawClient;

namespace {

const QByteArray Reply411 = "HTTP/1.1 411 Length Required\r\nContent-Length: 0\r\n\r\n";
const QByteArray Reply500 = "HTTP/1.1 500 error\r\nContent-Length: 0\r\n\r\n";
const QByteArray Reply405 = "HTTP/1.1 405 Method Not Allowed\r\nAllow: GET, POST\r\nContent-Length: 0\r\n\r\n";

// Answers GET and POST with the request's own bytes and the connection's index; anything else
// with the 405 reply, as the dispatcher does.
class EchoListener final : public web::Listener {
public:
    using Listener::Listener;
    int processed = 0;

    static QByteArray echoOf(const QByteArray& request, int index)
    {
        return "HTTP/1.1 200 OK\r\nIndex: " + QByteArray::number(index) + "\r\nContent-Length: "
            + QByteArray::number(request.size()) + "\r\n\r\n" + request;
    }

protected:
    void processRequest(qint16 Index) override
    {
        ++processed;
        const ReceivedRequest received = takeRequest(Index);
        const QByteArray request = received.head.toByteArray() + received.body.toByteArray();
        if (!request.startsWith("GET") && !request.startsWith("POST")) {
            InvalidReq(Index);
            return;
        }
        if (request.startsWith("GET /throw ")) {
            throw std::runtime_error("a failing request");
        }
        if (request.startsWith("GET /throw-late ")) {
            sendLine(Index, QByteArrayView("HTTP/1.1 200 OK"));
            throw std::runtime_error("a request failing half-way");
        }
        if (request.contains("/stop")) {
            closeAllSockets();
            return;
        }
        if (request.startsWith("GET /sized/")) {
            const qsizetype size = request.mid(11, request.indexOf(' ', 11) - 11).toLongLong();
            sendLine(Index, QByteArrayView("HTTP/1.1 200 OK"));
            sendLine(Index, "Content-Length: " + QByteArray::number(size));
            sendLine(Index, QByteArrayView());
            send(Index, QByteArray(size, 's'));
            return;
        }
        if (request.contains("/big")) {
            sendLine(Index, QByteArrayView("HTTP/1.1 200 OK"));
            sendLine(Index, QByteArrayView("Content-Length: 33554432"));
            sendLine(Index, QByteArrayView());
            send(Index, QByteArray(32 * 1024 * 1024, 'b'));
            return;
        }
        const QByteArray reply = echoOf(request, Index);
        const qsizetype headEnd = reply.indexOf("\r\n\r\n");
        for (const QByteArray& line : reply.first(headEnd).split('\n'))
            sendLine(Index, QByteArrayView(line).chopped(line.endsWith('\r') ? 1 : 0));
        sendLine(Index, QByteArrayView());
        send(Index, QByteArrayView(request));
    }
};

class ListenerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        thread.invoke([this] { listener.reset(); });
    }

    bool start(web::ListenerSettings settings = {})
    {
        settings.bindAddress = QHostAddress(QHostAddress::LocalHost);
        return thread.invoke([&] {
            listener = std::make_unique<EchoListener>(thread.loop(), settings);
            qint16 any = 0;
            const bool listening = listener->init(any);
            port = listener->localPort();
            return listening;
        });
    }

    // Waits until connection `index` holds `bytes` bytes of a request not yet complete.
    bool waitUntilBuffered(qint16 index, qsizetype bytes)
    {
        const auto deadline = std::chrono::steady_clock::now() + web::testing::ServerWaitBound;
        while (thread.invoke([&] { return listener->bufferedBytes(index); }) < bytes) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    int stateOf(qint16 index)
    {
        return thread.invoke([&] { return listener->socketState(index); });
    }

    // Waits until the server sees element `index` closed, at most the bound of every wait.
    bool waitUntilClosed(qint16 index)
    {
        const auto deadline = std::chrono::steady_clock::now() + web::testing::ServerWaitBound;
        while (stateOf(index) != web::Listener::sckClosed) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    web::ServerThread thread;
    std::unique_ptr<EchoListener> listener;
    quint16 port = 0;
};

TEST_F(ListenerTest, RequestsAreAssembledWhateverThePieces)
{
    ASSERT_TRUE(start());
    const QByteArray requests[] = {
        "GET /a HTTP/1.1\r\nHost: x\r\n\r\n",
        "POST /form HTTP/1.1\r\nContent-Length: 7\r\n\r\na=1&b=2",
    };
    for (const QByteArray& request : requests) {
        for (qsizetype split = 1; split < request.size(); ++split) {
            RawClient client(port);
            ASSERT_TRUE(client.isConnected());
            client.send(request.first(split));
            ASSERT_TRUE(waitUntilBuffered(1, split));  // the first piece has arrived on its own
            client.send(request.sliced(split));
            EXPECT_EQ(client.receiveReply(), EchoListener::echoOf(request, 1)) << request.toStdString() << " split at " << split;
            client.abort();
            ASSERT_TRUE(waitUntilClosed(1));  // the next client gets element 1 again
        }
    }
}

TEST_F(ListenerTest, ContentLengthForms)
{
    ASSERT_TRUE(start());
    struct Case {
        QByteArray request;
        QByteArray handed;  // the request that processRequest sees; empty: the reply below
        QByteArray reply;
    } cases[] = {
        {"POST / HTTP/1.1\r\ncontent-length:3\r\n\r\nabc", "POST / HTTP/1.1\r\ncontent-length:3\r\n\r\nabc", {}},
        {"POST / HTTP/1.1\r\nCONTENT-LENGTH:   2  \r\n\r\nab", "POST / HTTP/1.1\r\nCONTENT-LENGTH:   2  \r\n\r\nab", {}},
        {"POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", {}},
        // Spaces and tabs around the value are no part of it.
        {"POST / HTTP/1.1\r\nContent-Length:\t3\r\n\r\nabc", "POST / HTTP/1.1\r\nContent-Length:\t3\r\n\r\nabc", {}},
        {"POST / HTTP/1.1\r\nContent-Length: \t3 \t\r\nContent-Length: 3\r\n\r\nabc", "POST / HTTP/1.1\r\nContent-Length: \t3 \t\r\nContent-Length: 3\r\n\r\nabc", {}},
        {"POST / HTTP/1.1\r\nContent-Length: 003\r\n\r\nabc", "POST / HTTP/1.1\r\nContent-Length: 003\r\n\r\nabc", {}},
        // Only the field of that name counts: not the text in the URL or in another field.
        {"GET /content-length HTTP/1.1\r\nX: 0\r\n\r\n", "GET /content-length HTTP/1.1\r\nX: 0\r\n\r\n", {}},
        {"GET /content-length-guide.htm HTTP/1.1\r\nHost: a\r\n\r\n", "GET /content-length-guide.htm HTTP/1.1\r\nHost: a\r\n\r\n", {}},
        {"GET / HTTP/1.1\r\nX-Content-Length: 2\r\nRef: content-length: 3\r\n\r\n", "GET / HTTP/1.1\r\nX-Content-Length: 2\r\nRef: content-length: 3\r\n\r\n", {}},
        {"POST /content-length HTTP/1.1\r\nHost: a\r\n\r\n", {}, Reply411},
        {"POST / HTTP/1.1\r\nContent-Length: 2\r\ncontent-length: 2\r\n\r\nab", "POST / HTTP/1.1\r\nContent-Length: 2\r\ncontent-length: 2\r\n\r\nab", {}},
        {"PUT / HTTP/1.1\r\nContent-Length: 2\r\n\r\nab", {}, Reply405},
        {"PUT / HTTP/1.1\r\n\r\n", {}, Reply411},
        {"HEAD / HTTP/1.1\r\n\r\n", {}, Reply411},
        {"DELETE / HTTP/1.1\r\n\r\n", {}, Reply411},
    };
    for (const Case& c : cases) {
        RawClient client(port);
        client.send(c.request);
        const QByteArray expected = c.reply.isEmpty() ? EchoListener::echoOf(c.handed, 1) : c.reply;
        EXPECT_EQ(client.receiveReply(), expected) << c.request.toStdString();
        // The connection stays open and the next request starts from an empty buffer.
        const QByteArray next = "GET /next HTTP/1.1\r\n\r\n";
        client.send(next);
        EXPECT_EQ(client.receiveReply(), EchoListener::echoOf(next, 1)) << c.request.toStdString();
    }
}

TEST_F(ListenerTest, OneEmptyLineBeforeARequestLineIsPassedOver)
{
    ASSERT_TRUE(start());
    const QByteArray get = "GET /a HTTP/1.1\r\n\r\n";
    const QByteArray post = "POST /f HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc";
    struct Case {
        QByteArray first;
        qsizetype held;     // bytes of `first` the server holds once it has read them
        QByteArray second;  // sent after that
        QList<QByteArray> replies;
    } cases[] = {
        {"\r\n" + get, 0, {}, {EchoListener::echoOf(get, 1)}},
        {"\r\n" + post, 0, {}, {EchoListener::echoOf(post, 1)}},
        {"\r\n", 0, get, {EchoListener::echoOf(get, 1)}},
        {"\r", 1, "\n" + post, {EchoListener::echoOf(post, 1)}},
        {"\r\nPO", 2, post.sliced(2), {EchoListener::echoOf(post, 1)}},
        // After each request of a connection, as from a client that ends its body with a line break.
        {post + "\r\n" + get + "\r\n" + post, 0, {},
            {EchoListener::echoOf(post, 1), EchoListener::echoOf(get, 1), EchoListener::echoOf(post, 1)}},
        // One only: a second empty line is where the request line should be.
        {"\r\n\r\nPOST /f HTTP/1.1\r\n\r\n", 0, {}, {Reply411}},
    };
    for (const Case& c : cases) {
        RawClient client(port);
        client.send(c.first);
        if (c.held > 0) {
            ASSERT_TRUE(waitUntilBuffered(1, c.held));
        }
        client.send(c.second);
        for (const QByteArray& reply : c.replies)
            EXPECT_EQ(client.receiveReply(), reply) << (c.first + c.second).toStdString();
        client.abort();
        ASSERT_TRUE(waitUntilClosed(1));
    }
}

TEST_F(ListenerTest, ALengthThatIsNotDigitsEndsTheConnectionBeforeItsBodyIsRead)
{
    ASSERT_TRUE(start());
    // The body comes in a packet of its own once the head is answered, and is a request itself;
    // after it comes the request the client really sends next.
    const QByteArray body = "GET /smuggled.txt HTTP/1.1\r\n\r\n";
    const QByteArray next = "GET /next HTTP/1.1\r\n\r\n";
    const QByteArray declared = QByteArray::number(body.size());
    const QByteArray refused[] = {
        "+" + declared, "-" + declared, "0x" + QByteArray::number(body.size(), 16), "3e1", "1x", "", " \t ",
        declared + " " + declared, declared + "," + declared, "-4", "-2147483648", "-2147483649",
        "2147483648", "99999999999999999999999",
    };
    for (const QByteArray& value : refused) {
        RawClient client(port);
        client.send("POST /form HTTP/1.1\r\nContent-Length: " + value + "\r\n\r\n");
        EXPECT_EQ(client.receive(Reply500.size()), Reply500) << value.toStdString();
        client.send(body + next);
        EXPECT_TRUE(client.waitForClose()) << value.toStdString();
        EXPECT_EQ(client.receive(1, 0ms), QByteArray()) << value.toStdString();
    }
    EXPECT_EQ(thread.invoke([this] { return listener->processed; }), 0);

    // The same body after a length that is digits, with blanks around it, is the body.
    for (const QByteArray& value : {"\t" + declared, declared + "\t", " \t" + declared + "\t "}) {
        RawClient client(port);
        const QByteArray head = "POST /form HTTP/1.1\r\nContent-Length:" + value + "\r\n\r\n";
        client.send(head);
        ASSERT_TRUE(waitUntilBuffered(1, head.size()));
        client.send(body + next);
        EXPECT_EQ(client.receiveReply(), EchoListener::echoOf(head + body, 1)) << value.toStdString();
        EXPECT_EQ(client.receiveReply(), EchoListener::echoOf(next, 1)) << value.toStdString();
        client.abort();
        ASSERT_TRUE(waitUntilClosed(1));
    }
}

TEST_F(ListenerTest, AmbiguousFramingIsAnswered500AndClosed)
{
    ASSERT_TRUE(start());
    const QByteArray cases[] = {
        "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd",
        "POST / HTTP/1.1\r\nContent-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n0\r\n\r\n",
        "POST / HTTP/1.1\r\ntransfer-encoding: chunked\r\n\r\n4\r\nabcd\r\n0\r\n\r\n",
        "GET / HTTP/1.1\r\nTransfer-Encoding: identity\r\n\r\n",
        // A name with blanks around it, which a proxy in front may not take for that field.
        "GET / HTTP/1.1\r\nContent-Length : 4\r\n\r\nabcd",
        "GET / HTTP/1.1\r\nX: a\r\n Content-Length: 4\r\n\r\nabcd",
        "POST / HTTP/1.1\r\nContent-Length: 4\r\nX: a\r\n\tcontent-length: 4\r\n\r\nabcd",
        "POST / HTTP/1.1\r\nContent-Length: 4\r\nTransfer-Encoding : chunked\r\n\r\n4\r\nabcd\r\n0\r\n\r\n",
    };
    for (const QByteArray& request : cases) {
        RawClient client(port);
        client.send(request);
        EXPECT_EQ(client.receive(Reply500.size()), Reply500) << request.toStdString();
        EXPECT_TRUE(client.waitForClose()) << request.toStdString();
    }
    EXPECT_EQ(thread.invoke([this] { return listener->processed; }), 0);
}

TEST_F(ListenerTest, PipelinedRepliesPastTheOutputMarkAreAllAnswered)
{
    ASSERT_TRUE(start());
    struct Case {
        int requests;
        qsizetype replyBytes;
        bool halfClose;
    } cases[] = {{300, 4096, false}, {2, 1 << 20, false}, {3, 1 << 20, true}};
    for (const Case& c : cases) {
        const QByteArray request = "GET /sized/" + QByteArray::number(c.replyBytes) + " HTTP/1.1\r\n\r\n";
        RawClient client(port);
        client.send(request.repeated(c.requests));
        if (c.halfClose)
            client.shutdownWrite();
        int answered = 0;
        for (int i = 0; i < c.requests; ++i) {
            const QByteArray reply = client.receiveReply();
            if (!reply.endsWith(QByteArray(c.replyBytes, 's')))
                break;
            ++answered;
        }
        EXPECT_EQ(answered, c.requests) << c.requests << " of " << c.replyBytes;
        if (c.halfClose) {
            EXPECT_TRUE(client.waitForClose());
        }
    }
}

TEST_F(ListenerTest, PipelinedRequestsAreAnsweredOneByOne)
{
    ASSERT_TRUE(start());
    const QByteArray first = "GET /a HTTP/1.1\r\n\r\n";
    const QByteArray second = "POST /b HTTP/1.1\r\nContent-Length: 3\r\n\r\nxyz";
    const QByteArray third = "GET /c HTTP/1.1\r\n\r\n";
    RawClient client(port);
    client.send(first + second + third + "GET /d");
    EXPECT_EQ(client.receiveReply(), EchoListener::echoOf(first, 1));
    EXPECT_EQ(client.receiveReply(), EchoListener::echoOf(second, 1));
    EXPECT_EQ(client.receiveReply(), EchoListener::echoOf(third, 1));
    client.send(" HTTP/1.1\r\n\r\n");
    EXPECT_EQ(client.receiveReply(), EchoListener::echoOf("GET /d HTTP/1.1\r\n\r\n", 1));
}

TEST_F(ListenerTest, HalfClosedClientGetsItsReplyThenTheClose)
{
    ASSERT_TRUE(start());
    const QByteArray request = "POST /x HTTP/1.1\r\nContent-Length: 2\r\n\r\nok";
    RawClient client(port);
    client.send(request);
    client.shutdownWrite();
    EXPECT_EQ(client.receiveReply(), EchoListener::echoOf(request, 1));
    EXPECT_TRUE(client.waitForClose());
    EXPECT_TRUE(waitUntilClosed(1));
}

TEST_F(ListenerTest, OversizedHeadOrBodyIsAnswered500AndClosed)
{
    web::ListenerSettings settings;
    settings.maxBodyBytes = 1000;
    ASSERT_TRUE(start(settings));
    const QByteArray longHead = "GET /" + QByteArray(web::Listener::MaxHeadBytes, 'a');
    const QByteArray cases[] = {
        longHead,                                           // no blank line within the limit
        longHead + " HTTP/1.1\r\n\r\n",                     // a blank line, too late
        "POST / HTTP/1.1\r\nContent-Length: 1001\r\n\r\n",  // over the body limit
        "POST / HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n",
    };
    for (const QByteArray& request : cases) {
        RawClient client(port);
        client.send(request);
        EXPECT_EQ(client.receive(Reply500.size()), Reply500) << request.left(60).toStdString();
        EXPECT_TRUE(client.waitForClose()) << request.left(60).toStdString();
    }
    RawClient client(port);
    const QByteArray atLimit = "POST / HTTP/1.1\r\nContent-Length: 1000\r\n\r\n" + QByteArray(1000, 'z');
    client.send(atLimit);
    EXPECT_EQ(client.receiveReply(), EchoListener::echoOf(atLimit, 1));
}

TEST_F(ListenerTest, EachTimeBoundClosesOnlyTheConnectionThatPassesIt)
{
    using Settings = web::ListenerSettings;
    struct Case {
        const char* name;
        std::chrono::milliseconds Settings::*bound;
        std::function<void(RawClient&)> misbehave;  // runs once, then again every 20 ms
    } cases[] = {
        // A head trickled a byte at a time never completes within its bound.
        {"head", &Settings::headTimeout, [](RawClient& c) { c.send("G"); }},
        {"body", &Settings::bodyTimeout, [n = 0](RawClient& c) mutable {
             if (n++ == 0)
                 c.send("POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
         }},
        {"idle after connecting", &Settings::idleTimeout, [](RawClient&) {}},
        {"idle after a reply", &Settings::idleTimeout, [n = 0](RawClient& c) mutable {
             if (n++ == 0) {
                 c.send("GET / HTTP/1.1\r\n\r\n");
                 c.receiveReply();
             }
         }},
        // A client that never reads a reply of 32 MiB.
        {"send", &Settings::sendTimeout, [n = 0](RawClient& c) mutable {
             if (n++ == 0)
                 c.send("GET /big HTTP/1.1\r\n\r\n");
         }},
    };
    // The good client waits meanwhile in a state that the bound under test does not govern: in
    // the middle of a head while idle connections are timed, else idle.
    const QByteArray headStart = "GET /ok HTTP/1.1\r\n";
    const QByteArray request = headStart + "\r\n";
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        web::ListenerSettings settings;
        settings.*c.bound = 300ms;
        const bool idleBound = c.bound == &Settings::idleTimeout;
        ASSERT_TRUE(start(settings));
        RawClient bad(port);
        RawClient good(port);
        if (idleBound)
            good.send(headStart);
        bool closed = false;
        const auto deadline = std::chrono::steady_clock::now() + web::testing::ServerWaitBound;
        while (!closed && std::chrono::steady_clock::now() < deadline) {
            c.misbehave(bad);
            std::this_thread::sleep_for(20ms);
            closed = stateOf(1) == web::Listener::sckClosed;
        }
        EXPECT_TRUE(closed);
        good.send(idleBound ? QByteArray("\r\n") : request);
        EXPECT_EQ(good.receiveReply(), EchoListener::echoOf(request, 2));
        EXPECT_EQ(stateOf(2), web::Listener::sckConnected);
        thread.invoke([this] { listener.reset(); });
    }
}

TEST_F(ListenerTest, IdleConnectionOutlivesTheHeadAndBodyBounds)
{
    web::ListenerSettings settings;
    settings.headTimeout = settings.bodyTimeout = 200ms;
    ASSERT_TRUE(start(settings));
    RawClient idle(port);
    RawClient stalled(port);
    stalled.send("GET / HT");
    EXPECT_TRUE(stalled.waitForClose());
    // The sweep that closed the stalled connection saw the idle one, which connected before the
    // stalled one sent its first byte, older than both bounds.
    const QByteArray request = "GET /still HTTP/1.1\r\n\r\n";
    idle.send(request);
    EXPECT_EQ(idle.receiveReply(), EchoListener::echoOf(request, 1));
}

// A POST whose body is sent in two parts, the second once the server holds the first.
class SplitPost {
public:
    SplitPost(quint16 port, qsizetype bodyBytes, char fill)
        : client(port), request("POST / HTTP/1.1\r\nContent-Length: " + QByteArray::number(bodyBytes) + "\r\n\r\n"
                                + QByteArray(bodyBytes, fill))
    {
    }
    // Sends the head and the body's first `bytes` bytes.
    qsizetype sendFirst(qsizetype bytes)
    {
        const qsizetype head = request.indexOf("\r\n\r\n") + 4;
        client.send(request.first(head + bytes));
        sent = head + bytes;
        return sent;
    }
    void sendRest() { client.send(request.sliced(sent)); }

    RawClient client;
    const QByteArray request;
    qsizetype sent = 0;
};

TEST_F(ListenerTest, BodiesPastTheSharedBoundAreRefusedWithoutHarmingOthers)
{
    web::ListenerSettings settings;
    settings.maxBufferedBodyBytes = 1000;
    ASSERT_TRUE(start(settings));
    SplitPost first(port, 800, 'a');
    ASSERT_TRUE(waitUntilBuffered(1, first.sendFirst(700)));
    {
        // Its first bytes fit beside the 700 held; the rest would pass the bound.
        SplitPost second(port, 400, 'b');
        ASSERT_TRUE(waitUntilBuffered(2, second.sendFirst(100)));
        second.sendRest();
        EXPECT_EQ(second.client.receive(Reply500.size()), Reply500);
        EXPECT_TRUE(second.client.waitForClose());
    }
    ASSERT_TRUE(waitUntilClosed(2));
    first.sendRest();
    EXPECT_EQ(first.client.receiveReply(), EchoListener::echoOf(first.request, 1));
    // Its share is given back once the request is answered.
    SplitPost third(port, 900, 'c');
    ASSERT_TRUE(waitUntilBuffered(2, third.sendFirst(400)));
    third.sendRest();
    EXPECT_EQ(third.client.receiveReply(), EchoListener::echoOf(third.request, 2));
}

TEST_F(ListenerTest, LengthsThatClientsOnlyDeclareHoldNothingOfTheSharedBound)
{
    web::ListenerSettings settings;
    settings.maxBodyBytes = settings.maxBufferedBodyBytes = 1000;
    ASSERT_TRUE(start(settings));
    // Slow clients that declare the most a body may be, and send a byte of it.
    std::vector<std::unique_ptr<SplitPost>> slow;
    for (qint16 index = 1; index <= 4; ++index) {
        slow.push_back(std::make_unique<SplitPost>(port, 1000, 's'));
        ASSERT_TRUE(waitUntilBuffered(index, slow.back()->sendFirst(1)));
    }
    SplitPost other(port, 100, 'o');
    ASSERT_TRUE(waitUntilBuffered(5, other.sendFirst(50)));
    other.sendRest();
    EXPECT_EQ(other.client.receiveReply(), EchoListener::echoOf(other.request, 5));
}

TEST_F(ListenerTest, AFailingRequestIsAnswered500AndTheConnectionServesOn)
{
    ASSERT_TRUE(start());
    RawClient client(port);
    client.send("GET /throw HTTP/1.1\r\n\r\n");
    EXPECT_EQ(client.receiveReply(), Reply500);
    const QByteArray request = "GET /after HTTP/1.1\r\n\r\n";
    client.send(request);
    EXPECT_EQ(client.receiveReply(), EchoListener::echoOf(request, 1));
    // A reply that failed half-way ends its connection after the replies before it.
    client.send(request + "GET /throw-late HTTP/1.1\r\n\r\n");
    EXPECT_EQ(client.receiveReply(), EchoListener::echoOf(request, 1));
    EXPECT_TRUE(client.waitForClose());
}

TEST_F(ListenerTest, ClosedElementsAreReusedLowestFirst)
{
    ASSERT_TRUE(start());
    const QByteArray request = "GET / HTTP/1.1\r\n\r\n";
    auto first = std::make_unique<RawClient>(port);
    auto second = std::make_unique<RawClient>(port);
    auto third = std::make_unique<RawClient>(port);
    first->send(request);
    EXPECT_EQ(first->receiveReply(), EchoListener::echoOf(request, 1));
    second->send(request);
    EXPECT_EQ(second->receiveReply(), EchoListener::echoOf(request, 2));
    third->send(request);
    EXPECT_EQ(third->receiveReply(), EchoListener::echoOf(request, 3));
    third.reset();
    second->abort();  // a reset ends its element as surely as a close
    ASSERT_TRUE(waitUntilClosed(2));
    ASSERT_TRUE(waitUntilClosed(3));
    RawClient fourth(port);
    fourth.send(request);
    EXPECT_EQ(fourth.receiveReply(), EchoListener::echoOf(request, 2));
    RawClient fifth(port);
    fifth.send(request);
    EXPECT_EQ(fifth.receiveReply(), EchoListener::echoOf(request, 3));
}

TEST_F(ListenerTest, FailedSendClosesTheConnectionAndServingGoesOn)
{
    ASSERT_TRUE(start());
    {
        RawClient client(port);
        client.send("GET /big HTTP/1.1\r\n\r\n");
        EXPECT_FALSE(client.receive(100).isEmpty());
        client.abort();
    }
    EXPECT_TRUE(waitUntilClosed(1));
    const QByteArray request = "GET / HTTP/1.1\r\n\r\n";
    RawClient client(port);
    client.send(request);
    EXPECT_EQ(client.receiveReply(), EchoListener::echoOf(request, 1));
}

TEST_F(ListenerTest, SendingOnAClosedSocketRaises)
{
    ASSERT_TRUE(start());
    const int number = thread.invoke([this] {
        try {
            listener->PutErr(1, QStringLiteral("error"), 500);
        } catch (const rt::RuntimeError& error) {
            return error.number();
        }
        return 0;
    });
    EXPECT_EQ(number, 40006);
}

TEST_F(ListenerTest, ListeningOnATakenPortFailsAndLeavesElementZeroClosed)
{
    // Another program holds a port that a 16-bit signed port number can name.
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(holder, 0);
    qint16 taken = 0;
    for (qint16 candidate = 20000; candidate < 20200 && taken == 0; ++candidate) {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(candidate));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(holder, 1) == 0)
            taken = candidate;
    }
    ASSERT_NE(taken, 0);
    web::ListenerSettings settings;
    settings.bindAddress = QHostAddress(QHostAddress::LocalHost);
    const bool listening = thread.invoke([&] {
        listener = std::make_unique<EchoListener>(thread.loop(), settings);
        return listener->init(taken);
    });
    EXPECT_FALSE(listening);
    EXPECT_EQ(stateOf(0), web::Listener::sckClosed);
    EXPECT_EQ(thread.invoke([this] { return listener->localPort(); }), 0);
    ::close(holder);
}

TEST_F(ListenerTest, NegativePortRaises380)
{
    thread.invoke([this] { listener = std::make_unique<EchoListener>(thread.loop()); });
    try {
        thread.invoke([this] {
            qint16 negative = -5;
            return listener->init(negative);
        });
        FAIL() << "no error";
    } catch (const rt::RuntimeError& error) {
        EXPECT_EQ(error.number(), 380);
    }
}

TEST_F(ListenerTest, StopClosesEveryConnection)
{
    ASSERT_TRUE(start());
    RawClient client(port);
    const QByteArray request = "GET / HTTP/1.1\r\n\r\n";
    client.send(request);
    EXPECT_EQ(client.receiveReply(), EchoListener::echoOf(request, 1));
    thread.invoke([this] { listener->closeAllSockets(); });
    EXPECT_TRUE(client.waitForClose());
    EXPECT_EQ(stateOf(0), web::Listener::sckClosed);
    RawClient refused(port);
    EXPECT_FALSE(refused.isConnected());
}

TEST_F(ListenerTest, StopFromWithinARequestEndsEverythingCleanly)
{
    ASSERT_TRUE(start());
    RawClient other(port);
    RawClient client(port);
    client.send("GET /stop HTTP/1.1\r\n\r\nGET /after HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(client.waitForClose());
    EXPECT_TRUE(other.waitForClose());
    EXPECT_EQ(client.receive(1, 0ms), QByteArray());
    EXPECT_EQ(stateOf(0), web::Listener::sckClosed);
    EXPECT_EQ(thread.invoke([this] { return listener->processed; }), 1);
}

TEST_F(ListenerTest, RunningOutOfDescriptorsWaitsWithoutSpinning)
{
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers test whether memory can be read by writing it to a pipe; with no descriptor
    // left in the process that fails, and a sound object is reported as a broken one.
    GTEST_SKIP() << "the sanitizer run-time needs free descriptors";
#endif
    ASSERT_TRUE(start());
    constexpr int Clients = 6;
    std::vector<std::unique_ptr<RawClient>> clients;
    // Done on the server's thread, so that nothing is accepted until every client has connected:
    // room above the highest descriptor in use for the clients and two accepted connections, and
    // the numbers left free below it taken meanwhile.
    std::optional<testing_support::ResourceLimit> tight;
    std::vector<web::OwnedFd> holes;
    thread.invoke([&] {
        int highest = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            highest = std::max(highest, std::stoi(entry.path().filename().string()));
        tight.emplace(RLIMIT_NOFILE, rlim_t(highest + 1 + Clients + 2));
        for (int i = 0; i <= highest; ++i) {
            web::OwnedFd filler(::open("/dev/null", O_RDONLY | O_CLOEXEC));
            if (filler.get() > highest)
                break;
            holes.push_back(std::move(filler));
        }
        for (int i = 0; i < Clients; ++i)
            clients.push_back(std::make_unique<RawClient>(port));
    });
    for (const auto& client : clients)
        ASSERT_TRUE(client->isConnected());
    const QByteArray request = "GET / HTTP/1.1\r\n\r\n";
    clients[0]->send(request);
    EXPECT_EQ(clients[0]->receiveReply(), EchoListener::echoOf(request, 1));

    // A loop that waits turns about once per tick of a timer of its own; one that spins on the
    // waiting connections turns thousands of times between two ticks.
    constexpr int Ticks = 10;
    std::atomic<int> ticks {0};
    std::array<std::uint64_t, Ticks> turnsAtTick {};
    const auto timer = thread.invoke([&] {
        return thread.loop().addTimer(20ms, [&] {
            if (ticks < Ticks)
                turnsAtTick[std::size_t(ticks++)] = thread.loop().turns();
        });
    });
    const auto deadline = std::chrono::steady_clock::now() + web::testing::ServerWaitBound;
    while (ticks < Ticks && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    thread.invoke([&] { thread.loop().removeTimer(timer); });
    ASSERT_EQ(ticks.load(), Ticks);
    EXPECT_EQ(stateOf(3), web::Listener::sckClosed);  // no room was left for a third connection
    EXPECT_LT(turnsAtTick.back() - turnsAtTick.front(), std::uint64_t(4 * Ticks));

    // A connection that ends makes room for a waiting one.
    clients[0].reset();
    clients[1].reset();
    for (int i = 2; i < 4; ++i) {
        clients[i]->send(request);
        const QByteArray reply = clients[i]->receiveReply();
        EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK\r\n")) << i;
        EXPECT_TRUE(reply.endsWith(request)) << i;
    }
}

}  // namespace
