/*
 * Exercises the folder actions on a set of test drives: removing and making folders, drive-letter
 * checks, changing and entering folders, and the two tree deletions. The fixture's onC and onD
 * give host paths under drives C: and D:. The tests fill these before calling an action and
 * inspect them afterwards. The current drive and folder are state shared by the actions, so
 * several tests set them with fs::changeFolder first and check that a deletion left them where
 * they were. DeleteTree reports refusals by raising rt::RuntimeError, while DeleteTreeChecked
 * leaves unsuitable paths alone without raising, except for a name holding a backslash.
 */
#include "script_engine/FolderActions.h"

#include "components/system_tasks/SystemTasks.h"
#include "platform/com/Com.h"
#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/text/VbString.h"
#include "script_engine/tests/ActionsFixture.h"
#include "script_engine/tests/Printing.h"

#include <QFile>

namespace {

using FolderActions = ActionsTest;

// A folder holding a file, a missing name, a plain file and an unknown drive letter each give
// false and leave the disk as it was.
TEST_F(FolderActions, RemoveDirRemovesOnlyAnExistingEmptyFolder)
{
    makeFolder(onC("Empty"));
    makeFile(onC("Full/a.txt"));
    makeFile(onC("plain.txt"));
    EXPECT_TRUE(RemoveDir(QStringLiteral("C:\\Empty")));
    EXPECT_FALSE(exists(onC("Empty")));
    EXPECT_FALSE(RemoveDir(QStringLiteral("C:\\Full")));
    EXPECT_TRUE(exists(onC("Full/a.txt")));
    EXPECT_FALSE(RemoveDir(QStringLiteral("C:\\Missing")));
    EXPECT_FALSE(RemoveDir(QStringLiteral("C:\\plain.txt")));
    EXPECT_TRUE(exists(onC("plain.txt")));
    EXPECT_FALSE(RemoveDir(QStringLiteral("Q:\\Empty")));
}

// A second call on the existing folder is still true. A missing parent raises instead of returning
// false, and nothing is created on the way.
TEST_F(FolderActions, MakeDirNowMakesOneLevelAndIsAlwaysTrue)
{
    EXPECT_TRUE(MakeDirNow(QStringLiteral("C:\\New")));
    EXPECT_TRUE(QFileInfo(onC("New")).isDir());
    EXPECT_TRUE(MakeDirNow(QStringLiteral("C:\\New")));
    EXPECT_THROW(MakeDirNow(QStringLiteral("C:\\Missing\\Deeper")), rt::RuntimeError);
    EXPECT_FALSE(exists(onC("Missing")));
}

// MakeDirRun depends on the SystemTasks class being registered. The quotes around the argument are
// dropped, and all three missing levels are made in one call.
TEST_F(FolderActions, MakeDirRunMakesTheWholePathThroughTheSystemTasks)
{
    com::registerBuiltinClass(SystemTasks::classInfo());
    MakeDirRun(QStringLiteral("\"C:\\One\\Two\\Three\""));
    EXPECT_TRUE(QFileInfo(onC("One/Two/Three")).isDir());
}

// Without that registration, creation fails with CantCreateObject before any folder is made.
TEST_F(FolderActions, MakeDirRunWithoutTheSystemTasksRaises)
{
    try {
        MakeDirRun(QStringLiteral("C:\\One"));
        FAIL() << "no error";
    } catch (const rt::RuntimeError& error) {
        EXPECT_EQ(error.number(), rt::err::CantCreateObject);
    }
    EXPECT_FALSE(exists(onC("One")));
}

// A drive letter counts only when one letter and a colon are followed by at least one more
// character. "C:" alone, two letters before the colon and a server share all give false.
TEST_F(FolderActions, HasDriveLetter)
{
    EXPECT_TRUE(HasDriveLetter(QStringLiteral("C:\\x")));
    EXPECT_TRUE(HasDriveLetter(QStringLiteral("d:x")));
    EXPECT_FALSE(HasDriveLetter(QStringLiteral("C:")));
    EXPECT_FALSE(HasDriveLetter(QStringLiteral("C")));
    EXPECT_FALSE(HasDriveLetter(QStringLiteral("")));
    EXPECT_FALSE(HasDriveLetter(QStringLiteral("ab:")));
    EXPECT_FALSE(HasDriveLetter(QStringLiteral("\\\\server\\share")));
}

// The quotes are dropped before the path is used, and both the drive and the folder change.
TEST_F(FolderActions, ChangeDirInQuotesChangesDriveAndFolder)
{
    makeFolder(onD("Data"));
    EXPECT_TRUE(ChangeDir(QStringLiteral("\"D:\\Data\"")));
    EXPECT_EQ(fs::currentDrive(), u'D');
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("D:\\Data"));
}

