/*
 * Tests the copy actions against the C: and D: drives that the ActionsTest fixture sets up.
 * XCopyDir and CopyTree copy a folder tree; CopyOneFile copies a single file. SetUp installs a
 * dialog answerer that records every message box and answers OK, so a test can check the exact
 * texts and icons and still run without a user. The tests check the returned flag, the bytes that
 * arrive, the boxes shown, and where the current drive and folder end. CopyOneFile failures are
 * checked as death tests because they end the process with ExitEndedAtOnce.
 */
#include "script_engine/CopyActions.h"

#include "platform/fs/Drives.h"
#include "platform/ui/Dialogs.h"
#include "script_engine/ExitStatus.h"
#include "script_engine/FailedStatements.h"
#include "script_engine/tests/ActionsFixture.h"
#include "script_engine/tests/Printing.h"

#include <QFile>
#include <QList>
#include <filesystem>

namespace {

class CopyActions : public ActionsTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, so the drives exist before any box can be recorded.
        ActionsTest::SetUp();
        // Each box is appended as it appears, so the list keeps the order the boxes were shown in.
        // Answering Ok lets every box close at once.
        ui::installTestAnswerer([this](const ui::DialogEvent& event) {
            boxes.append(event.box);
            return ui::Button::Ok;
        });
    }
    // The answerer captures this fixture, so it is removed before the fixture and its list go
    // away.
    void TearDown() override { ui::removeTestAnswerer(); }

    // Every message box shown during the current test, in the order shown.
    QList<ui::MessageBoxSpec> boxes;
};

// Every box is expected to have the script language title and a single OK button; only the text
// and the icon differ between cases.
void expectBox(const ui::MessageBoxSpec& box, const QString& text, ui::Icon icon)
{
    EXPECT_EQ(box.title, QStringLiteral("Tandrel Script Language"));
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.buttons, ui::Buttons::Ok);
    EXPECT_EQ(box.icon, icon);
}

// The source "src" is relative, so it is resolved against the current folder C:\Build. Hidden,
// read-only and nested files are all copied, and so is an empty folder.
TEST_F(CopyActions, XCopyDirCopiesARelativeSourceIntoANewTarget)
{
    makeFile(onC("Build/src/a.txt"), "a");
    makeFile(onC("Build/src/.hidden"), "h");
    makeFile(onC("Build/src/ro.txt"), "r");
    makeReadOnly(onC("Build/src/ro.txt"));
    makeFile(onC("Build/src/Sub/Deeper/b.txt"), "b");
    makeFolder(onC("Build/src/EmptySub"));
    fs::changeFolder(QStringLiteral("C:\\Build"));

    EXPECT_TRUE(XCopyDir(QStringLiteral("src"), QStringLiteral("D:\\New"), false));

    EXPECT_EQ(env.readFile(onD("New/a.txt")), "a");
    EXPECT_EQ(env.readFile(onD("New/.hidden")), "h");
    EXPECT_EQ(env.readFile(onD("New/ro.txt")), "r");
    EXPECT_EQ(env.readFile(onD("New/Sub/Deeper/b.txt")), "b");
    EXPECT_TRUE(QFileInfo(onD("New/EmptySub")).isDir());
    EXPECT_TRUE(boxes.isEmpty());
    // The current drive and folder are back where they were before the copy.
    EXPECT_EQ(fs::currentDrive(), u'C');
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("C:\\Build"));
}

// "C:src" has a drive but no root, so it is resolved against drive C's current folder: C:\Build,
// giving C:\Build\src.
TEST_F(CopyActions, XCopyDirCopiesASourceRelativeToItsDrivesFolder)
{
    makeFile(onC("Build/src/a.txt"), "a");
    makeFile(onC("Build/src/Sub/b.txt"), "b");
    fs::changeFolder(QStringLiteral("C:\\Build"));
    EXPECT_TRUE(XCopyDir(QStringLiteral("C:src"), QStringLiteral("D:\\New"), false));
    EXPECT_EQ(env.readFile(onD("New/a.txt")), "a");
    EXPECT_EQ(env.readFile(onD("New/Sub/b.txt")), "b");
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("C:\\Build"));
}

