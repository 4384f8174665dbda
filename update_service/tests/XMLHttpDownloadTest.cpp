// DownloadFile against QuorWebServer and a scripted server on 127.0.0.1, the title of a client
// code, and the RunOnce entry.

#include "update_service/XMLHttpDownload.h"
#include "platform/testing/ScriptedHttpServer.h"

#include "platform/fs/Drives.h"
#include "platform/http/HttpGet.h"
#include "platform/testing/ErrorNumber.h"
#include "platform/testing/RegistryFixture.h"
#include "platform/testing/ResourceLimit.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/testing/WebServerProcess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>

using namespace XMLHttpDownload;
using namespace registry;
using testing_support::errorOf;
using testing_support::TestEnvironment;
using testing_support::ScriptedHttpServer;

namespace {

// Longer than any wait here on a loaded machine: only a hang passes it.
constexpr auto HangBound = std::chrono::seconds(30);

// Each test gets fresh copies of the fixture's files: a 300,000-byte binary body and a short text
// body under the web root, plus an empty host folder that targets under C:\Downloads map to.
class DownloadFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::resetDrives();
        www = env.root() + QStringLiteral("/www");
        // Builds the binary body from a formula of the index, so its bytes vary across the file
        // and a byte-for-byte comparison checks the whole body.
        for (int i = 0; i < 300'000; ++i)
            binary.append(char((i * 131 + i / 256) % 256));
        env.writeFile(www + QStringLiteral("/update/payload.bin"), binary);
        env.writeFile(www + QStringLiteral("/small.txt"), "small body");
        // downloads is the host folder behind C:\Downloads; targets like "C:\\Downloads\\file" are
        // checked through it, as the writes and reads in the later tests show.
        downloads = env.drive('C') + QStringLiteral("/Downloads");
        QDir().mkpath(downloads);
    }

    // What the downloads folder holds: a download that fails leaves nothing behind.
    QStringList leftInDownloads() const
    {
        // Hidden entries are listed too, so a hidden temporary file left by a failed download
        // would also make this list non-empty.
        return QDir(downloads).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    TestEnvironment env;
    QString www;
    QString downloads;
    QByteArray binary;
};

TEST_F(DownloadFileTest, AgainstTheWebServer)
{
    testing_support::WebServerProcess server(www);
    ASSERT_NE(server.port(), 0);
    const struct {
        const char* name;
        QString path;                 // on the server
        QString target;               // Windows-style
        QByteArray existing;          // written to the target first, unless null
        // When true and the target already exists, DownloadFile returns 0 and leaves the old
        // content, as the second row expects.
        bool keep;
        // 0 for a fetched or kept file, -1 for a failed fetch.
        qint32 result;
        QByteArray content;           // of the target afterwards; null: no file
    } table[] = {
        {"binary body byte for byte", "update/payload.bin", "C:\\Downloads\\payload.bin", {}, false, 0, binary},
        {"existing target kept, nothing fetched", "update/payload.bin", "C:\\Downloads\\kept.bin", "old", true, 0, "old"},
        {"existing target replaced", "small.txt", "C:\\Downloads\\replaced.txt", "old", false, 0, "small body"},
        {"existing target deleted before a 404", "missing.txt", "C:\\Downloads\\gone.txt", "old", false, -1, {}},
        {"a 404 leaves no file", "missing.txt", "C:\\Downloads\\none.txt", {}, false, -1, {}},
        {"one missing parent folder is made", "small.txt", "C:\\Downloads\\New\\small.txt", {}, false, 0, "small body"},
        {"an empty body is an empty file", "empty.txt", "C:\\Downloads\\empty.txt", {}, false, 0, ""},
    };
    // The fixture does not create empty.txt, so it is written here, before the loop reaches the
    // row that asks for it.
    env.writeFile(www + QStringLiteral("/empty.txt"), "");
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const QString hostTarget = fs::toHostPath(row.target);
        if (!row.existing.isNull()) {
            env.writeFile(hostTarget, row.existing);
            // The rows with an existing file expect it replaced or deleted unless keep is set,
            // even though the file is read-only.
            QFile::setPermissions(hostTarget, QFile::ReadOwner);   // read-only goes too
        }
        EXPECT_EQ(DownloadFile(server.url(row.path), row.target, 30, row.keep), row.result);
        if (row.content.isNull())
            EXPECT_FALSE(QFile::exists(hostTarget));
        else
            EXPECT_EQ(TestEnvironment::readFile(hostTarget), row.content);
    }
    // Checks through the directory listing as well, so the deleted target is also absent from what
    // the folder holds.
    EXPECT_FALSE(leftInDownloads().contains(QStringLiteral("gone.txt")));
}

