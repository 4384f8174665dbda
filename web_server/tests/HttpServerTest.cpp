// Server control and the page bridge in one process: starts, stops and restarts, two servers
// side by side, InitializeDU, the page processor's creation, log-out and release (also when the
// log-out fails), the bridge's replies and the request log, with a page processor of the test's
// own registered under the client code "Test".

#include "web_server/ProcessSetup.h"
#include "web_server/Request.h"
#include "web_server/Response.h"
#include "web_server/httpServer.h"
#include "web_server/tests/RawClient.h"
#include "web_server/tests/Replies.h"

#include "platform/com/Com.h"
#include "platform/fs/Drives.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <mutex>

using testing_support::TestEnvironment;
using web::httpServer;
using web::testing::AspError;
using web::testing::NotFound;
using web::testing::pageReply;
using web::testing::RawClient;

namespace {

// What the test's page processor saw, shared with the server threads.
struct ProcessorRecord {
    // The one mutex guards every field: the processor's methods run on server threads while the
    // test reads from its own thread.
    std::mutex mutex;
    int created = 0;
    int destroyed = 0;
    QStringList calls;  // "page url" per Process, "InitializeDU" per InitializeDU
    // The text of the server variables seen by the last LogOut call.
    QString logOutVariables;
    // When set, LogOut throws after recording what it saw.
    bool failLogOut = false;
};

ProcessorRecord& record()
{
    // A function-local static, so it is shared by every processor and every test for the whole
    // run; SetUp resets it before each test.
    static ProcessorRecord instance;
    return instance;
}

}  // namespace

// Registered as "TestMarvik.Server", so a server started with the client code "Test" creates this
// class. Each page name picks one shape of reply that the bridge must handle.
class TestProcessor : public QObject {
    Q_OBJECT

public:
    // Counting creations lets tests check that the processor is made lazily and at most once per
    // start.
    TestProcessor()
    {
        const std::lock_guard lock(record().mutex);
        ++record().created;
    }
    ~TestProcessor() override
    {
        const std::lock_guard lock(record().mutex);
        ++record().destroyed;
    }

    // Prefixes the message it was given and returns 7, so a test can tell the processor's answer
    // from the server's own 1.
    Q_INVOKABLE qint32 InitializeDU(QString& sErrorMessage)
    {
        const std::lock_guard lock(record().mutex);
        record().calls.append(QStringLiteral("InitializeDU"));
        sErrorMessage = QStringLiteral("seen: ") + sErrorMessage;
        return 7;
    }

    // All four parameters are references, like the four values the bridge passes; the bridge reads
    // the request and response back from the last two after the call.
    Q_INVOKABLE void Process(QString& pageName, QVariant& request, QVariant& response, QString& url)
    {
        auto* req = qobject_cast<web::Request*>(request.value<com::Object>().get());
        auto* resp = qobject_cast<web::Response*>(response.value<com::Object>().get());
        {
            const std::lock_guard lock(record().mutex);
            record().calls.append(pageName + u' ' + url);
            if (pageName == u"LogOut") {
                // The server variables' whole text; the stop test expects SERVER_PORT and
                // SERVER_ROOT joined with &.
                const com::Object pairs = req->serverVariables().Item().value<com::Object>();
                record().logOutVariables = qobject_cast<web::CStringList*>(pairs.get())->Item().toString();
                // The throw leaves through the lock_guard, which releases the mutex as the stack
                // unwinds.
                if (record().failLogOut)
                    throw rt::RuntimeError(1000, QStringLiteral("log-out refused"));
                return;
            }
        }
        // A name matched by none of the branches below, such as "Nothing", writes nothing, and the
        // bridge then answers with Empty.txt.
        QString text = QStringLiteral("page ") + pageName;
        if (pageName == u"Text") {
            resp->Response_Write(text);
        } else if (pageName == u"Binary") {
            // The length is given explicitly, so the leading zero byte does not cut the array
            // short.
            QVariant bytes = QByteArray("\x00\x01\x02\x03\x04\x05\x06\x07\x08\xff", 10);
            resp->BinaryWrite(bytes);
        } else if (pageName == u"Redirect") {
            resp->Response_Write(text);
            QString target = QStringLiteral("/elsewhere.htm");
            // Redirect follows a Write, and the bridge answers with the 302 alone, without the
            // written text.
            resp->Redirect(target);
        } else if (pageName == u"RedirectToInput") {
            // The target comes from the client's query, so tests can put encoded line breaks into
            // it.
            QString target = req->queryString().text(QStringLiteral("to"));
            resp->Redirect(target);
        } else if (pageName == u"NewRequest") {
            // A fresh Request put back in the argument is accepted, and the page's text is still
            // sent.
            auto replacement = std::make_shared<web::Request>();
            request = QVariant::fromValue(com::Object(replacement));
            resp->Response_Write(text);
        } else if (pageName == u"WrongRequest") {
            // A QObject that is not a Request put back here makes the bridge answer with its 500
            // error.
            request = QVariant::fromValue(com::Object(std::make_shared<QObject>()));
            resp->Response_Write(text);
        } else if (pageName == u"Error") {
            throw rt::RuntimeError(5, QStringLiteral("Invalid procedure call or argument"));
        }
    }
};

