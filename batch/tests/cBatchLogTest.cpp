/*
 * Tests cBatchLog: each WriteLog line is appended at once with CR LF in the ANSI code page, a
 * relative name resolves in the current folder, drive letters go through the drive map, and
 * failures raise runtime errors with fixed numbers. SetUp makes C:\Work the current folder, so
 * relative log names end up there.
 */
#include "batch/cBatchLog.h"

#include "platform/fs/Drives.h"
#include "platform/testing/ErrorNumber.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

using testing_support::errorOf;

namespace {

class cBatchLogTest : public ::testing::Test {
protected:
    testing_support::TestEnvironment env;

    void SetUp() override
    {
        fs::resetDrives();
        QDir(env.drive('C')).mkpath(QStringLiteral("Work"));
        fs::changeFolder(QStringLiteral("C:\\Work"));
    }

    // Maps a file name in C:\Work to the real file under the environment's C drive folder.
    QString inWork(const QString& name) const { return QDir(env.drive('C')).filePath(QStringLiteral("Work/") + name); }
};

TEST_F(cBatchLogTest, LinesAreAppendedAcrossOpensWithCrLfInTheAnsiCodePage)
{
    {
        cBatchLog log;
        log.OpenLog(QStringLiteral("run.log"));
        log.WriteLog(QStringLiteral("Processing started at  Zo\u00EB \u20AC"));
        // Read while still open: the line is in the file already.
        EXPECT_EQ(env.readFile(inWork(QStringLiteral("run.log"))), QByteArray("Processing started at  Zo\xeb \x80\r\n"));
        log.CloseLog();
    }
    cBatchLog log;
    log.OpenLog(QStringLiteral("run.log"));
    // An empty line still gets its CR LF, which gives the blank line in the expected text below.
    log.WriteLog(QString());
    log.WriteLog(QStringLiteral("second"));
    log.CloseLog();
    EXPECT_EQ(env.readFile(inWork(QStringLiteral("run.log"))),
              QByteArray("Processing started at  Zo\xeb \x80\r\n\r\nsecond\r\n"));
}

TEST_F(cBatchLogTest, EmptyNameIsBatchLogAndASecondOpenKeepsTheFirstFile)
{
    cBatchLog log;
    // An empty name opens Batch.log, and the second OpenLog while a log is open is ignored, so
    // "other.log" is never created.
    log.OpenLog(QString());
    log.OpenLog(QStringLiteral("other.log"));
    log.WriteLog(QStringLiteral("one"));
    log.CloseLog();
    EXPECT_EQ(env.readFile(inWork(QStringLiteral("Batch.log"))), QByteArray("one\r\n"));
    EXPECT_FALSE(QFile::exists(inWork(QStringLiteral("other.log"))));
}

TEST_F(cBatchLogTest, WindowsPathsGoThroughTheDriveMap)
{
    cBatchLog log;
    log.OpenLog(QStringLiteral("D:\\run.log"));
    log.WriteLog(QStringLiteral("on D"));
    log.CloseLog();
    EXPECT_EQ(env.readFile(QDir(env.drive('D')).filePath(QStringLiteral("run.log"))), QByteArray("on D\r\n"));
}

TEST_F(cBatchLogTest, FailuresRaise)
{
    cBatchLog log;
    // The numbers pinned here, in order: write with no log open, open in a folder that does not
    // exist, open a name that is a folder, open on an unmapped drive.
    EXPECT_EQ(errorOf([&] { log.WriteLog(QStringLiteral("nothing open")); }), 52);
    EXPECT_EQ(errorOf([&] { log.OpenLog(QStringLiteral("C:\\Missing\\run.log")); }), 76);
    QDir(env.drive('C')).mkpath(QStringLiteral("Work/folder.log"));
    EXPECT_EQ(errorOf([&] { log.OpenLog(QStringLiteral("folder.log")); }), 75);
    EXPECT_EQ(errorOf([&] { log.OpenLog(QStringLiteral("Q:\\run.log")); }), 68);
}

TEST_F(cBatchLogTest, FullDiskRaisesOnWrite)
{
    // /dev/full accepts the open and fails every write with ENOSPC, which makes the write path
    // fail without a real full disk.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full on this machine";
    cBatchLog log;
    log.OpenLog(QStringLiteral("/dev/full"));
    EXPECT_EQ(errorOf([&] { log.WriteLog(QStringLiteral("lost")); }), 75);
    // The error names the file and the system's words for the failed write.
    try {
        log.WriteLog(QStringLiteral("lost"));
        ADD_FAILURE() << "a write to a full disk raised nothing";
    } catch (const rt::RuntimeError& error) {
        EXPECT_TRUE(error.description().endsWith(QStringLiteral("/dev/full: ") + QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << error.description().toStdString();
    }
}

TEST_F(cBatchLogTest, DeleteLogRemovesBatchLogInTheCurrentFolder)
{
    env.writeFile(inWork(QStringLiteral("Batch.log")), "old\r\n");
    cBatchLog log;
    // DeleteLog takes no name and always removes Batch.log in the current folder; with no such
    // file left, the second call raises 53.
    log.DeleteLog();
    EXPECT_FALSE(QFile::exists(inWork(QStringLiteral("Batch.log"))));
    EXPECT_EQ(errorOf([&] { log.DeleteLog(); }), 53);
}

}  // namespace
