// Static-file replies: mapping names inside the root, the exact reply heads, 304 by exact
// If-Modified-Since text, dates in UTC, failures, and a cache that never serves stale bytes.

#include "web_server/StaticFiles.h"
#include "web_server/tests/Replies.h"

#include "platform/fs/Drives.h"
#include "platform/testing/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using web::StaticFiles;
using Outcome = StaticFiles::Outcome;
using web::testing::masked;
using web::testing::maskedFileHead;
using web::testing::maskedNotModifiedHead;

namespace {

// Sets the access and modification times to a whole second. The change time cannot be chosen: the
// kernel sets it to now, and a later test relies on this.
void setModified(const QString& path, const QDateTime& utc)
{
    const struct timespec times[2] = {{utc.toSecsSinceEpoch(), 0}, {utc.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    // All test times are UTC, so the expected GMT text does not depend on the machine's zone.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

class StaticFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::resetDrives();
        // The root is a subfolder of the environment, so outside.txt sits just above it as the
        // target of names that try to leave.
        root = env.root() + QStringLiteral("/www");
        env.writeFile(root + QStringLiteral("/sub/page.htm"), "<p>page</p>");
        env.writeFile(root + QStringLiteral("/index.htm"), "hello");
        env.writeFile(env.root() + QStringLiteral("/outside.txt"), "secret");
    }

    testing_support::TestEnvironment env;
    QString root;
};

TEST_F(StaticFilesTest, SendsTheFileWithExactHeaders)
{
    const QString path = root + QStringLiteral("/sub/page.htm");
    setModified(path, utc(2004, 1, 5, 13, 45, 10));
    StaticFiles files(root);

    // An empty If-Modified-Since text sets no condition, so the whole file is sent.
    const auto reply = files.reply(u"/sub/page.htm", {});

    EXPECT_EQ(reply.outcome, Outcome::Found);
    EXPECT_EQ(reply.body, QByteArray("<p>page</p>"));
    // 11 is the length of "<p>page</p>"; 5 January 2004 was a Monday.
    EXPECT_EQ(masked(reply.head), maskedFileHead("Mon, 05 Jan 2004 13:45:10 GMT", 11));
}

TEST_F(StaticFilesTest, LastModifiedIsUtcInEitherDaylightSeason)
{
    // The machine's zone must not matter, also for a file changed in the other season.
    qputenv("TZ", "Europe/Berlin");
    // tzset makes the C library reread TZ, so local-time conversions in this process use the new
    // zone.
    tzset();
    const QString path = root + QStringLiteral("/index.htm");
    StaticFiles files(root);
    // Both times fall just before midnight UTC, where local time would also change the date.
    // Example: 22:30:05 UTC on 14 July is 00:30:05 on 15 July in Berlin, and 23:59:59 UTC on 31
    // December is already the next year there.
    for (const QDateTime& changed : {utc(2023, 7, 14, 22, 30, 5), utc(2023, 12, 31, 23, 59, 59)}) {
        setModified(path, changed);
        const auto reply = files.reply(u"/index.htm", {});
        // The expected text is formatted from the UTC time itself, in the C locale for English
        // names.
        const QByteArray expected = "Last-Modified: "
            + QLocale::c().toString(changed, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() + " GMT\r\n";
        EXPECT_TRUE(reply.head.contains(expected)) << reply.head.toStdString();
    }
}

TEST_F(StaticFilesTest, NamesOutsideTheRootOrNoPlainFileAreNotFound)
{
    StaticFiles files(root);
    const QString cases[] = {
        QStringLiteral("/"),
        QStringLiteral(""),
        QStringLiteral("/sub"),
        QStringLiteral("/sub/"),
        QStringLiteral("/missing.htm"),
        QStringLiteral("/../outside.txt"),
        QStringLiteral("/sub/../../outside.txt"),
        QStringLiteral("\\..\\outside.txt"),
        QStringLiteral("/sub\\..\\..\\outside.txt"),
        QStringLiteral("/./../www/../outside.txt"),
        QStringLiteral("/index.htm") + QChar(0),
        QStringLiteral("/index.htm") + QChar(0) + QStringLiteral(".png"),
    };
    for (const QString& name : cases) {
        const auto reply = files.reply(name, {});
        EXPECT_EQ(reply.outcome, Outcome::NotFound) << name.toStdString();
        EXPECT_TRUE(reply.head.isEmpty());
        EXPECT_TRUE(reply.body.isEmpty());
    }
}

TEST_F(StaticFilesTest, NamesThatStayInsideTheRootAreServed)
{
    StaticFiles files(root);
    // Leading separators may be missing, doubled or backslashes; a .. that stays inside the root
    // is resolved.
    const QString cases[] = {
        QStringLiteral("/index.htm"),
        QStringLiteral("index.htm"),
        QStringLiteral("\\index.htm"),
        QStringLiteral("/sub/../index.htm"),
        QStringLiteral("//sub//..//./index.htm"),
        QStringLiteral("/INDEX.HTM"),  // names match without regard to case when nothing matches exactly
    };
    for (const QString& name : cases) {
        const auto reply = files.reply(name, {});
        EXPECT_EQ(reply.outcome, Outcome::Found) << name.toStdString();
        EXPECT_EQ(reply.body, QByteArray("hello")) << name.toStdString();
    }
}

TEST_F(StaticFilesTest, RootGivenAsWindowsPathOnAMappedDrive)
{
    // env.drive('D') is the local folder that D: maps to; the empty file checks Content-Length 0.
    env.writeFile(env.drive('D') + QStringLiteral("/Site/Empty.txt"), "");
    StaticFiles files(QStringLiteral("D:\\Site"));

    const auto reply = files.reply(u"Empty.txt", {});

    EXPECT_EQ(reply.outcome, Outcome::Found);
    EXPECT_TRUE(reply.body.isEmpty());
    EXPECT_TRUE(reply.head.contains("\r\nContent-Length: 0\r\n"));
}

TEST_F(StaticFilesTest, NotModifiedOnlyForTheExactLastModifiedText)
{
    const QString path = root + QStringLiteral("/index.htm");
    setModified(path, utc(2020, 2, 29, 0, 0, 1));
    StaticFiles files(root);
    const QString exact = QStringLiteral("Sat, 29 Feb 2020 00:00:01 GMT");

    // A 304 needs the If-Modified-Since text to equal the Last-Modified text byte for byte.
    const auto notModified = files.reply(u"/index.htm", exact);
    EXPECT_EQ(notModified.outcome, Outcome::NotModified);
    EXPECT_TRUE(notModified.body.isEmpty());
    EXPECT_EQ(masked(notModified.head), maskedNotModifiedHead());

    // A lower-case day, a doubled space, a later second and a missing GMT each differ from that
    // text, so each gets the full file.
    for (const QString& differing : {QStringLiteral("sat, 29 Feb 2020 00:00:01 GMT"),
             QStringLiteral("Sat, 29 Feb 2020  00:00:01 GMT"), QStringLiteral("Sat, 29 Feb 2020 00:00:02 GMT"),
             QStringLiteral("Sat, 29 Feb 2020 00:00:01")}) {
        const auto reply = files.reply(u"/index.htm", differing);
        EXPECT_EQ(reply.outcome, Outcome::Found) << differing.toStdString();
        EXPECT_EQ(reply.body, QByteArray("hello"));
    }
}

TEST_F(StaticFilesTest, BinaryAndLargeFilesArriveUnchanged)
{
    QByteArray binary;
    // Since 7 and 256 share no factor, i * 7 % 256 reaches every byte value from 0 to 255, NUL and
    // high bytes included.
    for (int i = 0; i < 2500; ++i)
        binary.append(char(i * 7 % 256));
    env.writeFile(root + QStringLiteral("/image.bin"), binary);
    // 3 << 20 is 3145728 bytes. The NUL inside would catch any handling of the data as a C string.
    QByteArray large(3 << 20, 'x');  // above what the cache keeps
    large[12345] = '\0';
    env.writeFile(root + QStringLiteral("/large.bin"), large);
    StaticFiles files(root);

    // The second round may be served from the cache and must match too.
    for (int round = 0; round < 2; ++round) {
        const auto small = files.reply(u"/image.bin", {});
        EXPECT_EQ(small.body, binary);
        EXPECT_TRUE(small.head.contains("\r\nContent-Length: 2500\r\n"));
        // A large file is not held in memory: the reply carries the open file.
        const auto big = files.reply(u"/large.bin", {});
        EXPECT_TRUE(big.body.isEmpty());
        ASSERT_TRUE(big.file);
        ASSERT_EQ(big.fileBytes, large.size());
        QByteArray sent(large.size(), '\0');
        // pread reads from offset 0 without moving the descriptor's file position.
        EXPECT_EQ(::pread(big.file.get(), sent.data(), std::size_t(sent.size()), 0), large.size());
        EXPECT_EQ(sent, large);
        EXPECT_TRUE(big.head.contains("\r\nContent-Length: 3145728\r\n"));
    }
}

TEST_F(StaticFilesTest, ChangedFilesAreNeverServedFromTheCache)
{
    const QString path = root + QStringLiteral("/index.htm");
    const QDateTime old = utc(2010, 6, 1, 12, 0, 0);
    setModified(path, old);
    // A clock ahead of the file's change time, so that its contents are kept at once.
    StaticFiles files(root, web::ReplyClock([] { return QDateTime::currentSecsSinceEpoch() + 60; }));
    ASSERT_EQ(files.reply(u"/index.htm", {}).body, QByteArray("hello"));
    // This second reply may come from the cache; the changed content below must not.
    ASSERT_EQ(files.reply(u"/index.htm", {}).body, QByteArray("hello"));

    // Same size and the same modification time: only the change time tells.
    env.writeFile(path, "HELLO");
    // "hello" and "HELLO" are both 5 bytes, and the modification time is put back, so neither size
    // nor mtime differs.
    setModified(path, old);
    EXPECT_EQ(files.reply(u"/index.htm", {}).body, QByteArray("HELLO"));

    // Replaced by another file.
    env.writeFile(root + QStringLiteral("/new.htm"), "other content");
    ASSERT_TRUE(QFile::remove(path));
    // The rename puts a different file with 13 bytes under the same name.
    ASSERT_TRUE(QFile::rename(root + QStringLiteral("/new.htm"), path));
    const auto replaced = files.reply(u"/index.htm", {});
    EXPECT_EQ(replaced.body, QByteArray("other content"));
    EXPECT_TRUE(replaced.head.contains("\r\nContent-Length: 13\r\n"));

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(files.reply(u"/index.htm", {}).outcome, Outcome::NotFound);
}

TEST_F(StaticFilesTest, MissesAndOtherCaseHitsListAFolderOnlyWhenItChanges)
{
    const QString many = root + QStringLiteral("/many");
    ASSERT_TRUE(QDir().mkpath(many));
    // Ten thousand files make each listing of this folder costly; folderListings counts the
    // listings made.
    for (int i = 0; i < 10000; ++i)
        env.writeFile(many + QStringLiteral("/file%1.htm").arg(i), QByteArray::number(i));
    // A clock ahead of the folders' change times, so that their listings can be kept at once.
    StaticFiles files(root, web::ReplyClock([] { return QDateTime::currentSecsSinceEpoch() + 60; }));

    struct Case {
        const char16_t* name;
        Outcome outcome;
        QByteArray body;
    } cases[] = {
        {u"/many/missing.htm", Outcome::NotFound, {}},
        {u"/MANY/File77.HTM", Outcome::Found, "77"},
        {u"/many/file5.htm", Outcome::Found, "5"},
        {u"/Many/nothing/file1.htm", Outcome::NotFound, {}},
    };
    // Three rounds: the listings made in the first round must be reused in the other two.
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            const auto reply = files.reply(c.name, {});
            EXPECT_EQ(reply.outcome, c.outcome) << QString::fromUtf16(c.name).toStdString();
            EXPECT_EQ(reply.body, c.body) << QString::fromUtf16(c.name).toStdString();
        }
    }
    // The root and the folder "many", each once.
    EXPECT_EQ(files.folderListings(), 2u);

    // A name added to the folder is found in any case, after one new listing of that folder.
    env.writeFile(many + QStringLiteral("/Added.htm"), "new");
    // Adding a file changes the folder's modification time, so it is listed once more. The
    // following miss reuses that listing, which gives 3 listings in all.
    EXPECT_EQ(files.reply(u"/many/ADDED.htm", {}).body, QByteArray("new"));
    EXPECT_EQ(files.reply(u"/many/missing.htm", {}).outcome, Outcome::NotFound);
    EXPECT_EQ(files.folderListings(), 3u);
}

TEST_F(StaticFilesTest, NamesThatDifferOnlyInCaseMatchOnlyExactly)
{
    // Two names that differ only in case stand side by side here; each exact name gets its own
    // file.
    env.writeFile(root + QStringLiteral("/Twin.txt"), "upper");
    env.writeFile(root + QStringLiteral("/twin.txt"), "lower");
    StaticFiles files(root, web::ReplyClock([] { return QDateTime::currentSecsSinceEpoch() + 60; }));
    EXPECT_EQ(files.reply(u"/Twin.txt", {}).body, QByteArray("upper"));
    EXPECT_EQ(files.reply(u"/twin.txt", {}).body, QByteArray("lower"));
    // With two candidates for a match that ignores case, the reply is NotFound.
    EXPECT_EQ(files.reply(u"/TWIN.TXT", {}).outcome, Outcome::NotFound);
}

TEST_F(StaticFilesTest, FileThatCannotBeReadIsReadFailed)
{
    // Reading the process's own memory at offset 0 fails, also for root.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), root + QStringLiteral("/unreadable.bin")));
    StaticFiles files(root);

    const auto reply = files.reply(u"/unreadable.bin", {});

    // The name exists and stays inside the root, so the failure is ReadFailed rather than
    // NotFound.
    EXPECT_EQ(reply.outcome, Outcome::ReadFailed);
    EXPECT_TRUE(reply.head.isEmpty());
}

}  // namespace
