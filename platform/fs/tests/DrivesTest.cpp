/*
 * Checks how Windows-style paths map to host paths under a test root holding drive folders "c" and
 * "d". Name lookup ignores case, including beyond ASCII, and keeps names that match nothing as
 * written. Each drive remembers its own current folder, and the process's working folder follows
 * the current drive. The drive mapping is read from TANDREL_DRIVES, and every test expects an
 * unmapped drive or a missing folder to raise an error.
 */
#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/testing/ErrorNumber.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using testing_support::errorOf;
using testing_support::TestEnvironment;

class DrivesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The drive folders are named in lower case, and File.TXT gives a mixed-case name for the
        // lookups to find.
        for (const char* folder : {"c/Work/Old", "c/Data", "c/Dup", "d/Stuff"})
            QDir(env.root()).mkpath(QString::fromLatin1(folder));
        env.writeFile(c("Work/Old/File.TXT"), "x");
        // Two names that differ only in case make a folder where a lookup ignoring case is
        // ambiguous.
        env.writeFile(c("Dup/abc"), "lower");
        env.writeFile(c("Dup/ABC"), "upper");
        // Called after the layout is made, so each test starts from the drive state this layout
        // gives.
        fs::resetDrives();
    }

    QString c(const QString& rest) const { return env.drive('C') + u'/' + rest; }
    QString d(const QString& rest) const { return env.drive('D') + u'/' + rest; }

    TestEnvironment env;
};

TEST_F(DrivesTest, MapsPathsToHostPaths)
{
    // Makes C:\Work the folder that relative paths and a bare "C:" resolve against.
    fs::changeFolder(QStringLiteral("C:\\Work"));
    // Among the cases, ".." stops at the drive root, "C:old" is relative to C's folder, and a
    // trailing separator is dropped. Names past the first missing one keep their case as written,
    // for example OLD after Missing.
    const struct {
        const char* path;
        QString host;
    } cases[] = {
        {"C:\\Work\\Old\\File.TXT", c("Work/Old/File.TXT")},
        {"c:\\work\\old\\file.txt", c("Work/Old/File.TXT")},
        {"C:/work/OLD/file.txt", c("Work/Old/File.TXT")},
        {"C:\\Work\\..\\data", c("Data")},
        {"C:\\..\\..\\Data", c("Data")},
        {"Old\\file.txt", c("Work/Old/File.TXT")},
        {".\\old/.\\FILE.txt", c("Work/Old/File.TXT")},
        {"..\\DATA", c("Data")},
        {"\\data", c("Data")},
        {"C:", c("Work")},
        {"C:old", c("Work/Old")},
        {"C:\\Dup\\abc", c("Dup/abc")},
        {"C:\\dup\\ABC", c("Dup/ABC")},
        {"C:\\Dup\\Abc", c("Dup/Abc")},   // two names match ignoring case: none is taken
        {"C:\\Missing\\file.txt", c("Missing/file.txt")},
        {"C:\\work\\Missing\\OLD", c("Work/Missing/OLD")},
        {"d:\\STUFF\\", d("Stuff")},
        {"D:", env.drive('D')},
        {"C:\\", env.drive('C')},
    };
    for (const auto& test : cases)
        EXPECT_EQ(fs::toHostPath(QString::fromLatin1(test.path)), test.host) << test.path;
    // A host path stands as it is, and its names are looked up the same way.
    EXPECT_EQ(fs::toHostPath(env.root() + QStringLiteral("/C/work/../DATA")), c("Data"));
    // The line before finds folder "c" under the name "C" by ignoring case. Here nothing exists,
    // yet each backslash still becomes "/".
    EXPECT_EQ(fs::toHostPath(QStringLiteral("/no/such\\place")), QStringLiteral("/no/such/place"));
    env.writeFile(c(QStringLiteral("\u00C4rger")), "x");
    // Case is ignored beyond ASCII as well: "ä" finds "Ä".
    EXPECT_EQ(fs::toHostPath(QStringLiteral("C:\\\u00E4RGER")), c(QStringLiteral("\u00C4rger")));
}

