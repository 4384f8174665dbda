// The program QuorWebServer end to end, on 127.0.0.1, through a raw socket client and curl:
// static files byte for byte, 304, traversal attempts, every page of the page-processor
// stand-in, the request log, stop and restart on a port, a port in use, the registration
// switches and bad command lines.

#include "web_server/tests/RawClient.h"
#include "web_server/tests/Replies.h"

#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/testing/RegistryFixture.h"
#include "platform/testing/ResourceLimit.h"
#include "platform/testing/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

using testing_support::TestEnvironment;
using web::testing::AspError;
using web::testing::headerValue;
using web::testing::masked;
using web::testing::maskedFileHead;
using web::testing::maskedNotModifiedHead;
using web::testing::NotFound;
using web::testing::pageReply;
using web::testing::RawClient;

namespace {

// One run of the program; stopped with SIGTERM when the test ends.
class Program {
    // QProcess's waits take milliseconds as an int, so the shared bound is converted once.
    static constexpr int WaitMs = int(std::chrono::milliseconds(web::testing::ServerWaitBound).count());

public:
    // start() does not wait for the program; port() is what waits for it to print its port.
    explicit Program(const QStringList& arguments)
    {
        process_.setProgram(TestEnvironment::builtProgram(QStringLiteral("QuorWebServer")));
        process_.setArguments(arguments);
        process_.start();
    }
    // SIGTERM first so the program can shut down on its own; SIGKILL only if it overruns WaitMs,
    // then one more bounded wait. Nothing is done when a test already stopped it.
    ~Program()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(WaitMs))
                process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // The port it prints once it listens; 0 when it ended first.
    quint16 port()
    {
        // Waits until a whole line is buffered, or until a wait fails because the program ended or
        // WaitMs passed. readLine then gives an empty or partial line, and toUInt of anything that
        // is not a number is 0.
        while (!process_.canReadLine() && process_.waitForReadyRead(WaitMs)) {
        }
        return quint16(process_.readLine().trimmed().toUInt());
    }

    // Sends SIGTERM; the exit status, or -1 when it did not end in time.
    int stop()
    {
        process_.terminate();
        return finish();
    }

    // Waits without sending a signal, for runs that end by themselves. A timeout or a run ended by
    // a signal (not NormalExit) gives -1, so exit codes 0, 1 and 2 stay apart from a crash.
    int finish()
    {
        if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(WaitMs))
            return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    // Each call takes what is buffered so far; a second call gets only what came after the first.
    QByteArray errors() { return process_.readAllStandardError(); }
    QByteArray output() { return process_.readAllStandardOutput(); }

    // Its resident memory in KiB.
    qint64 residentKiB() const
    {
        // The status file has a line such as "VmRSS:   5120 kB": mid(6) drops the label, trimmed
        // drops the spaces or tab, and the first word, 5120, is returned. It gives -1 when the
        // file cannot be read, for example once the process is gone.
        QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
        return -1;
    }

private:
    QProcess process_;
};