namespace {

class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // As the program does: large files leave through sendfile, and a client that leaves
        // early (a failing test's) must end its connection only.
        web::ignoreBrokenPipes();
        {
            // Reset under the lock, since a processor from a previous test may still be released
            // on its server thread.
            const std::lock_guard lock(record().mutex);
            record().created = 0;
            record().destroyed = 0;
            record().calls.clear();
            record().logOutVariables.clear();
            record().failLogOut = false;
        }
        // The name is the client code "Test" followed by "Marvik.Server", the same way pageServer
        // builds it.
        com::registerBuiltinClass({QStringLiteral("TestMarvik.Server"),
            QStringLiteral("{6B1C3D2E-0000-4000-8000-0000000000AA}"), [] { return new TestProcessor; }});
        // The site root has one file, index.htm, whose body "index" is what serves() checks for.
        root = env.drive('C') + QStringLiteral("/Site");
        env.writeFile(root + QStringLiteral("/index.htm"), "index");
    }

    std::unique_ptr<httpServer> newServer()
    {
        auto server = std::make_unique<httpServer>();
        web::ListenerSettings settings;
        // Each test server listens on the loopback address only.
        settings.bindAddress = QHostAddress(QHostAddress::LocalHost);
        server->setListenerSettings(settings);
        return server;
    }

    // A port below 32768 (the server's ports are 16-bit signed) on which `starts` succeeds.
    static qint16 onFreePort(const std::function<bool(qint16)>& starts)
    {
        // Up to 50 random ports from 20000 to 31999; each attempt is a real start, so a taken port
        // just leads to another try. After 50 failures the test fails and 0 is returned.
        for (int attempt = 0; attempt < 50; ++attempt) {
            const auto port = qint16(QRandomGenerator::global()->bounded(20000, 32000));
            if (starts(port))
                return port;
        }
        ADD_FAILURE() << "no free port";
        return 0;
    }

    qint16 start(httpServer& server, const QString& client = QStringLiteral("Test"), const QString& logPath = {},
        bool log = false)
    {
        return onFreePort([&](qint16 port) { return server.StartServer(port, root, client, logPath, log); });
    }

    static QByteArray ask(quint16 port, const QByteArray& request)
    {
        // A new connection for each request, which ends when the client goes out of scope.
        RawClient client(port);
        client.send(request);
        return client.receiveReply();
    }

    static QByteArray get(quint16 port, const QByteArray& target)
    {
        return ask(port, "GET " + target + " HTTP/1.1\r\nHost: test\r\n\r\n");
    }

    static QByteArray post(quint16 port, const QByteArray& target, const QByteArray& body)
    {
        // Content-Length is computed from the body, so the server waits for exactly those bytes.
        return ask(port, "POST " + target + " HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size())
                + "\r\n\r\n" + body);
    }

    // True only when the reply's body after the blank line is exactly "index".
    static bool serves(quint16 port) { return get(port, "/index.htm").endsWith("\r\n\r\nindex"); }

    static QStringList calls()
    {
        // Copied under the lock, so the caller compares a snapshot rather than a list a server
        // thread may still be changing.
        const std::lock_guard lock(record().mutex);
        return record().calls;
    }

    static int created()
    {
        const std::lock_guard lock(record().mutex);
        return record().created;
    }

    static int destroyed()
    {
        const std::lock_guard lock(record().mutex);
        return record().destroyed;
    }

    TestEnvironment env;
    QString root;
};