// A target file is replaced even when it is longer than the new one, and files that exist only in
// the target stay.
TEST_F(CopyActions, XCopyDirOverwritesExistingTargetFiles)
{
    makeFile(onC("src/a.txt"), "new");
    makeFile(onD("Target/a.txt"), "old and longer");
    makeFile(onD("Target/other.txt"), "stays");
    EXPECT_TRUE(XCopyDir(QStringLiteral("C:\\src"), QStringLiteral("D:\\Target"), false));
    EXPECT_EQ(env.readFile(onD("Target/a.txt")), "new");
    EXPECT_EQ(env.readFile(onD("Target/other.txt")), "stays");
}

TEST_F(CopyActions, XCopyDirOfAMissingSourceSaysSo)
{
    makeFolder(onC("Build"));
    fs::changeFolder(QStringLiteral("C:\\Build"));
    EXPECT_FALSE(XCopyDir(QStringLiteral("src"), QStringLiteral("D:\\New"), false));
    ASSERT_EQ(boxes.size(), 1);
    // The message names the completed path: "src" under C:\Build gives "C:\Build\src". The target
    // is not made.
    expectBox(boxes[0], QStringLiteral("C:\\Build\\src does not exist."), ui::Icon::Exclamation);
    EXPECT_FALSE(exists(onD("New")));
}

TEST_F(CopyActions, XCopyDirOfAFileSaysItIsNoDirectory)
{
    makeFile(onC("Build/src"));
    EXPECT_FALSE(XCopyDir(QStringLiteral("C:\\Build\\src"), QStringLiteral("D:\\New"), false));
    ASSERT_EQ(boxes.size(), 1);
    expectBox(boxes[0], QStringLiteral("C:\\Build\\src is not a directory."), ui::Icon::Exclamation);
    EXPECT_FALSE(exists(onD("New")));
}

// D:\New does not exist, so D:\New\Sub cannot be made. This failure shows the xCopyFile text
// without an icon.
TEST_F(CopyActions, XCopyDirIntoATargetWhoseParentIsMissingFails)
{
    makeFile(onC("Build/src/a.txt"));
    EXPECT_FALSE(XCopyDir(QStringLiteral("C:\\Build\\src"), QStringLiteral("D:\\New\\Sub"), false));
    ASSERT_EQ(boxes.size(), 1);
    expectBox(boxes[0], QStringLiteral("Error xCopyFile : SRC = C:\\Build\\src TGT = D:\\New\\Sub"), ui::Icon::None);
    EXPECT_FALSE(exists(onD("New")));
    // The current folder ends at C:\, not where a source-relative step would have left it.
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("C:\\"));
}

// A target on a drive that does not exist cannot be made: the tree copy says so, and nothing is
// copied anywhere.
TEST_F(CopyActions, XCopyDirToADriveThatDoesNotExistCannotMakeTheTarget)
{
    makeFile(onC("Build/src/a.txt"));
    // Asserted first, so the expected failure cannot come from Q: being mapped on the test
    // machine.
    ASSERT_FALSE(fs::isDriveMapped(u'Q'));
    EXPECT_FALSE(XCopyDir(QStringLiteral("C:\\Build\\src"), QStringLiteral("Q:\\New"), false));
    ASSERT_EQ(boxes.size(), 1);
    expectBox(boxes[0], QStringLiteral("Error xCopyFile : SRC = C:\\Build\\src TGT = Q:\\New"), ui::Icon::None);
    // The source keeps exactly its one file.
    EXPECT_EQ(QDir(onC("Build/src")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"a.txt"_qs});
}

TEST_F(CopyActions, ANestedFailureLeavesTheLaterCopiesOfItsParentRight)
{
    // "a_sub" comes before "z.txt"; its target cannot be made (a broken link stands there), and
    // the failure leaves the current folder inside it, where a "z.txt" of its own waits.
    makeFile(onC("src/a_sub/z.txt"), "inner");
    makeFile(onC("src/z.txt"), "outer");
    makeFolder(onD("Target"));
    // The link points at a name that does not exist, so D:\Target\a_sub is taken and cannot become
    // a folder.
    ASSERT_TRUE(QFile::link(onD("nowhere"), onD("Target/a_sub")));

    EXPECT_FALSE(XCopyDir(QStringLiteral("C:\\src"), QStringLiteral("D:\\Target"), false));

    ASSERT_EQ(boxes.size(), 1);
    expectBox(boxes[0], QStringLiteral("Error xCopyFile : SRC = C:\\src\\a_sub TGT = D:\\Target\\a_sub"),
              ui::Icon::None);
    // The outer "outer" text arrives, not the inner "inner", so the later copy used the parent's
    // source and not the folder the failure left current.
    EXPECT_EQ(env.readFile(onD("Target/z.txt")), "outer");
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("C:\\"));
}