// Each test gets a fresh environment: a www root with two pages in two folders, a 2500-byte binary
// file, and outside.txt one level above the root as the target of traversal attempts.
class QuorWebServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = env.root() + QStringLiteral("/www");
        env.writeFile(root + QStringLiteral("/index.htm"), "<html>index</html>");
        env.writeFile(root + QStringLiteral("/sub/page.htm"), "sub page");
        // Since 37 is odd, (i * 37 + 11) % 256 meets each of the 256 byte values once in every 256
        // steps (i = 0 gives 11, i = 1 gives 48). So NUL, CR and LF all appear, and a
        // byte-for-byte comparison catches any text handling.
        for (int i = 0; i < 2500; ++i)
            image.append(char((i * 37 + 11) % 256));
        env.writeFile(root + QStringLiteral("/image.bin"), image);
        env.writeFile(env.root() + QStringLiteral("/outside.txt"), "outside");
        // Registered before any test starts the program, so the program can reach the page
        // processor in that library for .asp requests.
        com::registerLibrary(TestEnvironment::builtProgram(QStringLiteral("libquor_page_processor.so")), false);
    }

    // With port "0", the port actually used is learned only from the line the program prints.
    QStringList arguments(const QString& port = QStringLiteral("0")) const
    {
        return {QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), port,
            QStringLiteral("--root"), root};
    }

    // Starts the program on a port picked at random from `low` to `high`, trying another while
    // one is taken; sets `port`, which stays 0 when no start succeeded.
    std::unique_ptr<Program> startOnPortBetween(int low, int high)
    {
        // Up to 20 tries. A taken port makes the program exit before it prints, so port() is 0 and
        // the loop tries another random port in the range. When it does start, the printed port
        // must be the one asked for.
        std::unique_ptr<Program> program;
        port = 0;
        for (int attempt = 0; attempt < 20 && !port; ++attempt) {
            const QString fixed = QString::number(QRandomGenerator::global()->bounded(low, high + 1));
            // Replacing the pointer destroys the previous Program, which has already ended on a
            // failed try.
            program = std::make_unique<Program>(arguments(fixed));
            port = program->port();
            if (port) {
                EXPECT_EQ(QString::number(port), fixed);
            }
        }
        return program;
    }

    // Extra switches go after bind, port and root. A program that failed to start leaves port 0,
    // and its stderr is shown in the failure message.
    std::unique_ptr<Program> startProgram(const QStringList& extra = {})
    {
        auto program = std::make_unique<Program>(arguments() + extra);
        port = program->port();
        EXPECT_NE(port, 0) << program->errors().toStdString();
        return program;
    }

    // A new connection for each request, so these replies never share a connection with another
    // request.
    QByteArray ask(const QByteArray& request) const
    {
        RawClient client(port);
        client.send(request);
        return client.receiveReply();
    }

    QByteArray get(const QByteArray& target, const QByteArray& headers = {}) const
    {
        // Each extra header must end with CRLF; the CRLF added here closes the head.
        return ask("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n");
    }

    QByteArray post(const QByteArray& target, const QByteArray& body) const
    {
        // The length counts bytes, so a body holding NUL or other binary bytes is declared whole.
        return ask("POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    TestEnvironment env;
    QString root;
    QByteArray image;
    quint16 port = 0;
};

// The page gets a fixed UTC modification time before the program starts, so its Last-Modified text
// can be compared exactly.
TEST_F(QuorWebServerTest, StaticFilesByteForByteOnOneConnection)
{
    const QDateTime changed(QDate(2021, 3, 28), QTime(1, 30, 0), QTimeZone::utc());
    QFile page(root + QStringLiteral("/sub/page.htm"));
    ASSERT_TRUE(page.open(QIODevice::ReadWrite));
    ASSERT_TRUE(page.setFileTime(changed, QFileDevice::FileModificationTime));
    page.close();
    auto program = startProgram();
    RawClient client(port);

    // Both requests go on one connection, so the first reply must end exactly at its
    // Content-Length of 8 for the second reply to be read from the right byte.
    client.send("GET /sub/page.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(masked(client.receiveReply()), maskedFileHead("Sun, 28 Mar 2021 01:30:00 GMT", 8) + "sub page");
    client.send("GET /image.bin HTTP/1.1\r\n\r\n");
    const QByteArray reply = client.receiveReply();
    EXPECT_EQ(headerValue(reply, "Content-Length"), QByteArray("2500"));
    // The body is everything after the first blank line, and it must equal all 2500 generated
    // bytes.
    EXPECT_EQ(reply.mid(reply.indexOf("\r\n\r\n") + 4), image);
}

TEST_F(QuorWebServerTest, NotModifiedRoundTrip)
{
    auto program = startProgram();
    const QByteArray first = get("/index.htm");
    const QByteArray lastModified = headerValue(first, "Last-Modified");
    ASSERT_FALSE(lastModified.isEmpty());

    // If-Modified-Since carrying the exact Last-Modified text gives 304. The same date in lower
    // case gives the full 200 reply, so the comparison is by exact text.
    EXPECT_EQ(masked(get("/index.htm", "If-Modified-Since: " + lastModified + "\r\n")), maskedNotModifiedHead());
    const QByteArray other = get("/index.htm", "If-Modified-Since: " + lastModified.toLower() + "\r\n");
    EXPECT_TRUE(other.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(other.endsWith("\r\n\r\n<html>index</html>"));
}

// Literal, percent-encoded (both cases), backslash and encoded-backslash climbs, a climb back in
// and out of www, NUL bytes, folders and a missing file must each give exactly the NotFound reply.
TEST_F(QuorWebServerTest, TraversalAndNonFilesAre404)
{
    auto program = startProgram();
    const char* targets[] = {
        "/../outside.txt",
        "/%2e%2e/outside.txt",
        "/%2E%2E%2Foutside.txt",
        "/..\\outside.txt",
        "/..%5coutside.txt",
        "/sub/..%5c..%5coutside.txt",
        "/sub/%2e%2e/%2e%2e/outside.txt",
        "/sub/../../www/../outside.txt",
        "/index.htm%00",
        "/index.htm%00.png",
        "/%00",
        "/",
        "/sub",
        "/sub/",
        "/missing.htm",
    };
    for (const char* target : targets)
        EXPECT_EQ(get(target), NotFound) << target;
    // What stays inside the root is served.
    EXPECT_TRUE(get("/sub/%2e%2e/index.htm").endsWith("<html>index</html>"));
    // The encoded backslash acts as a path separator, so sub\page.htm reaches sub/page.htm.
    EXPECT_TRUE(get("/sub%5cpage.htm").endsWith("sub page"));
}

// Each file holds its own name in UTF-8, so the body shows which file was served. Every name is
// asked for both percent-encoded and as raw UTF-8 bytes. Repeated names only rewrite the same
// file.
TEST_F(QuorWebServerTest, NamesOutsideAsciiAreServedByTheirUtf8Url)
{
    struct Case {
        QString name;
        QByteArray target;
    } cases[] = {
        {QStringLiteral("\u00E9t\u00E9.txt"), "/%C3%A9t%C3%A9.txt"},
        {QStringLiteral("\u00E9t\u00E9.txt"), "/\xC3\xA9t\xC3\xA9.txt"},
        {QStringLiteral("\u00E9t\u00E9.txt"), "/%E9t%E9.txt"},  // the code page's escape, as before
        {QStringLiteral("\u0416\u0430\u0440.txt"), "/%D0%96%D0%B0%D1%80.txt"},
        {QStringLiteral("\u0416\u0430\u0440.txt"), "/\xD0\x96\xD0\xB0\xD1\x80.txt"},
        {QStringLiteral("\u65E5\u672C.txt"), "/%E6%97%A5%E6%9C%AC.txt"},
        {QStringLiteral("\u65E5\u672C.txt"), "/\xE6\x97\xA5\xE6\x9C\xAC.txt"},
    };
    for (const Case& c : cases)
        env.writeFile(root + u'/' + c.name, c.name.toUtf8());
    auto program = startProgram();
    for (const Case& c : cases) {
        const QByteArray reply = get(c.target);
        EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK\r\n")) << c.target.toStdString();
        EXPECT_TRUE(reply.endsWith("\r\n\r\n" + c.name.toUtf8())) << c.target.toStdString();
    }
}

// -s hides curl's progress output and --max-time 10 bounds each call inside the 15-second wait;
// only curl's standard output is returned.
TEST_F(QuorWebServerTest, CurlSeesTheSameServer)
{
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty())
        GTEST_SKIP() << "curl is not installed";
    auto program = startProgram();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const auto run = [&curl](const QStringList& args) {
        QProcess process;
        process.start(curl, QStringList {QStringLiteral("-s"), QStringLiteral("--max-time"), QStringLiteral("10")} + args);
        process.waitForFinished(15000);
        return process.readAllStandardOutput();
    };

    EXPECT_EQ(run({base + QStringLiteral("/image.bin")}), image);
    // -D - writes the response head to standard output, and -o /dev/null drops the body, so only
    // header text comes back.
    const QByteArray head = run({QStringLiteral("-D"), QStringLiteral("-"), QStringLiteral("-o"),
        QStringLiteral("/dev/null"), base + QStringLiteral("/index.htm")});
    const QByteArray lastModified = headerValue(head, "Last-Modified");
    ASSERT_FALSE(lastModified.isEmpty());
    EXPECT_TRUE(run({QStringLiteral("-D"), QStringLiteral("-"), QStringLiteral("-H"),
                    QString::fromLatin1("If-Modified-Since: " + lastModified), base + QStringLiteral("/index.htm")})
                    .startsWith("HTTP/1.1 304 Not Modified\r\n"));
    // --path-as-is keeps curl from collapsing /../ itself, so the server really receives the
    // climb; -w prints only the status code.
    EXPECT_EQ(run({QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-w"), QStringLiteral("%{http_code}"),
                  QStringLiteral("--path-as-is"), base + QStringLiteral("/../outside.txt")}),
        QByteArray("404"));
    // -d sends a POST with x=1 as its form body; the Replace page still answers "replaced".
    EXPECT_EQ(run({QStringLiteral("-d"), QStringLiteral("x=1"), base + QStringLiteral("/e.asp?PageName=Replace")}),
        QByteArray("replaced"));
}

TEST_F(QuorWebServerTest, EchoPageShowsVariablesQueryAndForm)
{
    auto program = startProgram();

    // The query repeats x and escapes <b>; the form uses %3C and +, and its trailing CRLF must not
    // become part of pw's value.
    const QByteArray reply = post("/echo.asp?PageName=Echo&x=1&x=2&t=%3Cb%3E", "user=a%3Cb&pw=x+y\r\n");

    ASSERT_TRUE(reply.startsWith("HTTP/1.1 200 OK\r\n")) << reply.toStdString();
    const QByteArray body = reply.mid(reply.indexOf("\r\n\r\n") + 4);
    // Content-Length must equal the bytes actually sent after the head.
    EXPECT_EQ(headerValue(reply, "Content-Length"), QByteArray::number(body.size()));
    EXPECT_TRUE(body.contains("SERVER_PORT=" + QByteArray::number(port) + "\n"));
    EXPECT_TRUE(body.contains("SERVER_ROOT=" + root.toUtf8() + "\n"));
    EXPECT_TRUE(body.contains("REQUEST_METHOD=POST\n"));
    EXPECT_TRUE(body.contains("URL=/echo.asp\n"));
    // QUERY_STRING stays raw except that & becomes &amp;. In the [QueryString] and [Form]
    // sections, values are decoded then HTML-escaped (%3Cb%3E gives &lt;b&gt;, + gives a space),
    // and a repeated key's values are joined with ", ".
    EXPECT_TRUE(body.contains("QUERY_STRING=PageName=Echo&amp;x=1&amp;x=2&amp;t=%3Cb%3E\n"));
    EXPECT_TRUE(body.contains("[QueryString]\nPageName=Echo\nx=1, 2\nt=&lt;b&gt;\n[Form]\nuser=a&lt;b\npw=x y\n"))
        << body.toStdString();
}

// All 256 byte values, and then an empty body, must come back unchanged inside the usual page
// reply.
TEST_F(QuorWebServerTest, BinaryEchoSendsTheBodyBack)
{
    auto program = startProgram();
    QByteArray body;
    for (int i = 0; i < 256; ++i)
        body.append(char(i));

    EXPECT_EQ(post("/bin.asp?PageName=BinaryEcho", body), pageReply(body));
    EXPECT_EQ(post("/bin.asp?PageName=BinaryEcho", {}), pageReply({}));
}

TEST_F(QuorWebServerTest, EveryOtherPageOfTheProcessor)
{
    auto program = startProgram();

    // A redirect has an empty body and Location /index.htm. WrongObject and Error give the same
    // error reply. QuorWebServerIgnore=1 gives a one-space body, while a value that is not a
    // number is an error.
    EXPECT_EQ(get("/r.asp?PageName=Redirect"),
        QByteArray("HTTP/1.1 302 Object Moved\r\nLocation: /index.htm\r\nContent-Length: 0\r\n\r\n"));
    EXPECT_EQ(get("/e.asp?PageName=Replace"), pageReply("replaced"));
    EXPECT_EQ(get("/e.asp?PageName=WrongObject"), AspError);
    EXPECT_EQ(get("/e.asp?PageName=Error"), AspError);
    EXPECT_EQ(get("/e.asp?QuorWebServerIgnore=1"), pageReply(" "));
    EXPECT_EQ(get("/e.asp?QuorWebServerIgnore=abc"), AspError);
    // A page that writes nothing is answered with the file Empty.txt.
    EXPECT_EQ(get("/e.asp?PageName=Empty"), NotFound);
    // Empty.txt is written while the program runs, and the next request serves it without a
    // restart.
    env.writeFile(root + QStringLiteral("/Empty.txt"), "nothing here");
    const QByteArray empty = get("/e.asp?PageName=Empty");
    // The Server header is checked exactly, including its two trailing spaces.
    EXPECT_TRUE(empty.startsWith("HTTP/1.1 200 OK\r\nServer: QuorWebServer/1.0  \r\n"));
    EXPECT_TRUE(empty.endsWith("\r\n\r\nnothing here"));
}

TEST_F(QuorWebServerTest, ProcessorOfAnotherClientCannotBeCreated)
{
    // --client Other keeps the processor from being created, so .asp pages give the error reply
    // while static files are still served.
    auto program = startProgram({QStringLiteral("--client"), QStringLiteral("Other")});

    EXPECT_EQ(get("/e.asp?PageName=Echo"), AspError);
    EXPECT_TRUE(get("/index.htm").endsWith("<html>index</html>"));
}

// Each request gets its own numbered file: the login goes to in_log_1.log and the GET to
// in_log_2.log. The files are read only after a clean stop with status 0.
TEST_F(QuorWebServerTest, RequestLogFilesAreNumberedAndPrivate)
{
    const QString logPath = env.root() + QStringLiteral("/logs");
    auto program = startProgram({QStringLiteral("--log"), QStringLiteral("--log-path"), logPath});
    // The body pw=secret1& is 11 bytes, matching Content-Length, and it must appear in the log as
    // sent.
    const QByteArray login = "POST /login.asp?PageName=Empty HTTP/1.1\r\nContent-Length: 11\r\n\r\npw=secret1&";
    ASSERT_EQ(ask(login), NotFound);
    ASSERT_TRUE(get("/index.htm").endsWith("index</html>"));
    ASSERT_EQ(program->stop(), 0);

    const QByteArray first = TestEnvironment::readFile(logPath + QStringLiteral("/log/in_log_1.log"));
    // The file must begin with a line of the form #digits-digits-digits#, with an optional time,
    // and end with the whole request in double quotes.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^#\\d{4}-\\d\\d-\\d\\d( \\d\\d:\\d\\d:\\d\\d)?#\r\n"))
                    .match(QString::fromLatin1(first))
                    .hasMatch());
    EXPECT_TRUE(first.endsWith("\r\n\"" + login + "\"\r\n"));
    EXPECT_TRUE(TestEnvironment::readFile(logPath + QStringLiteral("/log/in_log_2.log")).contains("\"GET /index.htm"));
    for (const char* name : {"/log/in_log_1.log", "/log/in_log_2.log"}) {
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(logPath + QLatin1String(name)).constData(), &status), 0);
        // Only the owner may read and write each log file (mode 0600).
        EXPECT_EQ(status.st_mode & 0777, 0600u) << name;
    }
}