TEST_F(HttpServerTest, StartWithoutRootFailsAndCreatesNothing)
{
    auto server = newServer();
    // With no arguments the root is empty, so the start fails and nothing is created.
    EXPECT_FALSE(server->StartServer());
    EXPECT_EQ(server->listeningPort(), 0);
    EXPECT_TRUE(server->Root().isEmpty());
    QString message = QStringLiteral("x");
    EXPECT_EQ(server->InitializeDU(message), 1);
    EXPECT_EQ(message, QStringLiteral("Server not ready"));
}

TEST_F(HttpServerTest, RunningServerKeepsItsRootAndRefusesASecondStart)
{
    auto server = newServer();
    // A Windows-style root reaches the same folder through the test's drive C, and Root gives it
    // back as written.
    const QString windowsRoot = QStringLiteral("C:\\Site\\");
    const qint16 port = onFreePort([&](qint16 candidate) { return server->StartServer(candidate, windowsRoot); });
    ASSERT_NE(port, 0);

    EXPECT_EQ(server->Root(), windowsRoot);
    // Neither the same port nor another one starts a second time; the first server keeps running
    // unchanged.
    EXPECT_FALSE(server->StartServer(port, root));
    EXPECT_FALSE(server->StartServer(qint16(port + 1), root));
    EXPECT_EQ(server->Root(), windowsRoot);
    EXPECT_TRUE(serves(quint16(port)));
}

TEST_F(HttpServerTest, StopOfAnObjectNeverStartedDoesNothing)
{
    auto server = newServer();
    // A stop of a never-started object returns an empty QVariant whether or not log-out is asked
    // for.
    EXPECT_FALSE(server->Stopserver().isValid());
    EXPECT_FALSE(server->Stopserver(false).isValid());
}

TEST_F(HttpServerTest, StopThenStartAgainOnTheSamePort)
{
    auto server = newServer();
    const qint16 port = start(*server);
    ASSERT_TRUE(serves(quint16(port)));

    server->Stopserver();
    // After the stop the port refuses connections, and Root is empty because the form is gone.
    EXPECT_FALSE(RawClient(quint16(port)).isConnected());
    EXPECT_TRUE(server->Root().isEmpty());

    // The same port is free again straight after the stop.
    ASSERT_TRUE(server->StartServer(port, root));
    EXPECT_TRUE(serves(quint16(port)));
}

TEST_F(HttpServerTest, TwoObjectsServeTwoPortsAndCannotShareOne)
{
    auto first = newServer();
    auto second = newServer();
    auto third = newServer();
    const qint16 firstPort = start(*first);
    const qint16 secondPort = start(*second);

    EXPECT_NE(firstPort, secondPort);
    EXPECT_TRUE(serves(quint16(firstPort)));
    EXPECT_TRUE(serves(quint16(secondPort)));
    // A third object cannot listen on a port another object already holds, and the first keeps
    // serving.
    EXPECT_FALSE(third->StartServer(firstPort, root));
    EXPECT_TRUE(serves(quint16(firstPort)));
}

TEST_F(HttpServerTest, LateBoundMembers)
{
    // Late binding: the class is created by its name, and its properties and methods are reached
    // through the com layer.
    com::registerBuiltinClass(httpServer::classInfo());
    const com::Object server = com::createObject(QStringLiteral("QuorWebServer.httpServer"));

    com::setProperty(server.get(), QStringLiteral("Name"), QStringLiteral("front"));
    EXPECT_EQ(com::getProperty(server.get(), QStringLiteral("Name")).toString(), QStringLiteral("front"));
    EXPECT_EQ(com::getProperty(server.get(), QStringLiteral("DebugID")).toInt(), 0);
    com::call(server.get(), QStringLiteral("ReverseName"));
    QVariantList debug {true};
    com::call(server.get(), QStringLiteral("SetDebugMode"), debug);
    EXPECT_FALSE(httpServer::debugMode());  // the flag belongs to the server's thread
    // StartServer with every argument defaulted fails for the empty root.
    EXPECT_FALSE(com::call(server.get(), QStringLiteral("StartServer")).toBool());
    EXPECT_TRUE(com::getProperty(server.get(), QStringLiteral("Root")).toString().isEmpty());
    EXPECT_FALSE(com::call(server.get(), QStringLiteral("Stopserver")).isValid());
}