TEST_F(CopyActions, XCopyDirWithAFileThatCannotBeCopiedGivesFalseSilently)
{
    makeFile(onC("src/a.txt"), "a");
    makeFile(onC("src/b.txt"), "b");
    // a.txt cannot be copied over a folder. The result is false with no box, and b.txt is still
    // copied, so the walk goes on past a failed file.
    makeFolder(onD("Target/a.txt"));  // a folder where the file would go
    EXPECT_FALSE(XCopyDir(QStringLiteral("C:\\src"), QStringLiteral("D:\\Target"), false));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(env.readFile(onD("Target/b.txt")), "b");
}

TEST_F(CopyActions, XCopyDirDoesNotFollowALinkedFolder)
{
    makeFile(onC("src/a.txt"), "a");
    makeFile(onD("Outside/secret.txt"), "s");
    // C:\src\linked points at a folder on D: that holds secret.txt.
    ASSERT_TRUE(QFile::link(onD("Outside"), onC("src/linked")));
    XCopyDir(QStringLiteral("C:\\src"), QStringLiteral("D:\\Target"), false);
    EXPECT_EQ(env.readFile(onD("Target/a.txt")), "a");
    // The linked folder's contents are not copied into the target.
    EXPECT_FALSE(exists(onD("Target/linked/secret.txt")));
}

TEST_F(CopyActions, XCopyDirNeverReachesOutThroughANameWithABackslash)
{
    // As Windows-style paths, "..\\secret.txt" would read C:\\secret.txt and write D:\\secret.txt.
    makeFile(onC("secret.txt"), "secret");
    // On the host this is one file name inside C:\src whose text contains dots and backslashes.
    makeFile(onC("src/..\\secret.txt"), "inside");
    makeFolder(onD("Target"));
    EXPECT_FALSE(XCopyDir(QStringLiteral("C:\\src"), QStringLiteral("D:\\Target"), false));
    ASSERT_EQ(boxes.size(), 1);
    // The whole copy fails with the xCopyFile text, and no D:\secret.txt is written.
    expectBox(boxes[0], QStringLiteral("Error xCopyFile : SRC = C:\\src TGT = D:\\Target"), ui::Icon::None);
    EXPECT_FALSE(exists(onD("secret.txt")));
}

// The parameter is the target exactly as a script would spell it.
class XCopyIntoItself : public CopyActions, public ::testing::WithParamInterface<const char16_t*> {};

// A target inside its own source would be copied again without end: it is refused before
// anything is copied or made, however the target is spelled or reached.
TEST_P(XCopyIntoItself, IsRefusedBeforeAnythingIsCopied)
{
    makeFile(onC("src/a.txt"), "a");
    makeFile(onC("src/Sub/b.txt"), "b");
    // D:\link points at C:\src, so "D:\link\New" reaches into the source through the link.
    ASSERT_TRUE(QFile::link(onC("src"), onD("link")));
    // With C:\src current, the relative target "New" lies inside the source.
    fs::changeFolder(QStringLiteral("C:\\src"));
    const QString target = QString::fromUtf16(GetParam());
    EXPECT_FALSE(XCopyDir(QStringLiteral("C:\\src"), target, false));
    ASSERT_EQ(boxes.size(), 1);
    // A target with a drive letter appears in the message as written, even "C:\src\Sub\..\New". A
    // relative one is prefixed, so "New" becomes "C:\src\New".
    const QString completed = target.size() > 1 && target[1] == u':' ? target : u"C:\\src\\"_qs + target;
    expectBox(boxes[0], u"C:\\src cannot be copied into its own sub-folder "_qs + completed + u'.',
              ui::Icon::Exclamation);
    // The source listing is unchanged: no New folder was made inside it.
    EXPECT_EQ(QDir(onC("src")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase),
              (QStringList{u"a.txt"_qs, u"Sub"_qs}));
    EXPECT_EQ(QDir(onC("src/Sub")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"b.txt"_qs});
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("C:\\src"));
}