// in_log_1.log is planted as a symbolic link to victim.txt. The program must refuse it, leave the
// victim's text and mode unchanged, report it once with the path, and still write the second
// request to in_log_2.log.
TEST_F(QuorWebServerTest, ALinkPlantedInTheLogFolderIsNeverWrittenThrough)
{
    const QString logPath = env.root() + QStringLiteral("/shared");
    const QString victim = env.writeFile(env.root() + QStringLiteral("/victim.txt"), "victim");
    // Mode 0604 is set so that any change of mode made through the link would show.
    ASSERT_TRUE(QFile::setPermissions(victim, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    const QString planted = logPath + QStringLiteral("/log/in_log_1.log");
    ASSERT_TRUE(QDir().mkpath(logPath + QStringLiteral("/log")));
    ASSERT_TRUE(QFile::link(victim, planted));

    auto program = startProgram({QStringLiteral("--log"), QStringLiteral("--log-path"), logPath});
    ASSERT_TRUE(get("/index.htm").endsWith("index</html>"));
    ASSERT_TRUE(get("/sub/page.htm").endsWith("sub page"));
    ASSERT_EQ(program->stop(), 0);

    EXPECT_EQ(TestEnvironment::readFile(victim), QByteArray("victim"));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(victim).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0604u);
    const QByteArray errors = program->errors();
    EXPECT_EQ(errors.count("cannot write the request log"), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QFile::encodeName(planted) + ": it is a symbolic link")) << errors.toStdString();
    EXPECT_TRUE(TestEnvironment::readFile(logPath + QStringLiteral("/log/in_log_2.log")).contains("\"GET /sub/page.htm"));
}

