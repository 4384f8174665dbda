/*
 * Checks the script engine's file routines against a fixed tree on drive C: which names FileExists
 * and DirExists accept, how GetTempDir finds the temporary folder and when it falls back to
 * C:\temp, and what MakeTempFileName creates. Each test gets a fresh TestEnvironment, and SetUp
 * fills its drive C folder before any routine is called. Tests that change TEMP do so through the
 * process environment before calling the routine.
 */
#include "platform/fs/Drives.h"
#include "platform/testing/TestEnvironment.h"
#include "script_engine/FileRoutines.h"
#include "script_engine/tests/Printing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// C:\Work\Plain.txt, C:\Work\.hidden, C:\Work\Sub\, C:\Work\.secret\ and C:\Work\Folder.dat\.
class FileRoutines : public ::testing::Test {
protected:
    // Work gets two files and three folders. One name starts with a dot and one folder has a
    // file-like extension, so the table can tell hidden names and folder-only matches apart.
    void SetUp() override
    {
        // env.drive gives the host folder that stands for C:, so the relative paths below reach
        // the routines as C:\Work\....
        const QDir c(env.drive(u'C'));
        env.writeFile(c.filePath(QStringLiteral("Work/Plain.txt")), "x");
        env.writeFile(c.filePath(QStringLiteral("Work/.hidden")), "x");
        c.mkpath(QStringLiteral("Work/Sub"));
        c.mkpath(QStringLiteral("Work/.secret"));
        c.mkpath(QStringLiteral("Work/Folder.dat"));
        fs::resetDrives();
    }

    testing_support::TestEnvironment env;
};

struct ExistsCase {
    const char* name;
    bool file;   // FileExists
    bool dir;    // DirExists
    friend void PrintTo(const ExistsCase& c, std::ostream* os) { printText(c.name, os); }
};

class Exists : public FileRoutines, public ::testing::WithParamInterface<ExistsCase> {};

TEST_P(Exists, FileAndDir)
{
    const QString name = QString::fromUtf8(GetParam().name);
    EXPECT_EQ(FileExists(name), GetParam().file);
    EXPECT_EQ(DirExists(name), GetParam().dir);
}

// The table expects DirExists to be true for a plain file too, wildcards to match through both
// routines, names starting with a dot to be found by neither, and case to be ignored.
INSTANTIATE_TEST_SUITE_P(Table, Exists, ::testing::Values(
    ExistsCase{"C:\\Work\\Plain.txt", true, true},
    ExistsCase{"c:\\work\\PLAIN.TXT", true, true},
    ExistsCase{"\"C:\\Work\\Plain.txt\"", true, false},   // only FileExists strips quotes
    ExistsCase{"\"C:\\Work\\Plain.txt", false, false},
    ExistsCase{"C:\\Work\\*.txt", true, true},
    ExistsCase{"C:\\Work\\Pl?in.*", true, true},
    ExistsCase{"C:\\Work\\*.dat", false, true},            // matches only a folder
    ExistsCase{"C:\\Work\\.hidden", false, false},
    ExistsCase{"C:\\Work\\Sub", false, true},
    ExistsCase{"C:\\Work\\Sub\\", false, true},
    ExistsCase{"C:\\Work\\.secret", false, false},
    ExistsCase{"C:\\Work\\Missing", false, false},
    ExistsCase{"C:\\", false, true},
    ExistsCase{"C:", false, true},
    ExistsCase{"", false, false},
    ExistsCase{"\"\"", false, false}),
    [](const auto& info) { return textName(info.param.name); });

TEST_F(FileRoutines, TempDirIsTheTemporaryFolderWithItsSeparator)
{
    const QString dir = GetTempDir();
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_TRUE(dir.endsWith(u'/') || dir.endsWith(u'\\')) << dir.toStdString();
    EXPECT_EQ(QFileInfo(fs::toHostPath(dir)).canonicalFilePath(), QFileInfo(env.tempFolder()).canonicalFilePath());
}

// A folder name that does not fit the system call's buffer gives no answer from it.
TEST_F(FileRoutines, TempDirFallsBackToCTemp)
{
    // An existing C:\temp is used only once the system answer fails; before that folder is made,
    // the result is empty.
    qputenv("TEMP", QByteArray("/") + QByteArray(300, 'x'));
    EXPECT_EQ(GetTempDir(), QString());
    QDir(env.drive(u'C')).mkpath(QStringLiteral("temp"));
    EXPECT_EQ(GetTempDir(), QStringLiteral("C:\\temp\\"));
}

TEST_F(FileRoutines, TempFileIsNewEmptyAndPrivate)
{
    const QString first = MakeTempFileName();
    const QString second = MakeTempFileName();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    const QFileInfo info(fs::toHostPath(first));
    EXPECT_TRUE(info.isFile());
    EXPECT_EQ(info.size(), 0);
    EXPECT_TRUE(info.fileName().startsWith(QLatin1StringView("DSK"))) << info.fileName().toStdString();
    EXPECT_EQ(QFileInfo(info.absolutePath()).canonicalFilePath(), QFileInfo(env.tempFolder()).canonicalFilePath());
    // No group or other read or write bit may be set on the new file; the owner's bits are not
    // checked.
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

TEST_F(FileRoutines, TempFileInAMissingFolderIsEmpty)
{
    // A TEMP that names a folder which does not exist leaves nowhere to create the file, so the
    // name comes back empty.
    qputenv("TEMP", QDir(env.root()).filePath(QStringLiteral("gone")).toLocal8Bit());
    EXPECT_EQ(MakeTempFileName(), QString());
}

}  // namespace