TEST_F(HttpServerTest, InitializeDUGoesToTheProcessorOfTheClient)
{
    auto plain = newServer();
    // An empty client code: InitializeDU answers 1 itself and no processor is created.
    start(*plain, QString());
    QString message;
    EXPECT_EQ(plain->InitializeDU(message), 1);
    EXPECT_EQ(message, QStringLiteral("Server not ready"));
    EXPECT_EQ(created(), 0);

    auto server = newServer();
    start(*server);
    message = QStringLiteral("hello");
    EXPECT_EQ(server->InitializeDU(message), 7);
    EXPECT_EQ(message, QStringLiteral("seen: hello"));
    // A second call reuses the processor, so only one is ever created.
    EXPECT_EQ(server->InitializeDU(message), 7);
    EXPECT_EQ(created(), 1);

    auto unknown = newServer();
    // "NobodyMarvik.Server" is not registered, so creating the processor fails and the error
    // reaches the caller.
    start(*unknown, QStringLiteral("Nobody"));
    EXPECT_THROW(unknown->InitializeDU(message), rt::RuntimeError);
}

TEST_F(HttpServerTest, DefaultClientUsesThePageProcessorStandIn)
{
    // Registers the page-processor library built with the program, which the default client code
    // "Quor" reaches.
    com::registerLibrary(TestEnvironment::builtProgram(QStringLiteral("libquor_page_processor.so")), false);
    auto server = newServer();
    // The client code is "Quor" by default.
    const qint16 port = onFreePort([&](qint16 candidate) { return server->StartServer(candidate, root); });
    ASSERT_NE(port, 0);

    QString message;
    EXPECT_EQ(server->InitializeDU(message), 0);
    EXPECT_EQ(message, QStringLiteral("Ready"));
    // That library answers PageName=Replace with the body "replaced".
    EXPECT_EQ(get(quint16(port), "/x.asp?PageName=Replace"), pageReply("replaced"));
    server->Stopserver();
    EXPECT_EQ(created(), 0);  // not the test's own processor
}

TEST_F(HttpServerTest, StopSendsLogOutAndReleasesTheProcessor)
{
    auto server = newServer();
    const qint16 port = start(*server);
    ASSERT_EQ(get(quint16(port), "/a.asp?PageName=Text"), pageReply("page Text"));
    ASSERT_EQ(get(quint16(port), "/b.asp?PageName=Text"), pageReply("page Text"));
    EXPECT_EQ(created(), 1);

    server->Stopserver();

    // The pages come first, in order, then LogOut with its fixed URL "tandrel.asp".
    EXPECT_EQ(calls(), QStringList({QStringLiteral("Text /a.asp"), QStringLiteral("Text /b.asp"),
                           QStringLiteral("LogOut tandrel.asp")}));
    // The log-out request was made before the sockets closed, so it still carries the listening
    // port and the root.
    EXPECT_EQ(record().logOutVariables, QStringLiteral("SERVER_PORT=%1&SERVER_ROOT=%2").arg(port).arg(root));
    EXPECT_EQ(destroyed(), 1);
}

TEST_F(HttpServerTest, StopWithoutLogOutStillReleasesTheProcessor)
{
    auto server = newServer();
    const qint16 port = start(*server);
    ASSERT_EQ(get(quint16(port), "/a.asp?PageName=Text"), pageReply("page Text"));

    server->Stopserver(false);

    EXPECT_EQ(calls(), QStringList({QStringLiteral("Text /a.asp")}));
    EXPECT_EQ(destroyed(), 1);
}