TEST_F(DownloadFileTest, KeptTargetSendsNoRequest)
{
    ScriptedHttpServer server;
    server.reply("/file", ScriptedHttpServer::answer("200 OK", "new"));
    env.writeFile(downloads + QStringLiteral("/file"), "old");
    // keep is true and the host file exists, so the call must succeed without contacting the
    // server.
    EXPECT_EQ(DownloadFile(server.url(QStringLiteral("/file")), QStringLiteral("C:\\Downloads\\file"), 5, true), 0);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(TestEnvironment::readFile(downloads + QStringLiteral("/file")), "old");
}

TEST_F(DownloadFileTest, RepliesThatAreNoWholeAnswer)
{
    ScriptedHttpServer server;
    // The headers promise 100,000 bytes but only 5,000 follow, so the body arrives incomplete.
    server.reply("/cut", "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + QByteArray(5000, 'x'), true);
    server.reply("/teapot", ScriptedHttpServer::answer("418 I'm a teapot", "short and stout"));
    server.reply("/moved", ScriptedHttpServer::answer("301 Moved Permanently", "no location"));
    server.reply("/to-file", ScriptedHttpServer::redirectTo("file:///etc/hostname"));
    server.reply("/to-ftp", ScriptedHttpServer::redirectTo("ftp://127.0.0.1/x"));
    // Each /hopN redirects to /hop(N-1) and /hop0 answers, so /hopN needs N redirects: /hop5 takes
    // five and /hop6 takes six.
    for (int hop = 1; hop <= 6; ++hop) {
        server.reply("/hop" + QByteArray::number(hop),
            ScriptedHttpServer::redirectTo(server.url(QStringLiteral("/hop%1").arg(hop - 1)).toLatin1()));
    }
    server.reply("/hop0", ScriptedHttpServer::answer("200 OK", "arrived"));

    const struct {
        const char* path;
        qint32 result;
        QByteArray content;
    } table[] = {
        {"/cut", -1, {}},
        {"/teapot", -1, {}},
        {"/moved", -1, {}},
        {"/to-file", -1, {}},
        {"/to-ftp", -1, {}},
        {"/hop5", 0, "arrived"},   // five redirects are followed
        {"/hop6", -1, {}},         // six are too many
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.path);
        const QString target = QStringLiteral("C:\\Downloads\\result");
        // The same target is reused for every row, so each failing row must also leave no earlier
        // result behind in the folder.
        EXPECT_EQ(DownloadFile(server.url(QString::fromLatin1(row.path)), target, 30, false), row.result);
        if (row.content.isNull())
            EXPECT_EQ(leftInDownloads(), QStringList());
        else
            EXPECT_EQ(TestEnvironment::readFile(downloads + QStringLiteral("/result")), row.content);
    }
}

TEST_F(DownloadFileTest, ClosedPortGivesMinusOne)
{
    // Binding to port 0 then closing the listener yields a port that is most likely unused, so the
    // connection is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    EXPECT_EQ(DownloadFile(QStringLiteral("http://127.0.0.1:%1/x").arg(port), QStringLiteral("C:\\Downloads\\x"), 5, false), -1);
    EXPECT_EQ(leftInDownloads(), QStringList());
}