TEST_F(QuorWebServerTest, TheLogOfALargeBodyIsWrittenWholeWhileTheServerGoesOn)
{
    const QString logPath = env.root() + QStringLiteral("/logs");
    auto program = startProgram({QStringLiteral("--log"), QStringLiteral("--log-path"), logPath});
    // 5 << 20 is 5,242,880 bytes. The single 'm' in the middle makes a lost, doubled or reordered
    // slice fail the endsWith check.
    QByteArray body(5 << 20, 'b');
    body[body.size() / 2] = 'm';
    ASSERT_TRUE(post("/index.htm", body).endsWith("<html>index</html>"));

    // Its slices are written on the server's own, with no other request to drive them.
    const QString file = logPath + QStringLiteral("/log/in_log_1.log");
    // The logged body follows the head's blank line and ends with the closing quote and CRLF.
    const QByteArray whole = "\r\n\r\n" + body + "\"\r\n";
    bool written = false;
    const auto deadline = std::chrono::steady_clock::now() + web::testing::ServerWaitBound;
    while (!written && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The cheap size check comes first, so the file is read only once it could hold the whole
        // body. The check runs every 20 ms until the bound.
        written = QFile(file).size() > whole.size() && TestEnvironment::readFile(file).endsWith(whole);
    }
    EXPECT_TRUE(written);
    EXPECT_EQ(program->stop(), 0);
}

