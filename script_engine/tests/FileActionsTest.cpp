/*
 * Tests the file actions against fixture drives. KillFile deletes a named file or the matches of a
 * wildcard. CreateTempWorkName only names a path in the temporary folder, and GetWindowsDir reads
 * TANDREL_WINDIR. WriteFileNow and CheckWritable raise RuntimeError unless the SystemTasks class
 * has been registered with com first, so their tests register it before calling.
 */
#include "script_engine/FileActions.h"

#include "components/system_tasks/SystemTasks.h"
#include "platform/com/Com.h"
#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "script_engine/tests/ActionsFixture.h"
#include "script_engine/tests/Printing.h"

#include <QDir>

namespace {

using FileActions = ActionsTest;

TEST_F(FileActions, KillFileOfAMissingFileGivesFalse)
{
    EXPECT_FALSE(KillFile(QStringLiteral("C:\\missing.txt")));
    EXPECT_FALSE(KillFile(QStringLiteral("C:\\missing\\*.txt")));
    // A missing file, a wildcard in a missing folder and an empty name all give false, not an
    // error.
    EXPECT_FALSE(KillFile(QString()));
}

TEST_F(FileActions, KillFileDeletesANamedFileQuotedOrNot)
{
    makeFile(onC("a.txt"));
    makeFile(onC("Program Files/b.txt"));
    EXPECT_TRUE(KillFile(QStringLiteral("C:\\a.txt")));
    // Surrounding quotes are removed, so a path with a space can be given quoted.
    EXPECT_TRUE(KillFile(QStringLiteral("\"C:\\Program Files\\b.txt\"")));
    EXPECT_FALSE(exists(onC("a.txt")));
    EXPECT_FALSE(exists(onC("Program Files/b.txt")));
}

TEST_F(FileActions, KillFileWithAWildcardDeletesTheMatches)
{
    makeFile(onC("Work/one.tmp"));
    makeFile(onC("Work/two.TMP"));
    makeFile(onC("Work/keep.txt"));
    // "*.tmp" also matches two.TMP: the match ignores letter case.
    EXPECT_TRUE(KillFile(QStringLiteral("C:\\Work\\*.tmp")));
    EXPECT_FALSE(exists(onC("Work/one.tmp")));
    EXPECT_FALSE(exists(onC("Work/two.TMP")));
    EXPECT_TRUE(exists(onC("Work/keep.txt")));
    // The second call finds no match left and gives false.
    EXPECT_FALSE(KillFile(QStringLiteral("C:\\Work\\*.tmp")));
}

TEST_F(FileActions, KillFileOfAReadOnlyFileRaisesAndKeepsIt)
{
    makeFile(onC("ro.txt"));
    makeReadOnly(onC("ro.txt"));
    // A read-only file raises instead of giving false, and it is kept.
    EXPECT_THROW(KillFile(QStringLiteral("C:\\ro.txt")), rt::RuntimeError);
    EXPECT_TRUE(exists(onC("ro.txt")));
}

TEST_F(FileActions, KillFileLeavesFoldersAndHiddenFiles)
{
    makeFolder(onC("Folder"));
    makeFile(onC(".hidden"));
    // Folders and dot-named hidden files are not deleted and give false.
    EXPECT_FALSE(KillFile(QStringLiteral("C:\\Folder")));
    EXPECT_FALSE(KillFile(QStringLiteral("C:\\.hidden")));
    EXPECT_TRUE(exists(onC("Folder")));
    EXPECT_TRUE(exists(onC(".hidden")));
}

TEST_F(FileActions, CreateTempWorkNameNamesNothingInTheTemporaryFolder)
{
    // Only a name is made: nothing is created, and the temporary folder stays empty.
    const QString name = CreateTempWorkName();
    ASSERT_FALSE(name.isEmpty());
    const QString host = fs::toHostPath(name);
    EXPECT_EQ(QFileInfo(host).absolutePath(), QDir(env.tempFolder()).absolutePath());
    EXPECT_TRUE(QFileInfo(host).fileName().startsWith(QStringLiteral("DSK")));
    EXPECT_FALSE(exists(host));
    EXPECT_TRUE(QDir(env.tempFolder()).isEmpty());
}

TEST_F(FileActions, CreateTempWorkNameWithoutATemporaryFolderIsEmpty)
{
    // TEMP names a folder that does not exist, so no name can be made.
    qputenv("TEMP", QDir(env.root()).filePath(QStringLiteral("missing")).toLocal8Bit());
    EXPECT_EQ(CreateTempWorkName(), QString());
}

TEST_F(FileActions, GetWindowsDirIsTheSystemsWindowsFolder)
{
    makeFolder(onC("WINNT"));
    // The variable holds a host path; the result comes back in drive form.
    qputenv("TANDREL_WINDIR", onC("WINNT").toLocal8Bit());
    EXPECT_EQ(GetWindowsDir(), QStringLiteral("C:\\WINNT"));
}

TEST_F(FileActions, IsWindowsNT)
{
    EXPECT_TRUE(IsWindowsNT());
}

TEST_F(FileActions, WriteFileNowReplacesTheFileWithTheTextInTheSystemCodePage)
{
    com::registerBuiltinClass(SystemTasks::classInfo());
    makeFile(onC("Out/out.txt"), "an older and much longer content");
    const QString text = QStringLiteral("caf\u00e9 \u20ac\r\nline");
    EXPECT_EQ(WriteFileNow(QStringLiteral("\"C:\\Out\\out.txt\""), text), text);
    // The text is written in the system code page: é becomes byte E9 and € becomes byte 80. CRLF
    // is kept, the longer old content is cut off, and the call returns the text it wrote.
    EXPECT_EQ(env.readFile(onC("Out/out.txt")), QByteArray("caf\xe9 \x80\r\nline"));
    EXPECT_EQ(WriteFileNow(QStringLiteral("C:\\Out\\new.txt"), QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(env.readFile(onC("Out/new.txt")), "abc");
}

TEST_F(FileActions, WriteFileNowFailuresRaise)
{
    com::registerBuiltinClass(SystemTasks::classInfo());
    makeFile(onC("ro.txt"), "keep");
    makeReadOnly(onC("ro.txt"));
    // A read-only target raises and keeps its content; a missing folder raises as well.
    EXPECT_THROW(WriteFileNow(QStringLiteral("C:\\ro.txt"), QStringLiteral("x")), rt::RuntimeError);
    EXPECT_EQ(env.readFile(onC("ro.txt")), "keep");
    EXPECT_THROW(WriteFileNow(QStringLiteral("C:\\Missing\\x.txt"), QStringLiteral("x")), rt::RuntimeError);
}

TEST_F(FileActions, CheckWritableFollowsTheOwnersWriteBit)
{
    com::registerBuiltinClass(SystemTasks::classInfo());
    makeFile(onC("rw.txt"));
    makeFile(onC("ro.txt"));
    makeReadOnly(onC("ro.txt"));
    EXPECT_TRUE(CheckWritable(QStringLiteral("C:\\rw.txt")));
    // A quoted path works; a missing file gives false.
    EXPECT_TRUE(CheckWritable(QStringLiteral("\"C:\\rw.txt\"")));
    EXPECT_FALSE(CheckWritable(QStringLiteral("C:\\ro.txt")));
    EXPECT_FALSE(CheckWritable(QStringLiteral("C:\\missing.txt")));
}

TEST_F(FileActions, SystemTasksActionsWithoutTheComponentRaise)
{
    makeFile(onC("rw.txt"));
    EXPECT_THROW(CheckWritable(QStringLiteral("C:\\rw.txt")), rt::RuntimeError);
    EXPECT_THROW(WriteFileNow(QStringLiteral("C:\\rw.txt"), QStringLiteral("x")), rt::RuntimeError);
    // The file still holds the content makeFile gave it.
    EXPECT_EQ(env.readFile(onC("rw.txt")), "data");
}

TEST_F(FileActions, IsObjectSet)
{
    QObject object;
    EXPECT_TRUE(IsObjectSet(&object));
    EXPECT_FALSE(IsObjectSet(nullptr));
}

}  // namespace