TEST_F(FolderActions, ChangeDirFailures)
{
    makeFolder(onC("Work"));
    ASSERT_TRUE(ChangeDir(QStringLiteral("C:\\Work")));
    // The first letter names no drive: nothing changes.
    EXPECT_FALSE(ChangeDir(QStringLiteral("Work")));
    // An unknown drive letter and an empty string fail the same way and leave C:\Work current.
    EXPECT_FALSE(ChangeDir(QStringLiteral("Q:\\Work")));
    EXPECT_FALSE(ChangeDir(QString()));
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("C:\\Work"));
    // A missing folder on another drive: the drive has changed, its folder has not.
    EXPECT_FALSE(ChangeDir(QStringLiteral("D:\\Missing")));
    EXPECT_EQ(fs::currentDrive(), u'D');
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("D:\\"));
}

struct EnterCase {
    const char16_t* path;
    bool entered;
    friend void PrintTo(const EnterCase& c, std::ostream* os) { printText(c.path, os); }
};

class EnterDir : public ActionsTest, public ::testing::WithParamInterface<EnterCase> {};

// The table expects success for the two C: folders in any case. It expects failure for a relative
// name, a forward slash, a trailing "..", the existing D:\Data, a bare drive and an unknown drive.
TEST_P(EnterDir, ComparesTheFolderReadBack)
{
    makeFolder(onC("Work/Sub"));
    makeFolder(onD("Data"));
    EXPECT_EQ(EnterDirChecked(QString::fromUtf16(GetParam().path)), GetParam().entered);
}

INSTANTIATE_TEST_SUITE_P(Table, EnterDir, ::testing::Values(
    EnterCase{u"C:\\Work", true},
    EnterCase{u"c:\\work\\sub", true},
    EnterCase{u"Work", false},
    EnterCase{u"C:/Work", false},
    EnterCase{u"C:\\Work\\Sub\\..", false},
    EnterCase{u"D:\\Data", false},
    EnterCase{u"C:\\Missing", false},
    EnterCase{u"C:", false},
    EnterCase{u"Q:\\Work", false}),
    [](const auto& info) { return textName(info.param.path); });

// A folder with no entries is still removed but gives false. The relative name is taken against
// the current folder C:\Work, which stays current.
TEST_F(FolderActions, DeleteTreeOfAnEmptyFolderRemovesItAndGivesFalse)
{
    makeFolder(onC("Work/Old"));
    fs::changeFolder(QStringLiteral("C:\\Work"));
    EXPECT_FALSE(DeleteTree(QStringLiteral("Old")));
    EXPECT_FALSE(exists(onC("Work/Old")));
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("C:\\Work"));
}

// Files, whose only entry is a file, gives true; Folders, whose only entry is an empty folder,
// gives false as in the test above; Nested gives true. A trailing backslash is accepted, and the
// current folder stays at its starting C:\.
TEST_F(FolderActions, DeleteTreeGivesTheResultOfTheLastEntry)
{
    makeFile(onC("Files/a.txt"));
    makeFolder(onC("Folders/Empty"));
    makeFile(onC("Nested/Inner/b.txt"));
    EXPECT_TRUE(DeleteTree(QStringLiteral("C:\\Files\\")));
    EXPECT_FALSE(DeleteTree(QStringLiteral("C:\\Folders")));
    EXPECT_TRUE(DeleteTree(QStringLiteral("C:\\Nested")));
    for (const char* name : {"Files", "Folders", "Nested"})
        EXPECT_FALSE(exists(onC(QString::fromLatin1(name)))) << name;
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("C:\\"));
}

// Names such as "...", "b:." and "d.." are ordinary folders here, not the current or parent
// folder, and are deleted with the rest.
TEST_F(FolderActions, DeleteTreeDeletesFoldersWhoseNamesOnlyEndInDots)
{
    makeFile(onC("Work/Old/.../a.txt"));
    makeFile(onC("Work/Old/b:./c.txt"));
    makeFile(onC("Work/Old/d../e.txt"));
    EXPECT_TRUE(DeleteTree(QStringLiteral("C:\\Work\\Old")));
    EXPECT_FALSE(exists(onC("Work/Old")));
}

// A read-only file and names starting with a dot, also one level down, do not stop the deletion.
// Only Old goes; Work stays.
TEST_F(FolderActions, DeleteTreeDeletesReadOnlyAndHiddenFiles)
{
    makeFile(onC("Work/Old/ro.txt"));
    makeReadOnly(onC("Work/Old/ro.txt"));
    makeFile(onC("Work/Old/.hidden"));
    makeFile(onC("Work/Old/Sub/.also"));
    EXPECT_TRUE(DeleteTree(QStringLiteral("C:\\Work\\Old")));
    EXPECT_FALSE(exists(onC("Work/Old")));
    EXPECT_TRUE(exists(onC("Work")));
}