TEST_F(DownloadFileTest, SilentServerIsGivenUpAtItsDeadlineWhileTheCallersTimersRun)
{
    ScriptedHttpServer server;   // "/stall" has no reply
    int ticks = 0;
    // Ticks every 50 ms; a non-zero count afterwards shows DownloadFile let the event loop run
    // while it waited.
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, [&ticks] { ++ticks; });
    pump.start(50);
    // The expected give-up time is computed before the call from the start time and the same
    // 1-second timeout, so the actual return time must not come earlier.
    const qint64 deadline = http::giveUpMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch(), 1);

    EXPECT_EQ(DownloadFile(server.url(QStringLiteral("/stall")), QStringLiteral("C:\\Downloads\\stall"), 1, false), -2);

    const qint64 givenUp = QDateTime::currentMSecsSinceEpoch();
    EXPECT_GE(givenUp, deadline);
    // The upper check only catches a hang, not a late return on a slow machine.
    EXPECT_LT(givenUp - deadline, std::chrono::milliseconds(HangBound).count());
    EXPECT_GT(ticks, 0);   // the caller's timers ran during the wait
    // Exactly one request reached the server, so the stall was not answered by a retry.
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(leftInDownloads(), QStringList());
}

TEST_F(DownloadFileTest, BadInputRaises)
{
    ScriptedHttpServer server;
    server.reply("/file", ScriptedHttpServer::answer("200 OK", "body"));
    const QString url = server.url(QStringLiteral("/file"));
    // Two parent folders are missing here, unlike the single missing one made in the web server
    // test, and none of them is created.
    EXPECT_EQ(errorOf([&] { DownloadFile(url, QStringLiteral("C:\\No\\Such\\file"), 5, false); }), 76);
    EXPECT_FALSE(QDir(env.drive('C') + QStringLiteral("/No")).exists());
    EXPECT_EQ(errorOf([&] { DownloadFile(QStringLiteral("file:///etc/hostname"), QStringLiteral("C:\\Downloads\\f"), 5, false); }), 5);
    EXPECT_EQ(errorOf([&] { DownloadFile(QStringLiteral("ftp://127.0.0.1/x"), QStringLiteral("C:\\Downloads\\f"), 5, false); }), 5);
    // The bad target and the non-HTTP URLs are rejected before any request is sent.
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(leftInDownloads(), QStringList());
}