TEST_F(QuorWebServerTest, UploadsThatAreOnlyDeclaredLeaveRoomForOthers)
{
    // The four uploads declare 256 MiB between them (4 × 67108864) but send one byte each. A 1 KiB
    // post must still get a full 200 reply while they stay open.
    auto program = startProgram();
    // Four slow clients declare the largest body there may be, and send one byte of it.
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 4; ++i) {
        slow.push_back(std::make_unique<RawClient>(port));
        slow.back()->send("POST /index.htm HTTP/1.1\r\nContent-Length: 67108864\r\n\r\nx");
    }
    // Answered after the server has read what the slow clients had sent before it.
    ASSERT_TRUE(get("/index.htm").endsWith("<html>index</html>"));

    const QByteArray reply = post("/index.htm", QByteArray(1024, 'p'));
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK\r\n")) << reply.left(40).toStdString();
    EXPECT_TRUE(reply.endsWith("<html>index</html>"));
}

TEST_F(QuorWebServerTest, AnotherClientIsAnsweredWhileALargeBodyArrives)
{
    // How long the other client waits is measured in bench/web_static; here only that it is
    // answered between the slices of a large body, before that body is complete.
    auto program = startProgram();
    // 15 slices of 4 MiB plus one byte are declared, and the last byte is held back, so the body
    // stays incomplete through every round. The other connection must be answered after each
    // slice.
    constexpr int Slices = 15;
    const QByteArray slice(4 << 20, 'b');
    RawClient poster(port);
    RawClient other(port);
    poster.send("POST /index.htm HTTP/1.1\r\nContent-Length: " + QByteArray::number(slice.size() * Slices + 1) +
                "\r\n\r\n");
    for (int i = 0; i < Slices; ++i) {
        SCOPED_TRACE(i);
        poster.send(slice);
        other.send("GET /index.htm HTTP/1.1\r\n\r\n");
        ASSERT_TRUE(other.receiveReply().endsWith("<html>index</html>"));
    }
    // The held-back byte completes the body, and only then is the poster answered.
    poster.send("b");
    EXPECT_TRUE(poster.receiveReply().endsWith("<html>index</html>"));
    other.send("GET /index.htm HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(other.receiveReply().endsWith("<html>index</html>"));
}

TEST_F(QuorWebServerTest, APageNamedInALargeFormIsFoundAsTheFormArrives)
{
    auto program = startProgram();
    // 256 Ki repeats of the 4-byte "a=1&" make 1 MiB. The cases put the page name at the end,
    // percent-encoded in its key (%4E is N) between fillers, nowhere, with a malformed escape, and
    // at the start.
    const QByteArray filler = QByteArray("a=1&").repeated(256 * 1024);  // 1 MiB, more than comes with a head
    const QByteArray redirect = "HTTP/1.1 302 Object Moved\r\nLocation: /index.htm\r\nContent-Length: 0\r\n\r\n";
    struct Case {
        QByteArray body;
        QByteArray reply;
    } cases[] = {
        {filler + "PageName=Redirect", redirect},
        {filler + "Page%4Eame=Redirect&" + filler, redirect},
        {filler, NotFound},  // no page name: the processor writes nothing, and Empty.txt is missing
        {filler + "PageName=%zz&" + filler, AspError},  // and the server serves on
        {"PageName=Redirect&" + filler, redirect},
    };
    for (const Case& c : cases) {
        RawClient client(port);
        client.send("POST /form.asp HTTP/1.1\r\nContent-Length: " + QByteArray::number(c.body.size()) + "\r\n\r\n");
        // In pieces that end inside the pairs, as they may arrive.
        for (qsizetype at = 0; at < c.body.size(); at += 65537)
            client.send(c.body.mid(at, 65537));
        // The last 40 bytes of the body in the failure message tell the cases apart.
        EXPECT_EQ(client.receiveReply(), c.reply) << c.body.right(40).toStdString();
    }
}

TEST_F(QuorWebServerTest, MemoryGoesBackAfterABurstOfConnections)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's allocator holds freed memory back on purpose";
#endif
    constexpr int Burst = 2000;
    // The 2000 client sockets count against the test's own descriptor limit, so the hard limit
    // must leave at least 200 spare, and the soft limit is set to the hard one.
    rlimit limit {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max < rlim_t(Burst + 200))
        GTEST_SKIP() << "too few descriptors for the burst";
    const testing_support::ResourceLimit room(RLIMIT_NOFILE, limit.rlim_max);
    auto program = startProgram();
    ASSERT_TRUE(get("/index.htm").endsWith("<html>index</html>"));

    // Connections open at once, each with a head of 15 KiB: whole, or with its last line break
    // sent once the server has read the rest, so that its buffer grows to take it.
    const QByteArray request = "GET /index.htm HTTP/1.1\r\nX-Padding: " + QByteArray(15 * 1024, 'p') + "\r\n\r\n";
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "heads in two pieces" : "whole heads");
        // idle is measured again on each pass, so the second pass is judged only by its own
        // growth.
        const qint64 idle = program->residentKiB();
        std::vector<std::unique_ptr<RawClient>> burst;
        for (int i = 0; i < Burst; ++i) {
            burst.push_back(std::make_unique<RawClient>(port));
            // chopped(2) drops the final CRLF, so the head stays incomplete until the second send.
            burst.back()->send(split ? request.chopped(2) : request);
        }
        if (split) {
            // Answered after the server has read what the burst had sent before it.
            ASSERT_TRUE(get("/index.htm").endsWith("<html>index</html>"));
            for (const auto& client : burst)
                client->send("\r\n");
        }
        for (const auto& client : burst)
            ASSERT_TRUE(client->receiveReply().endsWith("<html>index</html>"));
        const qint64 grown = program->residentKiB() - idle;
        // 2000 connections × 8 KiB requires more than 16000 KiB of growth.
        ASSERT_GT(grown, qint64(Burst) * 8);  // the burst held memory while it lasted
        burst.clear();

        // Near its idle size again: at most a quarter of what the burst added stays.
        qint64 kept = grown;
        const auto deadline = std::chrono::steady_clock::now() + web::testing::ServerWaitBound;
        // Polls every 50 ms. With grown at 40000 KiB, for example, kept must fall to 10000 KiB or
        // less before the bound.
        while (kept > grown / 4 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            kept = program->residentKiB() - idle;
        }
        EXPECT_LE(kept, grown / 4) << "idle " << idle << " KiB, the burst added " << grown << " KiB";
    }
}