TEST_F(HttpServerTest, ReleasingARunningObjectStopsItWithLogOut)
{
    auto server = newServer();
    const qint16 port = start(*server);
    ASSERT_EQ(get(quint16(port), "/a.asp?PageName=Text"), pageReply("page Text"));

    // Destroying a running object stops it with log-out and releases the processor.
    server.reset();

    EXPECT_EQ(calls().last(), QStringLiteral("LogOut tandrel.asp"));
    EXPECT_EQ(destroyed(), 1);
    EXPECT_FALSE(RawClient(quint16(port)).isConnected());
}

TEST_F(HttpServerTest, NoProcessorMeansNoLogOut)
{
    auto server = newServer();
    const qint16 port = start(*server);
    ASSERT_TRUE(serves(quint16(port)));
    // QuorWebServerIgnore=1 answers a single space without creating the processor, so the stop has
    // nothing to log out or release.
    ASSERT_EQ(get(quint16(port), "/skip.asp?QuorWebServerIgnore=1"), pageReply(" "));

    server->Stopserver();

    EXPECT_EQ(created(), 0);
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(HttpServerTest, FailedLogOutStillStopsAndTheServerCanStartAgain)
{
    auto server = newServer();
    const qint16 port = start(*server);
    ASSERT_EQ(get(quint16(port), "/a.asp?PageName=Text"), pageReply("page Text"));
    // From here on the processor's LogOut throws error 1000.
    record().failLogOut = true;

    try {
        server->Stopserver();
        ADD_FAILURE() << "the failed log-out was not reported";
    } catch (const rt::RuntimeError& failure) {
        // The error reaches the caller with its number and text intact after the processor has
        // been released.
        EXPECT_EQ(failure.number(), 1000);
        EXPECT_EQ(failure.description(), QStringLiteral("log-out refused"));
    }

    EXPECT_EQ(destroyed(), 1);
    EXPECT_FALSE(RawClient(quint16(port)).isConnected());
    EXPECT_TRUE(server->Root().isEmpty());
    // The restart creates a fresh processor, which is why two have been created in all.
    ASSERT_TRUE(server->StartServer(port, root, QStringLiteral("Test")));
    EXPECT_EQ(get(quint16(port), "/a.asp?PageName=Text"), pageReply("page Text"));
    EXPECT_EQ(created(), 2);
}

TEST_F(HttpServerTest, PageBridgeReplies)
{
    // The fallback file for a page that writes nothing.
    env.writeFile(root + QStringLiteral("/Empty.txt"), "empty file");
    auto server = newServer();
    const auto port = quint16(start(*server));

    EXPECT_EQ(get(port, "/a.asp?PageName=Binary"), pageReply(QByteArray("\x00\x01\x02\x03\x04\x05\x06\x07\x08\xff", 10)));
    EXPECT_EQ(get(port, "/a.asp?PageName=Redirect"),
        QByteArray("HTTP/1.1 302 Object Moved\r\nLocation: /elsewhere.htm\r\nContent-Length: 0\r\n\r\n"));
    EXPECT_EQ(get(port, "/a.asp?PageName=RedirectToInput&to=/b.htm"),
        QByteArray("HTTP/1.1 302 Object Moved\r\nLocation: /b.htm\r\nContent-Length: 0\r\n\r\n"));
    // Encoded CR LF, LF alone or CR alone in the target all end in the 500 reply instead of a 302.
    for (const char* target : {"/b.htm%0D%0ASet-Cookie:%20x=1", "/b.htm%0ASet-Cookie:%20x=1", "/b.htm%0D"})
        EXPECT_EQ(get(port, QByteArray("/a.asp?PageName=RedirectToInput&to=") + target), AspError) << target;
    EXPECT_TRUE(get(port, "/a.asp?PageName=Nothing").endsWith("\r\n\r\nempty file"));
    EXPECT_EQ(get(port, "/a.asp?PageName=NewRequest"), pageReply("page NewRequest"));
    EXPECT_EQ(get(port, "/a.asp?PageName=WrongRequest"), AspError);
    EXPECT_EQ(get(port, "/a.asp?PageName=Error"), AspError);
    // The processor stays after a failure.
    EXPECT_EQ(get(port, "/a.asp?PageName=Text"), pageReply("page Text"));
    // Every failure above kept the same processor, so only one was created.
    EXPECT_EQ(created(), 1);
}

TEST_F(HttpServerTest, WhatGoesToTheBridge)
{
    auto server = newServer();
    const auto port = quint16(start(*server));

    // "/grasp" counts as a page because only its last three characters are checked; the check
    // ignores case and runs on the decoded URL, so "%2e" counts as a dot.
    EXPECT_EQ(get(port, "/grasp?PageName=Text"), pageReply("page Text"));
    EXPECT_EQ(get(port, "/UPPER.ASP?PageName=Text"), pageReply("page Text"));
    EXPECT_EQ(get(port, "/Mixed%2eAsp?PageName=Text"), pageReply("page Text"));
    // The page name of the query string wins over the form's.
    EXPECT_EQ(post(port, "/p.asp?PageName=Text", "PageName=Error"), pageReply("page Text"));
    // With no PageName in the query, it is read from the posted form as the body arrives; the
    // trailing CR LF does not stick to the value.
    EXPECT_EQ(post(port, "/p.asp", "a=1&PageName=Text\r\n"), pageReply("page Text"));
    // Nothing written, no Empty.txt in the root.
    EXPECT_EQ(get(port, "/p.asp?PageName=Nothing"), NotFound);
    // The URL passed to the processor is the decoded one: "/Mixed.Asp".
    EXPECT_EQ(calls(), QStringList({QStringLiteral("Text /grasp"), QStringLiteral("Text /UPPER.ASP"),
                           QStringLiteral("Text /Mixed.Asp"), QStringLiteral("Text /p.asp"),
                           QStringLiteral("Text /p.asp"), QStringLiteral("Nothing /p.asp")}));
}

TEST_F(HttpServerTest, QuorWebServerIgnoreSkipsTheProcessor)
{
    auto server = newServer();
    const auto port = quint16(start(*server));

    // A value of 1 skips the processor even when a PageName is given.
    EXPECT_EQ(get(port, "/a.asp?QuorWebServerIgnore=1&PageName=Text"), pageReply(" "));
    // "01" skips too, because the value is compared as a number.
    EXPECT_EQ(get(port, "/a.asp?QuorWebServerIgnore=01"), pageReply(" "));
    EXPECT_EQ(created(), 0);
    // A value that is not a number ends in the 500 error reply.
    EXPECT_EQ(get(port, "/a.asp?QuorWebServerIgnore=abc"), AspError);
    EXPECT_EQ(get(port, "/a.asp?QuorWebServerIgnore=2&PageName=Text"), pageReply("page Text"));
    // Any other value, or an empty one, goes to the processor as usual.
    EXPECT_EQ(get(port, "/a.asp?QuorWebServerIgnore=&PageName=Text"), pageReply("page Text"));
}

TEST_F(HttpServerTest, OtherMethodsGet405)
{
    auto server = newServer();
    const auto port = quint16(start(*server));

    // PUT gets 405 with the Allow header, and the server goes on serving.
    EXPECT_EQ(ask(port, "PUT /index.htm HTTP/1.1\r\nContent-Length: 2\r\n\r\nab"),
        QByteArray("HTTP/1.1 405 Method Not Allowed\r\nAllow: GET, POST\r\nContent-Length: 0\r\n\r\n"));
    EXPECT_TRUE(serves(port));
}

TEST_F(HttpServerTest, RequestLogIsNumberedFromOneAtEveryStart)
{
    // Logs go to logPath/log/in_log_N.log. N counts from 1 for each form, so a restart overwrites
    // in_log_1 and leaves the older in_log_2 in place.
    const QString logPath = env.root() + QStringLiteral("/logs");
    auto server = newServer();
    const qint16 port = start(*server, QStringLiteral("Test"), logPath, true);
    const QByteArray first = "GET /index.htm HTTP/1.1\r\nHost: test\r\n\r\n";
    // The posted body is logged with the head; a POST to a file that is not a page gets 404.
    const QByteArray second = "POST /missing.htm HTTP/1.1\r\nContent-Length: 8\r\n\r\npw=s3cr3";
    ASSERT_TRUE(ask(quint16(port), first).endsWith("index"));
    ASSERT_EQ(ask(quint16(port), second), NotFound);
    server->Stopserver();
    const QString folder = logPath + QStringLiteral("/log/");
    EXPECT_TRUE(TestEnvironment::readFile(folder + QStringLiteral("in_log_1.log")).endsWith("\r\n\"" + first + "\"\r\n"));
    EXPECT_TRUE(TestEnvironment::readFile(folder + QStringLiteral("in_log_2.log")).endsWith("\r\n\"" + second + "\"\r\n"));

    ASSERT_TRUE(server->StartServer(port, root, QStringLiteral("Test"), logPath, true));
    ASSERT_TRUE(ask(quint16(port), second).startsWith("HTTP/1.1 404"));
    EXPECT_TRUE(TestEnvironment::readFile(folder + QStringLiteral("in_log_1.log")).endsWith("\r\n\"" + second + "\"\r\n"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("in_log_2.log")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("in_log_3.log")));
}

TEST_F(HttpServerTest, LogsGoToTheCurrentFolderWhenNoLogPathIsGiven)
{
    const QString current = env.root() + QStringLiteral("/work");
    ASSERT_TRUE(QDir().mkpath(current));
    // The current folder at start time decides where logs go.
    ASSERT_TRUE(QDir::setCurrent(current));
    auto server = newServer();
    const auto port = quint16(start(*server, QStringLiteral("Test"), QString(), true));
    ASSERT_TRUE(serves(port));
    // Changing the current folder after the start does not move where the second log is written.
    ASSERT_TRUE(QDir::setCurrent(env.root()));

    ASSERT_TRUE(serves(port));

    EXPECT_TRUE(QFile::exists(current + QStringLiteral("/log/in_log_1.log")));
    EXPECT_TRUE(QFile::exists(current + QStringLiteral("/log/in_log_2.log")));
}

}  // namespace