// The cases cover an exact path, a different letter case, a relative path, a path through a link,
// and a path through "..".
INSTANTIATE_TEST_SUITE_P(Table, XCopyIntoItself, ::testing::Values(
    u"C:\\src\\New", u"C:\\SRC\\sub\\Deeper", u"New", u"D:\\link\\New", u"C:\\src\\Sub\\..\\New"),
    [](const auto& info) { return textName(info.param); });

// Names already in the target are met as any Windows-style path meets them: exactly first, then
// with case ignored. A replaced file keeps its permissions; a read-only one stays as it is and
// makes the result false.
TEST_F(CopyActions, XCopyDirReplacesTargetFilesWhateverTheirCase)
{
    makeFile(onC("src/a.txt"), "new a");
    makeFile(onC("src/Sub/b.txt"), "new b");
    makeFile(onC("src/ro.txt"), "new ro");
    makeFile(onD("Target/A.TXT"), "old a");
    makeFile(onD("Target/SUB/B.txt"), "old b");
    makeFile(onD("Target/ro.txt"), "old ro");
    makeReadOnly(onD("Target/ro.txt"));
    // A.TXT gets owner read and write only; the check below shows the replaced file kept exactly
    // these bits.
    ASSERT_TRUE(QFile::setPermissions(onD("Target/A.TXT"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    // The result is false only because ro.txt is read-only; no box is shown for it.
    EXPECT_FALSE(XCopyDir(QStringLiteral("C:\\src"), QStringLiteral("D:\\Target"), false));

    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(env.readFile(onD("Target/A.TXT")), "new a");
    EXPECT_EQ(std::filesystem::status(onD("Target/A.TXT").toStdString()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(env.readFile(onD("Target/SUB/B.txt")), "new b");
    EXPECT_EQ(env.readFile(onD("Target/ro.txt")), "old ro");
    // Only the existing spellings are listed: no lower-case a.txt or Sub was added next to A.TXT
    // and SUB.
    EXPECT_EQ(QDir(onD("Target")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                            QDir::Name | QDir::IgnoreCase),
              (QStringList{u"A.TXT"_qs, u"ro.txt"_qs, u"SUB"_qs}));
}

// A link among the files is copied as the file it points at.
TEST_F(CopyActions, XCopyDirCopiesWhatAFileLinkPointsAt)
{
    makeFile(onD("Elsewhere/real.txt"), "real");
    makeFile(onC("src/plain.txt"), "plain");
    ASSERT_TRUE(QFile::link(onD("Elsewhere/real.txt"), onC("src/link.txt")));
    EXPECT_TRUE(XCopyDir(QStringLiteral("C:\\src"), QStringLiteral("D:\\Target"), false));
    EXPECT_EQ(env.readFile(onD("Target/link.txt")), "real");
    // The target is a regular file holding the linked file's bytes, not a link.
    EXPECT_FALSE(QFileInfo(onD("Target/link.txt")).isSymLink());
    EXPECT_EQ(env.readFile(onD("Target/plain.txt")), "plain");
}

TEST_F(CopyActions, CopyTreeLeavesTheCurrentFolderInTheSourceParent)
{
    makeFile(onC("Work/src/a.txt"), "a");
    // With true as the last argument, the current folder ends at C:\Work, the parent of the
    // source.
    EXPECT_TRUE(CopyTree(QStringLiteral("C:\\Work\\src"), QStringLiteral("C:\\Out"), true));
    EXPECT_EQ(env.readFile(onC("Out/a.txt")), "a");
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("C:\\Work"));
}

TEST_F(CopyActions, CopyTreeNeverMakesARelativeOrShortTarget)
{
    makeFile(onC("Work/src/a.txt"), "a");
    fs::changeFolder(QStringLiteral("C:\\Work"));
    // The relative target returns true, yet nothing is made under the current folder or inside the
    // source.
    EXPECT_TRUE(CopyTree(QStringLiteral("C:\\Work\\src"), QStringLiteral("rel"), false));
    EXPECT_FALSE(exists(onC("Work/rel")));
    EXPECT_FALSE(exists(onC("Work/src/rel")));
}

TEST_F(CopyActions, CopyTreeOfAMissingSourceShowsItsMessage)
{
    EXPECT_FALSE(CopyTree(QStringLiteral("C:\\Missing"), QStringLiteral("D:\\Target"), false));
    ASSERT_EQ(boxes.size(), 1);
    // A missing source gives the xCopyFile text with no icon, not the "does not exist" box that
    // XCopyDir shows.
    expectBox(boxes[0], QStringLiteral("Error xCopyFile : SRC = C:\\Missing TGT = D:\\Target"), ui::Icon::None);
}

using CopyOneFileTest = ActionsTest;

TEST_F(CopyOneFileTest, ReplacesAnExistingTarget)
{
    makeFile(onC("a.txt"), "new");
    makeFile(onD("b.txt"), "old and longer");
    // The longer old content is fully replaced; a target that does not exist yet is created.
    EXPECT_TRUE(CopyOneFile(QStringLiteral("C:\\a.txt"), QStringLiteral("D:\\b.txt")));
    EXPECT_EQ(env.readFile(onD("b.txt")), "new");
    EXPECT_TRUE(CopyOneFile(QStringLiteral("C:\\a.txt"), QStringLiteral("D:\\fresh.txt")));
    EXPECT_EQ(env.readFile(onD("fresh.txt")), "new");
}

// A source and a target as written in a script, printed as "source -> target" in test names and
// failure output.
struct CopyCase {
    const char16_t* source;
    const char16_t* target;
    friend void PrintTo(const CopyCase& c, std::ostream* os)
    {
        printText(c.source, os);
        *os << " -> ";
        printText(c.target, os);
    }
};

class CopyOneFileEnds : public ActionsTest, public ::testing::WithParamInterface<CopyCase> {};

// Each failure ends the program at once, with one line that names the statement in hand, and
// the source stays as it was.
TEST_P(CopyOneFileEnds, TheProgramAtOnce)
{
    ::testing::FLAGS_gtest_death_test_style = "fast";
    makeFile(onC("Work/same.txt"), "keep me");
    makeFile(onC("Work/.hidden"), "hidden");
    makeFolder(onC("Folder"));
    fs::changeFolder(QStringLiteral("C:\\Work"));
    const QString source = QString::fromUtf16(GetParam().source);
    const QString target = QString::fromUtf16(GetParam().target);
    NoteStatementInHand({7, QStringLiteral("Copy")});
    // The regular expression requires exactly one stderr line ending in a newline.
    EXPECT_EXIT(CopyOneFile(source, target), ::testing::ExitedWithCode(ExitEndedAtOnce),
                "^nalto: Line 7: Copy failed: [^\n]+; the program ended at once\n$");
    // Checked in the parent after the child has exited: the source files still hold their bytes.
    EXPECT_EQ(env.readFile(onC("Work/same.txt")), "keep me");
    EXPECT_EQ(env.readFile(onC("Work/.hidden")), "hidden");
}

// The cases are a missing source, a hidden source, a folder as source, the same file given
// exactly, relatively and in another case, a folder as target, and an unmapped drive.
INSTANTIATE_TEST_SUITE_P(Table, CopyOneFileEnds, ::testing::Values(
    CopyCase{u"C:\\Work\\missing.txt", u"C:\\Work\\out.txt"},
    CopyCase{u"C:\\Work\\.hidden", u"C:\\Work\\out.txt"},
    CopyCase{u"C:\\Folder", u"C:\\Work\\out.txt"},
    CopyCase{u"C:\\Work\\same.txt", u"C:\\Work\\same.txt"},
    CopyCase{u"C:\\Work\\same.txt", u"same.txt"},
    CopyCase{u"C:\\Work\\same.txt", u"c:\\WORK\\SAME.TXT"},
    CopyCase{u"C:\\Work\\same.txt", u"C:\\Folder"},
    CopyCase{u"C:\\Work\\same.txt", u"Q:\\out.txt"}),
    [](const auto& info) { return textName(info.param.source) + "_to_" + textName(info.param.target); });

}  // namespace