TEST_F(QuorWebServerTest, ClientsThatLeaveDuringALargeFileEndOnlyTheirConnections)
{
    // Larger than the server keeps in memory, so that it is sent from the file.
    env.writeFile(root + QStringLiteral("/large.bin"), QByteArray(8 << 20, 'x'));
    auto program = startProgram();
    // Each client is destroyed at the end of its round, just after sending. A program ended by a
    // signal would make stop() return -1 instead of 0.
    for (int i = 0; i < 20; ++i) {
        // Gone before the reply begins: the reply then meets a connection the client has closed.
        RawClient client(port);
        client.send("GET /large.bin HTTP/1.1\r\n\r\n");
    }
    EXPECT_TRUE(get("/index.htm").endsWith("<html>index</html>"));
    EXPECT_EQ(program->stop(), 0);
}

TEST_F(QuorWebServerTest, ALogOutThatFailsInTheProcessorsLibraryEndsWithStatus1AndTheReason)
{
    // The second library supplies processors whose log-out fails or hangs, chosen by --client.
    com::registerLibrary(TestEnvironment::builtProgram(QStringLiteral("libstop_page_processors.so")), false);
    auto program = startProgram({QStringLiteral("--client"), QStringLiteral("Fail")});
    ASSERT_EQ(get("/page.asp?PageName=Any"), NotFound);  // the processor is made, and writes nothing

    // The failed log-out must turn a SIGTERM stop into exit status 1, with the reason on stderr.
    EXPECT_EQ(program->stop(), 1);
    EXPECT_TRUE(program->errors().contains("log-out failed: the session cannot be closed"));
}