// A drive needs an ASCII letter and a colon in the first two places. A bare drive is exactly those
// two, so "Ä:", " C:" and UNC paths do not qualify.
TEST(DriveNames, APathBeginsWithADriveWhenAnAsciiLetterAndAColonLead)
{
    const struct {
        const char16_t* path;
        bool startsWithDrive;
        bool isBareDrive;
    } cases[] = {
        {u"C:", true, true},          {u"d:", true, true},          {u"C:\\", true, false},
        {u"c:name", true, false},     {u"Z:/x", true, false},       {u"", false, false},
        {u"C", false, false},         {u":", false, false},         {u"1:", false, false},
        {u"ab:", false, false},       {u"\\\\server\\share", false, false},
        {u"/host", false, false},     {u"\u00c4:", false, false},   {u" C:", false, false},
    };
    for (const auto& test : cases) {
        const QString path = QString::fromUtf16(test.path);
        EXPECT_EQ(fs::startsWithDrive(path), test.startsWithDrive) << path.toStdString();
        EXPECT_EQ(fs::isBareDrive(path), test.isBareDrive) << path.toStdString();
    }
}

TEST_F(DrivesTest, GivesFullWindowsFormsWithoutTheDisk)
{
    fs::changeFolder(QStringLiteral("C:\\Work"));
    fs::changeFolder(QStringLiteral("D:\\Stuff"));
    // None of a, b or x exists, yet they all appear: full forms come from the names alone, with
    // doubled and trailing separators dropped.
    const struct {
        const char* path;
        const char* full;
    } cases[] = {
        {"old\\..\\x", "C:\\Work\\x"},
        {"D:x\\y", "D:\\Stuff\\x\\y"},
        {"d:/a//b/", "D:\\a\\b"},
        {"\\", "C:\\"},
        {"C:", "C:\\Work"},
        {"..\\..\\..", "C:\\"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(fs::toFullPath(QString::fromLatin1(test.path)), QString::fromLatin1(test.full)) << test.path;
}

TEST_F(DrivesTest, GivesWindowsFormsOfHostPaths)
{
    EXPECT_EQ(fs::toWindowsPath(c("Work/Old")), QStringLiteral("C:\\Work\\Old"));
    // A drive root keeps its trailing backslash, and ".." is applied before mapping.
    EXPECT_EQ(fs::toWindowsPath(env.drive('D')), QStringLiteral("D:\\"));
    EXPECT_EQ(fs::toWindowsPath(d("a/../b/")), QStringLiteral("D:\\b"));
    // A sibling whose name merely begins with the drive root's path is no drive path; a root
    // matches only at a name boundary.
    EXPECT_EQ(fs::toWindowsPath(env.drive('C') + QStringLiteral("x")), env.drive('C') + QStringLiteral("x"));
    EXPECT_EQ(fs::toWindowsPath(QStringLiteral("/elsewhere/x")), QStringLiteral("/elsewhere/x"));
}

TEST_F(DrivesTest, TheLongestDriveRootWins)
{
    // E's root lies inside C's, so a path under Work maps to E and one outside it maps to C.
    qputenv("TANDREL_DRIVES", QStringLiteral("C=%1;E=%2").arg(env.drive('C'), c("Work")).toLocal8Bit());
    fs::resetDrives();
    EXPECT_EQ(fs::toWindowsPath(c("Work/Old")), QStringLiteral("E:\\Old"));
    EXPECT_EQ(fs::toWindowsPath(c("Data")), QStringLiteral("C:\\Data"));
    EXPECT_EQ(fs::toHostPath(QStringLiteral("e:\\old")), c("Work/Old"));
}

TEST_F(DrivesTest, UnmappedDrivesAreUnavailable)
{
    // Drive letters are accepted in either case.
    EXPECT_FALSE(fs::isDriveMapped('E'));
    EXPECT_TRUE(fs::isDriveMapped('d'));
    EXPECT_EQ(errorOf([] { fs::toHostPath(QStringLiteral("E:\\x")); }), rt::err::DeviceUnavailable);
    EXPECT_EQ(errorOf([] { fs::toFullPath(QStringLiteral("e:x")); }), rt::err::DeviceUnavailable);
    EXPECT_EQ(errorOf([] { fs::changeDrive('E'); }), rt::err::DeviceUnavailable);
    EXPECT_EQ(errorOf([] { fs::currentFolder('E'); }), rt::err::DeviceUnavailable);
    EXPECT_EQ(errorOf([] { fs::changeFolder(QStringLiteral("E:\\")); }), rt::err::DeviceUnavailable);
    // A UNC path maps to no drive and raises PathNotFound rather than DeviceUnavailable.
    EXPECT_EQ(errorOf([] { fs::toHostPath(QStringLiteral("\\\\server\\share")); }), rt::err::PathNotFound);
}

TEST_F(DrivesTest, DrivesDefaultToTheHostRootAndIgnoreMalformedEntries)
{
    qunsetenv("TANDREL_DRIVES");
    fs::resetDrives();
    EXPECT_EQ(fs::toHostPath(c("Work")), c("Work"));
    EXPECT_EQ(fs::toWindowsPath(QStringLiteral("/usr/lib")), QStringLiteral("C:\\usr\\lib"));
    EXPECT_EQ(fs::toHostPath(QStringLiteral("C:\\")), QStringLiteral("/"));

    // "C=relative" (not absolute) and "Q" (no "=") are skipped. With C unmapped, D becomes the
    // current drive and "stuff" resolves from its root.
    qputenv("TANDREL_DRIVES", QStringLiteral("C=relative;Q;D=%1").arg(env.drive('D')).toLocal8Bit());
    fs::resetDrives();
    EXPECT_FALSE(fs::isDriveMapped('C'));
    EXPECT_EQ(fs::currentDrive(), QChar(u'D'));
    EXPECT_EQ(fs::toHostPath(QStringLiteral("stuff")), d("Stuff"));
}

TEST_F(DrivesTest, StartsAtTheRootOfCWhenStartedOutsideEveryDrive)
{
    // The drive state expects C's root as current, D at its root too, and the process's working
    // folder moved to C's host folder.
    EXPECT_EQ(fs::currentDrive(), QChar(u'C'));
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("C:\\"));
    EXPECT_EQ(fs::currentFolder('d'), QStringLiteral("D:\\"));
    EXPECT_EQ(QDir::currentPath(), env.drive('C'));
}

TEST_F(DrivesTest, StartsInTheWorkingFolderWhenItLiesInADrive)
{
    // Set before resetDrives, which is where the drive state takes the working folder into
    // account.
    ASSERT_TRUE(QDir::setCurrent(d("Stuff")));
    fs::resetDrives();
    EXPECT_EQ(fs::currentDrive(), QChar(u'D'));
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("D:\\Stuff"));
    EXPECT_EQ(fs::currentFolder('C'), QStringLiteral("C:\\"));
}