TEST_F(DownloadFileTest, FailedWriteRaisesAndLeavesNothing)
{
    ScriptedHttpServer server;
    server.reply("/big", ScriptedHttpServer::answer("200 OK", QByteArray(200'000, 'b')));
    // An old file at the target must also be gone after the failed write, since the folder is
    // checked to be empty at the end.
    env.writeFile(downloads + QStringLiteral("/big"), "old");
    // A file size limit stands in for a full disk: writes past it fail.
    const testing_support::ResourceLimit fullDisk(RLIMIT_FSIZE, 50'000);

    // The limit lets the first 50,000 bytes through, then writes of the 200,000-byte body fail.
    EXPECT_EQ(errorOf([&] { DownloadFile(server.url(QStringLiteral("/big")), QStringLiteral("C:\\Downloads\\big"), 5, false); }), 70);
    // Told as the system words the failed write, not as a want of permission.
    try {
        DownloadFile(server.url(QStringLiteral("/big")), QStringLiteral("C:\\Downloads\\big"), 5, false);
        ADD_FAILURE() << "a write past the limit succeeded";
    } catch (const rt::RuntimeError& error) {
        // The description is the Windows-style target, a colon and space, then the system's text
        // for a file too large.
        EXPECT_EQ(error.description(), QStringLiteral("C:\\Downloads\\big: ") + QString::fromLocal8Bit(std::strerror(EFBIG)));
    }
    EXPECT_EQ(leftInDownloads(), QStringList());
}

class RunOnceAndTitleTest : public ::testing::Test {
protected:
    // A null name makes only the key; any other name stores a REG_SZ value under it.
    static void store(const QString& path, const QString& name, const QByteArray& data)
    {
        if (name.isNull())
            testing_support::makeKey(HKEY_LOCAL_MACHINE, path);
        else
            testing_support::storeValue(HKEY_LOCAL_MACHINE, path, name, REG_SZ, data);
    }
    static std::pair<std::uint32_t, QByteArray> stored(const QString& path, const QString& name)
    {
        // A missing value reads as type 0 with the text "(missing)", so tests can compare against
        // that rather than handle an empty optional.
        return testing_support::storedValue(HKEY_LOCAL_MACHINE, path, name).value_or(std::pair<std::uint32_t, QByteArray> {0, "(missing)"});
    }
    static bool keyExists(const QString& path) { return testing_support::keyExists(HKEY_LOCAL_MACHINE, path); }

    TestEnvironment env;
    // Ends in a backslash so a client code can be appended to form its key path.
    const QString provider = QStringLiteral("SOFTWARE\\Tandrel\\DE2000\\Providers\\");
};

TEST_F(RunOnceAndTitleTest, TitleOfAClientCode)
{
    // SPACED keeps its surrounding spaces, EMPTY has an empty value, NOVALUE has a key but no
    // value, and NOKEY is never stored.
    store(provider + QStringLiteral("SPACED"), QStringLiteral("SysSCTitle"), "  Spaced Title  ");
    store(provider + QStringLiteral("EMPTY"), QStringLiteral("SysSCTitle"), "");
    store(provider + QStringLiteral("NOVALUE"), QString(), {});
    store(provider + QStringLiteral("Caf\xe9"), QStringLiteral("SysSCTitle"), "Mise \xe0 jour");
    const struct {
        QString client;
        QString title;
    } table[] = {
        {QStringLiteral("NOKEY"), QStringLiteral("Velmora RX Remote System Update")},
        {QStringLiteral("NOVALUE"), QStringLiteral("Velmora RX Remote System Update")},
        {QStringLiteral("EMPTY"), QStringLiteral("Velmora RX Remote System Update")},
        {QStringLiteral("SPACED"), QStringLiteral("  Spaced Title  ")},
        {QStringLiteral("spaced"), QStringLiteral("  Spaced Title  ")},
        {QStringLiteral("Caf\u00e9"), QStringLiteral("Mise \u00e0 jour")},
    };
    for (const auto& row : table)
        EXPECT_EQ(GetSysTitle(row.client), row.title) << row.client.toStdString();
}

TEST_F(RunOnceAndTitleTest, SetRunOnceWritesIntoAnExistingKeyOnly)
{
    // Called before the key exists, so the write must be dropped rather than create it.
    SetRunOnce(HKEY_LOCAL_MACHINE, QStringLiteral("Resume"), QStringLiteral("SysRefresh x"));
    EXPECT_FALSE(keyExists(RunOnceKey));   // a missing key is not made

    // A null name creates just the empty key, so the second call has somewhere to write.
    store(RunOnceKey, QString(), {});
    SetRunOnce(HKEY_LOCAL_MACHINE, QStringLiteral("Resume"), QStringLiteral("\"C:\\Program Files\\SysRefresh\" A 1.2"));
    EXPECT_EQ(stored(RunOnceKey, QStringLiteral("Resume")),
        std::make_pair(REG_SZ, QByteArray("\"C:\\Program Files\\SysRefresh\" A 1.2")));
}

TEST_F(RunOnceAndTitleTest, ClearRunOnceSaysWhetherItDeleted)
{
    EXPECT_FALSE(ClearRunOnce(HKEY_LOCAL_MACHINE, QStringLiteral("Resume")));   // no key
    store(RunOnceKey, QStringLiteral("Resume"), "cmd");
    store(RunOnceKey, QStringLiteral("Other"), "cmd");
    // With the key present but no such value, nothing is deleted and the result is false.
    EXPECT_FALSE(ClearRunOnce(HKEY_LOCAL_MACHINE, QStringLiteral("Missing")));
    // Lower-case "resume" deletes "Resume", so value names are matched without regard to case,
    // while the sibling value stays.
    EXPECT_TRUE(ClearRunOnce(HKEY_LOCAL_MACHINE, QStringLiteral("resume")));
    EXPECT_EQ(stored(RunOnceKey, QStringLiteral("Resume")).second, QByteArray("(missing)"));
    EXPECT_EQ(stored(RunOnceKey, QStringLiteral("Other")).second, QByteArray("cmd"));
    // The value is already gone, so a second clear reports false.
    EXPECT_FALSE(ClearRunOnce(HKEY_LOCAL_MACHINE, QStringLiteral("Resume")));
}

}  // namespace