#include "HttpServerTest.moc"

TEST_F(HttpServerTest, LargeFileGoesToASlowReaderWhileOthersAreAnswered)
{
    // 64 MiB of zeros with a marker every 4093 bytes, each marker the block number cut to a char,
    // so a misplaced slice shows up in the comparison.
    QByteArray large(64 << 20, '\0');
    for (qsizetype i = 0; i < large.size(); i += 4093)
        large[i] = char(i / 4093);
    env.writeFile(root + QStringLiteral("/large.bin"), large);
    auto server = newServer();
    const auto port = quint16(start(*server));

    RawClient slow(port);
    slow.send("GET /large.bin HTTP/1.1\r\n\r\n");
    // Only the first MiB is read; the rest stays unread while other clients are checked.
    QByteArray received = slow.receive(1 << 20);
    // The head ends at the first blank line, 4 bytes after the found CR LF CR LF.
    const qsizetype headBytes = received.indexOf("\r\n\r\n") + 4;
    ASSERT_GT(headBytes, 4);
    // 67108864 is 64 << 20, the whole file.
    EXPECT_TRUE(received.first(headBytes).contains("\r\nContent-Length: 67108864\r\n"));
    // While the slow client holds most of the file unread, another is answered.
    EXPECT_TRUE(serves(port));
    // Four more 1 MiB pieces, with another client answered after each one.
    for (int piece = 0; piece < 4; ++piece) {
        received += slow.receive(1 << 20);
        EXPECT_TRUE(serves(port));
    }
    // Reads exactly what is left of head plus file, then compares the body byte for byte.
    received += slow.receive(headBytes + large.size() - received.size());
    EXPECT_TRUE(received.sliced(headBytes) == large);
}

TEST_F(HttpServerTest, FileThatShrinksDuringItsReplyEndsTheConnection)
{
    const QString path = env.writeFile(root + QStringLiteral("/large.bin"), QByteArray(64 << 20, 'l'));
    auto server = newServer();
    const auto port = quint16(start(*server));

    RawClient client(port);
    client.send("GET /large.bin HTTP/1.1\r\n\r\n");
    const QByteArray first = client.receive(1 << 20);
    ASSERT_TRUE(first.contains("\r\nContent-Length: 67108864\r\n"));
    // Shrunk to 2 MiB after the first MiB arrived: the server can no longer send the promised
    // length, so it closes this connection and goes on serving others.
    ASSERT_TRUE(QFile::resize(path, 2 << 20));
    EXPECT_TRUE(client.waitForClose());
    EXPECT_TRUE(serves(port));
}