TEST_F(QuorWebServerTest, ALogOutThatHangsEndsTheStopAfterItsBound)
{
    com::registerLibrary(TestEnvironment::builtProgram(QStringLiteral("libstop_page_processors.so")), false);
    auto program = startProgram({QStringLiteral("--client"), QStringLiteral("Hang")});
    ASSERT_EQ(get("/page.asp?PageName=Any"), NotFound);

    // stop() returns 1 only if the program ends within WaitMs, so this needs ServerWaitBound to be
    // longer than the program's own 10-second bound.
    EXPECT_EQ(program->stop(), 1);
    EXPECT_TRUE(program->errors().contains("did not stop within 10 seconds"));
}

TEST_F(QuorWebServerTest, StopAndStartAgainOnTheSamePort)
{
    std::unique_ptr<Program> program = startOnPortBetween(20000, 32000);
    ASSERT_NE(port, 0);
    const QString fixed = QString::number(port);
    ASSERT_TRUE(get("/index.htm").endsWith("index</html>"));

    EXPECT_EQ(program->stop(), 0);
    // Once stopped, nothing accepts connections on that port.
    EXPECT_FALSE(RawClient(port).isConnected());

    // While it runs, a second program on the same port fails and says why.
    Program again(arguments(fixed));
    // The freed port must be usable again at once by a new run.
    ASSERT_EQ(again.port(), port);
    EXPECT_TRUE(get("/index.htm").endsWith("index</html>"));
    Program second(arguments(fixed));
    // The second run exits before printing, so port() gives 0, finish() gives 1, and stderr names
    // the address and port, with the word "listen" exactly once.
    EXPECT_EQ(second.port(), 0);
    EXPECT_EQ(second.finish(), 1);
    const QByteArray errors = second.errors();
    EXPECT_TRUE(errors.contains("cannot listen on 127.0.0.1 port " + fixed.toLatin1())) << errors.toStdString();
    EXPECT_EQ(errors.count("listen"), 1) << errors.toStdString();  // told once
    EXPECT_TRUE(get("/index.htm").endsWith("index</html>"));
}