// Both a drive path and the host path of a folder on D: are accepted. Deleting there does not move
// the current folder off C:\Work.
TEST_F(FolderActions, DeleteTreeOnAnotherDriveDeletesOnlyThatFolder)
{
    makeFile(onC("Work/keep.txt"));
    makeFile(onD("Data/Old/a.txt"));
    makeFile(onD("Data/Host/b.txt"));
    fs::changeFolder(QStringLiteral("C:\\Work"));
    EXPECT_TRUE(DeleteTree(QStringLiteral("D:\\Data\\Old")));
    EXPECT_TRUE(DeleteTree(onD("Data/Host")));
    EXPECT_FALSE(exists(onD("Data/Old")));
    EXPECT_FALSE(exists(onD("Data/Host")));
    EXPECT_TRUE(exists(onC("Work/keep.txt")));
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("C:\\Work"));
}

TEST_F(FolderActions, DeleteTreeOfAMissingFolderRaises)
{
    EXPECT_THROW(DeleteTree(QStringLiteral("C:\\Missing")), rt::RuntimeError);
}

class DeleteTreeRefuses : public ActionsTest, public ::testing::WithParamInterface<const char16_t*> {};

// Every entry resolves to a drive root or to the current folder C:\Work. For example, "C:\Work\.."
// is C:\, "..\Work\." from C:\Work is C:\Work itself, and "C:." is C:'s current folder. Each
// raises PathFileAccessError before anything is deleted.
TEST_P(DeleteTreeRefuses, RootsAndTheCurrentFolder)
{
    makeFile(onC("Work/keep.txt"));
    makeFile(onD("keep.txt"));
    fs::changeFolder(QStringLiteral("C:\\Work"));
    try {
        DeleteTree(QString::fromUtf16(GetParam()));
        FAIL() << "no error";
    } catch (const rt::RuntimeError& error) {
        EXPECT_EQ(error.number(), rt::err::PathFileAccessError);
    }
    EXPECT_TRUE(exists(onC("Work/keep.txt")));
    EXPECT_TRUE(exists(onD("keep.txt")));
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("C:\\Work"));
}

INSTANTIATE_TEST_SUITE_P(Table, DeleteTreeRefuses, ::testing::Values(
    u"", u".", u"..", u"C:", u"C:\\", u"D:", u"D:\\", u"\\", u"/", u"C:\\Work\\..", u"C:\\Work\\..\\", u"./",
    u".\\.", u"C:.", u"C:..\\", u"..\\Work\\.", u"D:\\."),
    [](const auto& info) { return textName(info.param); });

// The host folder that stands for D:'s root is refused just as "D:\" is.
TEST_F(FolderActions, DeleteTreeRefusesTheHostPathOfADriveRoot)
{
    makeFile(onD("keep.txt"));
    EXPECT_THROW(DeleteTree(env.drive(u'D')), rt::RuntimeError);
    EXPECT_TRUE(exists(onD("keep.txt")));
}

// Both trees hold a link to a folder and a link to a read-only file outside them. Afterwards the
// links are gone, but the targets, and the read-only bit on lone.txt, are untouched.
TEST_F(FolderActions, TreeDeletionsRemoveLinksButNotWhatTheyPointAt)
{
    makeFile(onD("Outside/precious.txt"));
    makeFile(onD("lone.txt"));
    for (const char* tree : {"Parse", "Run"}) {
        const QString root = onC(QString::fromLatin1(tree));
        makeFolder(root);
        ASSERT_TRUE(QFile::link(onD("Outside"), root + QStringLiteral("/folderlink")));
        ASSERT_TRUE(QFile::link(onD("lone.txt"), root + QStringLiteral("/filelink")));
    }
    makeReadOnly(onD("lone.txt"));
    DeleteTree(QStringLiteral("C:\\Parse"));
    DeleteTreeChecked(QStringLiteral("C:\\Run"));
    EXPECT_FALSE(exists(onC("Parse")));
    EXPECT_FALSE(exists(onC("Run")));
    EXPECT_TRUE(exists(onD("Outside/precious.txt")));
    EXPECT_TRUE(exists(onD("lone.txt")));
    EXPECT_FALSE(QFileInfo(onD("lone.txt")).permissions() & QFileDevice::WriteOwner);
}

