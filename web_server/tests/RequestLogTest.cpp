// The request log: numbered files under <log path>/log, their two lines, the folder made
// whenever it is missing, files only their owner can read, and the word on a log that fails.

#include "web_server/RequestLog.h"

#include "platform/fs/Drives.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::TestEnvironment;
using web::RequestLog;

namespace {

// Gives the permission bits of path. The mask 07777 keeps the setuid, setgid, sticky and rwx bits
// and drops the file type. A failed stat is a test failure and gives 0.
mode_t modeOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

class RequestLogTest : public ::testing::Test {
protected:
    void SetUp() override { fs::resetDrives(); }
    TestEnvironment env;
};

TEST_F(RequestLogTest, WritesNumberedFilesWithDateAndRequest)
{
    const QString logPath = env.root() + QStringLiteral("/logs");
    const QByteArray first = "GET /a HTTP/1.1\r\nHost: x\r\n\r\n";
    // The body holds quotes and a non-ASCII byte, to show that the bytes are written raw, without
    // escaping.
    const QByteArray second = "POST /b.asp HTTP/1.1\r\nContent-Length: 9\r\n\r\npw=\"s\xe9\"&x";

    RequestLog log(logPath);
    // Each request number gets its own file in_log_<n>.log. The first line is the time between #
    // signs, as #yyyy-MM-dd hh:mm:ss#.
    EXPECT_TRUE(log.write(1, first, QDateTime(QDate(2024, 3, 9), QTime(7, 5, 3))));
    EXPECT_TRUE(log.write(2, second, QDateTime(QDate(2024, 12, 31), QTime(0, 0, 0))));

    EXPECT_EQ(TestEnvironment::readFile(logPath + QStringLiteral("/log/in_log_1.log")),
        "#2024-03-09 07:05:03#\r\n\"" + first + "\"\r\n");
    // At midnight the time part is left out; the request's bytes are written unchanged.
    EXPECT_EQ(TestEnvironment::readFile(logPath + QStringLiteral("/log/in_log_2.log")),
        "#2024-12-31#\r\n\"" + second + "\"\r\n");
}

TEST_F(RequestLogTest, ALargeBodyIsWrittenASliceAtATime)
{
    const QString logPath = env.root() + QStringLiteral("/logs");
    const QString file = logPath + QStringLiteral("/log/in_log_1.log");
    const QByteArray head = "POST /big HTTP/1.1\r\nContent-Length: 2621440\r\n\r\n";
    // The body is two and a half slices. One byte marked at the first position of the second slice
    // makes slices written out of order show in the comparison.
    QByteArray body(RequestLog::SliceBytes * 5 / 2, 'b');
    body[RequestLog::SliceBytes] = 'x';

    RequestLog log(logPath);
    // A write with a body puts the date line and head in the file at once and leaves the body to
    // writeSlice.
    ASSERT_TRUE(log.write(1, head, body));
    EXPECT_TRUE(TestEnvironment::readFile(file).endsWith("\r\n\"" + head));  // the head at once
    int slices = 0;
    // The bound of 10 stops the loop if writeSlice never returns false.
    while (slices < 10 && log.writeSlice())
        ++slices;
    EXPECT_EQ(slices, 2);  // and the third, the last, ended the file
    EXPECT_TRUE(TestEnvironment::readFile(file).endsWith("\r\n\"" + head + body + "\"\r\n"));
}

TEST_F(RequestLogTest, FilesBegunAreCompletedWhenTheLogGoes)
{
    const QString logPath = env.root() + QStringLiteral("/logs");
    const QByteArray head = "POST /big HTTP/1.1\r\n\r\n";
    // Each body is two full slices, and only one writeSlice call is made, so the files are
    // unfinished when the log is destroyed at the end of the block.
    const QByteArray body(RequestLog::SliceBytes * 2, 'b');
    {
        RequestLog log(logPath);
        ASSERT_TRUE(log.write(1, head, body));
        ASSERT_TRUE(log.write(2, head, body));
        ASSERT_TRUE(log.writeSlice());
    }
    // The files are read only after the destructor has run.
    for (const char* name : {"/log/in_log_1.log", "/log/in_log_2.log"})
        EXPECT_TRUE(TestEnvironment::readFile(logPath + QLatin1String(name)).endsWith("\"" + head + body + "\"\r\n")) << name;
}

TEST_F(RequestLogTest, FilesAreReadableByTheirOwnerOnly)
{
    const QString logPath = env.root() + QStringLiteral("/logs");
    // A longer, more widely readable file already stands at file 2's name. It must be truncated
    // rather than appended to, and narrowed to 0600.
    const QString older = env.writeFile(logPath + QStringLiteral("/log/in_log_2.log"), "older and longer content");
    ASSERT_TRUE(QFile::setPermissions(older, QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ::umask(0);

    RequestLog log(logPath);
    ASSERT_TRUE(log.write(1, "GET / HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(log.write(2, "GET /x HTTP/1.1\r\n\r\n"));

    EXPECT_EQ(modeOf(logPath + QStringLiteral("/log/in_log_1.log")), 0600u);
    EXPECT_EQ(modeOf(older), 0600u);
    EXPECT_TRUE(TestEnvironment::readFile(older).endsWith("\"GET /x HTTP/1.1\r\n\r\n\"\r\n"));
    // The old content must be gone entirely, not merely followed by the new record.
    EXPECT_FALSE(TestEnvironment::readFile(older).contains("older"));
}

TEST_F(RequestLogTest, FolderIsMadeWheneverItIsMissing)
{
    // A Windows-style log path on a mapped drive, whose folders do not exist yet.
    RequestLog log(QStringLiteral("C:\\Server\\Logs"));
    // The first write makes the whole folder chain. After the folder is removed, the second write
    // must make it again.
    ASSERT_TRUE(log.write(1, "GET /1 HTTP/1.1\r\n\r\n"));
    // env.drive('C') gives the local folder that the C: drive maps to.
    const QString folder = env.drive('C') + QStringLiteral("/Server/Logs/log");
    ASSERT_TRUE(QDir(folder).removeRecursively());

    ASSERT_TRUE(log.write(2, "GET /2 HTTP/1.1\r\n\r\n"));

    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/in_log_1.log")));
    EXPECT_TRUE(TestEnvironment::readFile(folder + QStringLiteral("/in_log_2.log")).contains("GET /2"));
}

TEST_F(RequestLogTest, LogThatCannotBeWrittenIsToldOnceAMinuteNamingFileAndReason)
{
    // No folder can be made under a plain file; the file stays as it was.
    const QString blocked = env.writeFile(env.root() + QStringLiteral("/plain"), "x");
    QStringList lines;
    // With the injected clock, failures are reported at most once per 60 seconds: at 1000 and at
    // 1060, but not at 1059.
    qint64 seconds = 1000;
    // The second argument collects the report lines; the third replaces the time source.
    RequestLog log(blocked, [&lines](const QString& line) { lines.append(line); }, [&seconds] { return seconds; });

    EXPECT_FALSE(log.write(1, "GET / HTTP/1.1\r\n\r\n"));
    seconds += 59;
    EXPECT_FALSE(log.write(2, "GET / HTTP/1.1\r\n\r\n"));
    seconds += 1;
    EXPECT_FALSE(log.write(3, "GET / HTTP/1.1\r\n\r\n"));

    EXPECT_EQ(lines, QStringList({
        QStringLiteral("QuorWebServer: cannot write the request log %1/log/in_log_1.log: Not a directory").arg(blocked),
        QStringLiteral("QuorWebServer: cannot write the request log %1/log/in_log_3.log: Not a directory").arg(blocked),
    }));
    // The blocking file must be left as it was.
    EXPECT_EQ(TestEnvironment::readFile(blocked), QByteArray("x"));
}

TEST_F(RequestLogTest, OnlyALogFileIsReplacedAndNothingIsWrittenThroughALink)
{
    // Each case plants something other than a log file at the first log file's name, with the
    // reason the report must give.
    struct Case {
        const char* planted;
        // Puts something at `path` in place of a log file, next to `victim`, a file of the server's user.
        std::function<bool(const QByteArray& path, const QByteArray& victim)> plant;
        QString reason;
    } cases[] = {
        {"a link to a file", [](const QByteArray& path, const QByteArray& victim) { return ::symlink(victim, path) == 0; },
            QStringLiteral("it is a symbolic link")},
        {"a link to nothing", [](const QByteArray& path, const QByteArray& victim) { return ::symlink(victim + ".new", path) == 0; },
            QStringLiteral("it is a symbolic link")},
        {"a second name of a file", [](const QByteArray& path, const QByteArray& victim) { return ::link(victim, path) == 0; },
            QStringLiteral("it has another name (a hard link)")},
        {"a pipe", [](const QByteArray& path, const QByteArray&) { return ::mkfifo(path, 0666) == 0; },
            QStringLiteral("it is not a regular file")},
        {"a folder", [](const QByteArray& path, const QByteArray&) { return ::mkdir(path, 0777) == 0; },
            QStringLiteral("it is not a regular file")},
        {"a file of another user", [](const QByteArray& path, const QByteArray&) {
             const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
             // Hands the new file to a uid other than the effective one. That needs root, so
             // without root the plant fails and the case is skipped below.
             const bool given = fd >= 0 && ::fchown(fd, ::geteuid() == 65534 ? 65533 : 65534, -1) == 0;
             // The descriptor is closed either way; the result is true only when both fchown and
             // close succeed.
             return ::close(fd) == 0 && given;
         }, QStringLiteral("it belongs to another user")},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own log path, so things planted by earlier cases do not interfere.
        const QString logPath = env.root() + QStringLiteral("/logs%1").arg(++n);
        const QString victim = env.writeFile(logPath + QStringLiteral("/victim.txt"), "victim");
        // The victim gets mode 0604, so a chmod made through a link would show in the mode check
        // below.
        ASSERT_TRUE(QFile::setPermissions(victim, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        const QString planted = logPath + QStringLiteral("/log/in_log_1.log");
        ASSERT_TRUE(QDir().mkpath(logPath + QStringLiteral("/log")));
        if (!c.plant(QFile::encodeName(planted), QFile::encodeName(victim))) {
            // Only a run without root may fail to plant; as root, every case must plant.
            EXPECT_NE(::geteuid(), 0u) << c.planted;  // only giving a file away needs to be root
            continue;
        }
        QStringList lines;
        RequestLog log(logPath, [&lines](const QString& line) { lines.append(line); });

        // The write must be refused and reported once with the planted path and reason. The
        // victim's content, mode and sibling name stay untouched.
        EXPECT_FALSE(log.write(1, "GET /secret HTTP/1.1\r\n\r\n")) << c.planted;
        EXPECT_EQ(lines, QStringList(QStringLiteral("QuorWebServer: cannot write the request log %1: %2").arg(planted, c.reason))) << c.planted;
        EXPECT_EQ(TestEnvironment::readFile(victim), QByteArray("victim")) << c.planted;
        EXPECT_EQ(modeOf(victim), 0604u) << c.planted;
        // ".new" is the target of the dangling link; following the link would create it.
        EXPECT_FALSE(QFileInfo::exists(victim + QStringLiteral(".new"))) << c.planted;
        // The next file is written as ever.
        EXPECT_TRUE(log.write(2, "GET /next HTTP/1.1\r\n\r\n")) << c.planted;
    }
}

TEST_F(RequestLogTest, ALinkInPlaceOfTheFolderIsNeverFollowed)
{
    // Another folder of the server's user, with a file of the log's name in it; and no folder.
    const QString elsewhere = env.root() + QStringLiteral("/elsewhere");
    const QString victim = env.writeFile(elsewhere + QStringLiteral("/in_log_1.log"), "victim");
    // The folder link is tried once toward a folder holding a file of the log's name, and once
    // toward nothing.
    for (const QString& target : {elsewhere, env.root() + QStringLiteral("/nothing")}) {
        const QString logPath = env.root() + QStringLiteral("/shared");
        ASSERT_TRUE(QDir().mkpath(logPath));
        // Removes the link left by the previous round before the next one is made.
        QFile::remove(logPath + QStringLiteral("/log"));
        ASSERT_TRUE(QFile::link(target, logPath + QStringLiteral("/log")));
        QStringList lines;
        RequestLog log(logPath, [&lines](const QString& line) { lines.append(line); });

        EXPECT_FALSE(log.write(1, "GET /secret HTTP/1.1\r\n\r\n")) << target.toStdString();
        EXPECT_EQ(lines, QStringList(QStringLiteral("QuorWebServer: cannot write the request log %1/log/in_log_1.log: "
                                                    "its folder is a symbolic link").arg(logPath)))
            << target.toStdString();
        EXPECT_EQ(TestEnvironment::readFile(victim), QByteArray("victim"));
        // The target folder still holds only the victim, so no file was created through the link.
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files), QStringList(QStringLiteral("in_log_1.log")));
        // Following the dangling link would make its target as a folder.
        EXPECT_FALSE(QFileInfo::exists(env.root() + QStringLiteral("/nothing")));
    }
}

TEST_F(RequestLogTest, AFolderThatCannotBeMadeAgainIsToldWithItsOwnReason)
{
    const QString logPath = env.root() + QStringLiteral("/logs");
    QStringList lines;
    RequestLog log(logPath, [&lines](const QString& line) { lines.append(line); });
    ASSERT_TRUE(log.write(1, "GET /1 HTTP/1.1\r\n\r\n"));
    // The folder goes, and a plain file takes its name.
    ASSERT_TRUE(QDir(logPath + QStringLiteral("/log")).removeRecursively());
    // A plain file now has the folder's name. Writing file 2 then fails, and the report gives the
    // system's error text for it.
    env.writeFile(logPath + QStringLiteral("/log"), "x");

    EXPECT_FALSE(log.write(2, "GET /2 HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(lines, QStringList(QStringLiteral("QuorWebServer: cannot write the request log %1/log/in_log_2.log: Not a directory").arg(logPath)));
}

}  // namespace