TEST_F(QuorWebServerTest, ListensOnAPortAbove32767)
{
    // Ports from 32768 up do not fit in a signed 16-bit value.
    auto program = startOnPortBetween(32768, 65535);
    ASSERT_NE(port, 0);
    EXPECT_TRUE(get("/index.htm").endsWith("index</html>"));
    EXPECT_EQ(program->stop(), 0);
}

TEST_F(QuorWebServerTest, HelpPrintsTheUsage)
{
    for (const char* asked : {"--help", "-h"}) {
        Program program({QString::fromLatin1(asked)});
        // Help exits with 0, prints the usage on standard output and nothing on stderr.
        EXPECT_EQ(program.finish(), 0) << asked;
        const QByteArray output = program.output();
        EXPECT_TRUE(output.startsWith("usage: QuorWebServer --port N --root FOLDER")) << output.toStdString();
        EXPECT_TRUE(output.contains("--log-path <FOLDER>")) << output.toStdString();
        EXPECT_TRUE(program.errors().isEmpty()) << asked;
    }
}

TEST_F(QuorWebServerTest, BadCommandLinesFailWithAReason)
{
    struct Case {
        QStringList arguments;
        QByteArray says;
    };
    // Each case must exit with status 2 and name its reason on stderr. The first lacks --root,
    // 65536 is one past the largest port, and -1 is negative.
    const Case cases[] = {
        {{QStringLiteral("--port"), QStringLiteral("0")}, "usage: QuorWebServer"},
        {{QStringLiteral("--port"), QStringLiteral("abc"), QStringLiteral("--root"), root}, "the port must be"},
        {{QStringLiteral("--port"), QStringLiteral("65536"), QStringLiteral("--root"), root}, "the port must be"},
        {{QStringLiteral("--port"), QStringLiteral("-1"), QStringLiteral("--root"), root}, "the port must be"},
        {{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--root"), root + QStringLiteral("/none")},
            "the root folder does not exist"},
        {{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--root"), root, QStringLiteral("--bind"),
             QStringLiteral("nowhere")},
            "not an IP address"},
        {{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--root"), root, QStringLiteral("--bogus")},
            "Unknown option"},
    };
    for (const Case& c : cases) {
        Program program(c.arguments);
        EXPECT_EQ(program.finish(), 2) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(program.errors().contains(c.says)) << c.says.toStdString();
    }
}

TEST_F(QuorWebServerTest, RegistrationSwitches)
{
    // A ProgID counts as registered when its CLSID subkey exists under HKEY_CLASSES_ROOT.
    const auto classIdOf = [](const QString& progId) {
        return testing_support::keyExists(registry::HKEY_CLASSES_ROOT, progId + QStringLiteral("\\CLSID"));
    };

    // /RegServer must create both ProgIDs' keys, and /UnregServer must remove both, each run
    // exiting with 0.
    EXPECT_EQ(Program({QStringLiteral("/RegServer")}).finish(), 0);
    EXPECT_TRUE(classIdOf(QStringLiteral("QuorWebServer.httpServer")));
    EXPECT_TRUE(classIdOf(QStringLiteral("QuorWebServer.Response")));

    EXPECT_EQ(Program({QStringLiteral("/UnregServer")}).finish(), 0);
    EXPECT_FALSE(classIdOf(QStringLiteral("QuorWebServer.httpServer")));
    EXPECT_FALSE(classIdOf(QStringLiteral("QuorWebServer.Response")));
}

}  // namespace