TEST_F(DrivesTest, KeepsOneCurrentFolderPerDriveAndTheProcessFollows)
{
    // The names take their case from the disk, and the process's folder moves with the current
    // drive.
    fs::changeFolder(QStringLiteral("c:\\work\\old"));
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("C:\\Work\\Old"));
    EXPECT_EQ(QDir::currentPath(), c("Work/Old"));

    // Another drive's folder changes without changing the drive or the process's folder.
    fs::changeFolder(QStringLiteral("D:\\stuff"));
    EXPECT_EQ(fs::currentDrive(), QChar(u'C'));
    EXPECT_EQ(fs::currentFolder('D'), QStringLiteral("D:\\Stuff"));
    EXPECT_EQ(QDir::currentPath(), c("Work/Old"));

    // Changing drive moves the process to that drive's remembered folder.
    fs::changeDrive('d');
    EXPECT_EQ(fs::currentDrive(), QChar(u'D'));
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("D:\\Stuff"));
    EXPECT_EQ(QDir::currentPath(), d("Stuff"));

    fs::changeDrive('C');
    fs::changeFolder(QStringLiteral(".."));
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("C:\\Work"));
    EXPECT_EQ(QDir::currentPath(), c("Work"));
}

TEST_F(DrivesTest, RefusesFoldersThatAreNotThere)
{
    fs::changeFolder(QStringLiteral("C:\\Work"));
    // Refused are a missing folder, a file, a host path and an ambiguous name, each with
    // PathNotFound.
    for (const QString& path : {QStringLiteral("C:\\Nope"), QStringLiteral("C:\\Work\\Old\\File.TXT"),
                                QStringLiteral("/"), QStringLiteral("C:\\Dup\\Abc")})
        EXPECT_EQ(errorOf([&] { fs::changeFolder(path); }), rt::err::PathNotFound) << qPrintable(path);
    // A refused change leaves both the drive's folder and the process's folder where they were.
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("C:\\Work"));
    EXPECT_EQ(QDir::currentPath(), c("Work"));
}

TEST_F(DrivesTest, ADriveWhoseFolderWentAwayStartsAgainAtItsRoot)
{
    QDir(env.root()).mkpath(QStringLiteral("d/Gone"));
    fs::changeFolder(QStringLiteral("D:\\Gone"));
    ASSERT_TRUE(QDir(env.root()).rmdir(QStringLiteral("d/Gone")));
    // The remembered folder no longer exists, so the change falls back to the drive's root instead
    // of failing.
    fs::changeDrive('D');
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("D:\\"));
    EXPECT_EQ(QDir::currentPath(), env.drive('D'));
}

}  // namespace