// On this file system a name may hold a "\"; as a Windows-style path "..\victim.txt" inside
// Old would name Work's own victim.txt.
TEST_F(FolderActions, TreeDeletionsNeverReachOutThroughANameWithABackslash)
{
    makeFile(onC("Work/victim.txt"), "precious");
    makeFile(onC("Work/Old/..\\victim.txt"), "inside");
    makeFile(onC("Work/Old/a.txt"), "inside");
    // DeleteTree raises BadFileNameOrNumber before it deletes anything: the ordinary a.txt is
    // still there afterwards. DeleteTreeChecked raises as well.
    try {
        DeleteTree(QStringLiteral("C:\\Work\\Old"));
        FAIL() << "no error";
    } catch (const rt::RuntimeError& error) {
        EXPECT_EQ(error.number(), rt::err::BadFileNameOrNumber);
    }
    EXPECT_THROW(DeleteTreeChecked(QStringLiteral("C:\\Work\\Old")), rt::RuntimeError);
    EXPECT_EQ(env.readFile(onC("Work/victim.txt")), "precious");
    EXPECT_TRUE(exists(onC("Work/Old/a.txt")));
}

TEST_F(FolderActions, TreeDeletionsOfALinkLeaveWhatItPointsAt)
{
    makeFile(onD("Outside/precious.txt"));
    makeFolder(onC("Work"));
    ASSERT_TRUE(QFile::link(onD("Outside"), onC("Work/link")));
    // With a trailing backslash, DeleteTree refuses the link with PathFileAccessError. Without
    // one, DeleteTreeChecked returns and leaves both the link and its target.
    try {
        DeleteTree(QStringLiteral("C:\\Work\\link\\"));
        FAIL() << "no error";
    } catch (const rt::RuntimeError& error) {
        EXPECT_EQ(error.number(), rt::err::PathFileAccessError);
    }
    DeleteTreeChecked(QStringLiteral("C:\\Work\\link"));
    EXPECT_TRUE(exists(onD("Outside/precious.txt")));
    EXPECT_TRUE(exists(onC("Work/link")));
}

TEST_F(FolderActions, DeleteTreeCheckedDeletesTheFolderNamedNotOneThatDiffersInCase)
{
    // The host file system keeps Work/Old and WORK/OLD apart, and only the exact spelling is
    // deleted.
    makeFile(onC("Work/Old/a.txt"));
    makeFile(onC("WORK/OLD/b.txt"));
    DeleteTreeChecked(QStringLiteral("C:\\Work\\Old"));
    EXPECT_FALSE(exists(onC("Work/Old")));
    EXPECT_TRUE(exists(onC("WORK/OLD/b.txt")));
    // Neither spelling is the one written: the path names no folder for certain, and stays.
    DeleteTreeChecked(QStringLiteral("C:\\work\\old"));
    EXPECT_TRUE(exists(onC("WORK/OLD/b.txt")));
}

TEST_F(FolderActions, DeleteTreeCheckedCutsTheBackslashAndIgnoresCase)
{
    makeFile(onC("Work/Old/a.txt"));
    makeFile(onC("Work/Old/Sub/.hidden"));
    makeReadOnly(onC("Work/Old/a.txt"));
    // With only one folder matching in any case, the lower-case path with a trailing backslash
    // deletes it, read-only and dot-named files included. The current folder is left at the parent
    // and compared in upper case, so either spelling passes.
    DeleteTreeChecked(QStringLiteral("c:\\work\\old\\"));
    EXPECT_FALSE(exists(onC("Work/Old")));
    EXPECT_TRUE(exists(onC("Work")));
    EXPECT_EQ(text::toUpper(fs::currentFolder()), QStringLiteral("C:\\WORK"));
}

class DeleteTreeCheckedKeeps : public ActionsTest, public ::testing::WithParamInterface<const char16_t*> {};

// Each path is left alone without raising: a relative name, a root, a forward slash, a missing
// folder, and even the existing D:\Data.
TEST_P(DeleteTreeCheckedKeeps, RelativeRootAndOtherDrivePaths)
{
    makeFile(onC("Work/a.txt"));
    makeFile(onC("keep.txt"));
    makeFile(onD("Data/d.txt"));
    DeleteTreeChecked(QString::fromUtf16(GetParam()));
    EXPECT_TRUE(exists(onC("Work/a.txt")));
    EXPECT_TRUE(exists(onC("keep.txt")));
    EXPECT_TRUE(exists(onD("Data/d.txt")));
}

INSTANTIATE_TEST_SUITE_P(Table, DeleteTreeCheckedKeeps, ::testing::Values(
    u"Work", u"C:\\", u"C:", u"D:\\Data", u"C:/Work", u"C:\\Missing"),
    [](const auto& info) { return textName(info.param); });

}  // namespace
