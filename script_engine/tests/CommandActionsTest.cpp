// Commands carried out: in an assignment during the parse, with the text the assignment gets,
// and as statements when the run loop reaches their instructions.

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "script_engine/FileActions.h"
#include "script_engine/commands/CommandActions.h"
#include "script_engine/tests/Printing.h"
#include "script_engine/tests/CommandFixture.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QtEndian>

namespace {

// The value's four bytes, least significant first, which is how the tests expect a REG_DWORD to be
// stored; dword(12) is the bytes 0C 00 00 00.
QByteArray dword(quint32 number)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(number, bytes.data());
    return bytes;
}

using Assignment = CommandTest;

// In "NAME = command" the command runs while the script is parsed, and its result text becomes the
// macro NAME. The files on disk and the current folder already show the effects when Parse
// returns, and no instruction is left for a run.
TEST_F(Assignment, FileCommandsGiveTheirResultsDuringTheParse)
{
    makeFile(onC(QStringLiteral("Data/a.txt")), "aaa");
    makeFile(onC(QStringLiteral("Old/Sub/x.txt")));
    makeFolder(onC(QStringLiteral("Empty")));
    parse(uR"brisk(HAVE = IsFileExists "C:\Data\a.txt"
MISSING = IsFileExists "C:\Data\none.txt"
FOLDER = IsDirExists "C:\Data"
WRITABLE = IsFileWritable "C:\Data\a.txt"
COPIED = Copy "C:\Data\a.txt", "C:\Data\b.txt"
XCOPIED = XCopy "C:\Data", "C:\Copy"
DELETED = DelFile "C:\Data\a.txt"
DELETEDAGAIN = DelFile "C:\Data\a.txt"
WRITTEN = WriteFile "C:\Data\w.txt", "abc"
MADE = md "C:\New"
REMOVED = rd "C:\Empty"
TREE = DelDir "C:\Old"
CHANGED = cd "C:\Data"
)brisk"_qs);
    // Results come back as the texts True and False, except for WriteFile, which gives the text it
    // wrote; the second DelFile of a file already gone gives False.
    const QList<std::pair<const char*, const char*>> expected{
        {"HAVE", "True"},     {"MISSING", "False"},      {"FOLDER", "True"}, {"WRITABLE", "True"},
        {"COPIED", "True"},   {"XCOPIED", "True"},       {"DELETED", "True"}, {"DELETEDAGAIN", "False"},
        {"WRITTEN", "abc"},   {"MADE", "True"},          {"REMOVED", "True"}, {"CHANGED", "True"},
        // The tree's last entry was a folder whose last entry was a file.
        {"TREE", "True"}};
    // Streaming the name labels a failing check with the macro it compared.
    for (const auto& [name, text] : expected)
        EXPECT_EQ(macro(QString::fromLatin1(name)), QString::fromLatin1(text)) << name;
    EXPECT_TRUE(instructions().isEmpty());
    EXPECT_EQ(env.readFile(onC(QStringLiteral("Data/b.txt"))), "aaa");
    EXPECT_EQ(env.readFile(onC(QStringLiteral("Copy/a.txt"))), "aaa");
    EXPECT_EQ(env.readFile(onC(QStringLiteral("Data/w.txt"))), "abc");
    EXPECT_FALSE(exists(onC(QStringLiteral("Data/a.txt"))));
    EXPECT_TRUE(exists(onC(QStringLiteral("New"))));
    EXPECT_FALSE(exists(onC(QStringLiteral("Empty"))));
    EXPECT_FALSE(exists(onC(QStringLiteral("Old"))));
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("C:\\Data"));
}

// With C:\Work current, DelDir on a folder of drive D removes it and then makes drive C and
// C:\Work current again.
TEST_F(Assignment, DelDirDeletesOnTheFoldersDriveAndComesBack)
{
    makeFolder(onC(QStringLiteral("Work")));
    makeFile(onD(QStringLiteral("Old/x.txt")));
    fs::changeFolder(QStringLiteral("C:\\Work"));
    parse(uR"(R = DelDir "D:\Old")"_qs);
    EXPECT_EQ(macro(QStringLiteral("R")), QStringLiteral("True"));
    EXPECT_FALSE(exists(onD(QStringLiteral("Old"))));
    EXPECT_EQ(fs::currentDrive(), u'C');
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("C:\\Work"));
}

TEST_F(Assignment, SystemFoldersAndNames)
{
    // GetWindowsDir is checked to be non-empty, so the first comparison is between real texts.
    parse(u"WIN = GetWinDir\nTEMPNAME = GetTempWorkDir\n"_qs);
    EXPECT_EQ(macro(QStringLiteral("WIN")), GetWindowsDir());
    EXPECT_FALSE(GetWindowsDir().isEmpty());
    const QString name = macro(QStringLiteral("TEMPNAME"));
    // The temporary folder lies outside the drives: the name is a host path.
    EXPECT_TRUE(QFileInfo(name).fileName().startsWith(QStringLiteral("DSK"))) << name.toStdString();
    // GetTempWorkDir gives only a name: nothing exists at that path after the parse.
    EXPECT_FALSE(exists(fs::toHostPath(name)));
}

// RegWriteValue stores " 12 " as the DWORD 12 yet gives False. RegCountSubNode gives 255 for a key
// that does not exist. RegDelString answers in capitals, TRUE and then FALSE once the value is
// gone. RegDelKey as an assignment removes Sub2 together with its sub-key Deep.
TEST_F(Assignment, RegistryCommandsGiveTheirTexts)
{
    writeKey(QStringLiteral("SOFTWARE\\T\\Sub1"));
    writeKey(QStringLiteral("SOFTWARE\\T\\Sub2\\Deep"));
    parse(uR"brisk(WROTE = RegWriteString "SOFTWARE\T", "S", "text"
READ = RegReadString "SOFTWARE\T", "S"
NUMBER = RegWriteValue "SOFTWARE\T", "N", " 12 "
NUMBERREAD = RegReadValue "SOFTWARE\T", "N"
COUNT = RegCountSubNode "SOFTWARE\T"
MISSINGCOUNT = RegCountSubNode "SOFTWARE\None"
THERE = IsRegKeyExists "SOFTWARE\T\Sub1"
VALUEGONE = RegDelString "SOFTWARE\T", "S"
VALUEGONEAGAIN = RegDelString "SOFTWARE\T", "S"
TREEGONE = RegDelKey "SOFTWARE\T\Sub2"
STILLTHERE = IsRegKeyExists "SOFTWARE\T\Sub2"
)brisk"_qs);
    const QList<std::pair<const char*, const char*>> expected{
        {"WROTE", "True"},         {"READ", "text"},      {"NUMBER", "False"},       {"NUMBERREAD", "12"},
        {"COUNT", "2"},            {"MISSINGCOUNT", "255"}, {"THERE", "True"},       {"VALUEGONE", "TRUE"},
        {"VALUEGONEAGAIN", "FALSE"}, {"TREEGONE", "True"}, {"STILLTHERE", "False"}};
    for (const auto& [name, text] : expected)
        EXPECT_EQ(macro(QString::fromLatin1(name)), QString::fromLatin1(text)) << name;
    // The value is read back from the store itself, not through the script.
    const auto number = stored(QStringLiteral("SOFTWARE\\T"), QStringLiteral("N"));
    ASSERT_TRUE(number);
    EXPECT_EQ(number->first, registry::REG_DWORD);
    EXPECT_EQ(number->second, dword(12));
    EXPECT_TRUE(instructions().isEmpty());
}

TEST_F(Assignment, MsgBoxShowsDuringTheParseAndGivesFalse)
{
    // The assignment's box is shown during the parse, answered with OK, and gives False. The plain
    // statement MsgBox "later" becomes an instruction and shows nothing without a run, so the
    // transcript has one entry.
    parse(u"R = MsgBox \"Hello there\"\nMsgBox \"later\"\n"_qs);
    EXPECT_EQ(macro(QStringLiteral("R")), QStringLiteral("False"));
    EXPECT_EQ(dialogs(), QStringList{u"Tandrel Script Language: Hello there -> OK"_qs});
}

TEST_F(Assignment, AskDialogsGiveTheAnswers)
{
    QStringList titles;
    // Notes each form's title, types "typed" into a Text1 box where the form has one, and clicks
    // Command2 where the form has one, else presses Enter.
    answerForm = [&](QDialog& form) {
        titles << form.windowTitle();
        if (auto* box = form.findChild<QLineEdit*>(QStringLiteral("Text1")))
            box->setText(QStringLiteral("typed"));
        if (auto* no = form.findChild<QPushButton*>(QStringLiteral("Command2")))
            no->click();
        else
            ui::pressEnter(form);
    };
    parse(uR"brisk(YES = AskYesNoDlg "Install?"
TEXT = AskStringDlg "Name?", "initial"
OK = AskOKDlg "Setup done", "All is well"
)brisk"_qs);
    // The yes/no form answered through Command2 gives False, the string form gives the typed text,
    // and the OK form gives True. The titles are "Confirm" and "Question" for the first two and
    // the first argument for AskOKDlg.
    EXPECT_EQ(macro(QStringLiteral("YES")), QStringLiteral("False"));
    EXPECT_EQ(macro(QStringLiteral("TEXT")), QStringLiteral("typed"));
    EXPECT_EQ(macro(QStringLiteral("OK")), QStringLiteral("True"));
    EXPECT_EQ(titles, (QStringList{u"Confirm"_qs, u"Question"_qs, u"Setup done"_qs}));

    // Answered with Enter only, the yes/no form gives True and the string form keeps its initial
    // text.
    answerForm = [](QDialog& form) { ui::pressEnter(form); };
    parse(u"YES = AskYesNoDlg \"Install?\"\nTEXT = AskStringDlg \"Name?\", \"initial\"\n"_qs);
    EXPECT_EQ(macro(QStringLiteral("YES")), QStringLiteral("True"));
    EXPECT_EQ(macro(QStringLiteral("TEXT")), QStringLiteral("initial"));
}

TEST_F(Assignment, RegistrationAndProgramStart)
{
    makeFolder(onC(QStringLiteral("lib")));
    // Two copies of the test component library under lib: one for RegDLL, UnregDLL and RegTLB, the
    // other for the second RegDLL and DelComDLL.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_COMPONENT_LIBRARY), onC(QStringLiteral("lib/comp.so"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_COMPONENT_LIBRARY), onC(QStringLiteral("lib/other.so"))));
    parse(uR"brisk(REG = RegDLL "C:\lib\comp.so"
MISSING = RegDLL "C:\lib\none.so"
UNREG = UnregDLL "C:\lib\comp.so"
REGAGAIN = RegDLL "C:\lib\other.so"
DELCOM = DelComDLL "C:\lib\other.so"
DELMISSING = DelComDLL "C:\lib\other.so"
TLB = RegTLB "C:\lib\comp.so"
EXE = RegEXE "C:\none.exe"
RAN = Run "/bin/sh", "-c ""echo ran > ran.txt"""
)brisk"_qs);
    // Files that do not exist give False for RegDLL and RegEXE. DelComDLL gives True and removes
    // the file, then False once it is gone. Run gives False although its command ran and wrote
    // ran.txt.
    const QList<std::pair<const char*, const char*>> expected{
        {"REG", "True"},    {"MISSING", "False"},    {"UNREG", "True"}, {"REGAGAIN", "True"},
        {"DELCOM", "True"}, {"DELMISSING", "False"}, {"TLB", "True"},  {"EXE", "False"}, {"RAN", "False"}};
    for (const auto& [name, text] : expected)
        EXPECT_EQ(macro(QString::fromLatin1(name)), QString::fromLatin1(text)) << name;
    EXPECT_FALSE(exists(onC(QStringLiteral("lib/other.so"))));
    EXPECT_FALSE(keyExists(QStringLiteral("SOFTWARE\\Classes\\TandrelTest.Thing")));
    EXPECT_EQ(env.readFile(onC(QStringLiteral("ran.txt"))), "ran\n");
}

using RunTime = CommandTest;

// As plain statements the same commands only become instructions during the parse; nothing on
// disk, in the store or on screen changes until Execute runs them in order.
TEST_F(RunTime, StatementsTakeEffectWhenTheRunReachesThem)
{
    makeFile(onC(QStringLiteral("Data/a.txt")), "aaa");
    makeFile(onD(QStringLiteral("Old/Sub/x.txt")));
    parse(uR"brisk(md "C:\New\Deeper\Deepest"
Copy "C:\Data\a.txt", "C:\New\b.txt"
XCopy "C:\Data", "D:\Copy"
WriteFile "C:\New\w.txt", "abc"
DelFile "C:\Data\a.txt"
DelDir "D:\Old"
RegWriteString "SOFTWARE\T", "S", "text"
RegWriteValue "SOFTWARE\T", "N", "-7"
RegDelString "SOFTWARE\T", "Missing"
MsgBox "Done"
GetWinDir
IsRegKeyExists "SOFTWARE\T"
cd "C:\New"
)brisk"_qs);
    // The file is still present and no dialog has shown, so the parse carried nothing out.
    EXPECT_TRUE(exists(onC(QStringLiteral("Data/a.txt"))));
    EXPECT_EQ(dialogs(), QStringList());
    parser->Execute();
    EXPECT_TRUE(exists(onC(QStringLiteral("New/Deeper/Deepest"))));
    EXPECT_EQ(env.readFile(onC(QStringLiteral("New/b.txt"))), "aaa");
    EXPECT_EQ(env.readFile(onD(QStringLiteral("Copy/a.txt"))), "aaa");
    EXPECT_EQ(env.readFile(onC(QStringLiteral("New/w.txt"))), "abc");
    EXPECT_FALSE(exists(onC(QStringLiteral("Data/a.txt"))));
    EXPECT_FALSE(exists(onD(QStringLiteral("Old"))));
    // A REG_SZ value is stored with its terminating NUL, five bytes for "text".
    EXPECT_EQ(stored(QStringLiteral("SOFTWARE\\T"), QStringLiteral("S")),
              std::pair(registry::REG_SZ, QByteArray("text", 5)));
    // -7 is stored as its 32-bit two's complement, 0xFFFFFFF9, in four bytes.
    EXPECT_EQ(stored(QStringLiteral("SOFTWARE\\T"), QStringLiteral("N")),
              std::pair(registry::REG_DWORD, dword(quint32(-7))));
    EXPECT_EQ(dialogs(), QStringList{u"Tandrel Script Language: Done -> OK"_qs});
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("C:\\New"));
    // RegDelString on a value that does not exist does not end the run, which completes.
    EXPECT_EQ(parser->CodeGen().LastRunEnd(), CCodeGen::RunEnd::Completed);
}

// The run-time DelDir deletes on the folder's drive and then makes the earlier drive and folder
// current again; a relative folder or a root is never emptied.
TEST_F(RunTime, DelDirComesBackToTheNotedFolder)
{
    makeFolder(onC(QStringLiteral("Work")));
    makeFile(onD(QStringLiteral("Old/x.txt")));
    makeFile(onD(QStringLiteral("Keep/x.txt")));
    fs::changeFolder(QStringLiteral("C:\\Work"));
    run(uR"brisk(DelDir "D:\Old\"
DelDir "D:\"
)brisk"_qs);
    // Old is removed although its name ends in a backslash, while Keep survives DelDir on the root
    // "D:\", and that refusal does not end the run either.
    EXPECT_FALSE(exists(onD(QStringLiteral("Old"))));
    EXPECT_TRUE(exists(onD(QStringLiteral("Keep/x.txt"))));
    EXPECT_EQ(fs::currentDrive(), u'C');
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("C:\\Work"));
    EXPECT_EQ(parser->CodeGen().LastRunEnd(), CCodeGen::RunEnd::Completed);
}

// At run time the first letter of DelDir's folder names the drive: an existing folder given by a
// relative name whose letter names no drive ends the run, and nothing is deleted.
TEST_F(RunTime, DelDirWithARelativeNameDeletesNothing)
{
    makeFile(onD(QStringLiteral("Keep/x.txt")));
    fs::changeDrive(u'D');
    // The run ends ActionFailed at DelDir, so the later MsgBox never shows.
    run(uR"brisk(DelDir "Keep"
MsgBox "after"
)brisk"_qs);
    EXPECT_TRUE(exists(onD(QStringLiteral("Keep/x.txt"))));
    EXPECT_EQ(dialogs(), QStringList());
    EXPECT_EQ(parser->CodeGen().LastRunEnd(), CCodeGen::RunEnd::ActionFailed);
}

// The statement RegDelKey removes one key only and silently leaves a key with sub-keys.
TEST_F(RunTime, RegDelKeyStatementRemovesOneKeyOnly)
{
    // Leaf has no sub-keys and is removed while its parent stays. Neither the refused key U nor
    // the key that does not exist stops the run, as the value written by the last line shows.
    writeKey(QStringLiteral("SOFTWARE\\T\\Leaf"));
    writeKey(QStringLiteral("SOFTWARE\\U\\Child"));
    run(uR"brisk(RegDelKey "SOFTWARE\T\Leaf"
RegDelKey "SOFTWARE\U"
RegDelKey "SOFTWARE\None"
RegWriteString "SOFTWARE\V", "S", "after"
)brisk"_qs);
    EXPECT_FALSE(keyExists(QStringLiteral("SOFTWARE\\T\\Leaf")));
    EXPECT_TRUE(keyExists(QStringLiteral("SOFTWARE\\T")));
    EXPECT_TRUE(keyExists(QStringLiteral("SOFTWARE\\U\\Child")));
    EXPECT_TRUE(stored(QStringLiteral("SOFTWARE\\V"), QStringLiteral("S")));
    EXPECT_EQ(dialogs(), QStringList());
}

// A failing action ends the run silently; the instructions after it do not run.
TEST_F(RunTime, FailingActionEndsTheRun)
{
    // A file named "file" stands where md needs a folder, so md fails, the run ends ActionFailed,
    // and only the first box was shown.
    makeFile(onC(QStringLiteral("file")));
    run(uR"brisk(MsgBox "one"
md "C:\file\sub"
MsgBox "two"
)brisk"_qs);
    EXPECT_EQ(dialogs(), QStringList{u"Tandrel Script Language: one -> OK"_qs});
    EXPECT_EQ(parser->CodeGen().LastRunEnd(), CCodeGen::RunEnd::ActionFailed);
}

TEST_F(RunTime, ShellStatementRunsThroughTheCommandInterpreter)
{
    makeFolder(onC(QStringLiteral("Work")));
    // A doubled quote inside a string stands for one quote, so Run gets -c followed by the quoted
    // command. Both files land in C:\Work, the folder cd made current, so SHELL and Run use the
    // current folder.
    run(uR"brisk(cd "C:\Work"
SHELL """echo shell > shell.txt"""
Run "/bin/sh", "-c ""echo run > run.txt"""
)brisk"_qs);
    EXPECT_EQ(env.readFile(onC(QStringLiteral("Work/shell.txt"))), "shell\n");
    EXPECT_EQ(env.readFile(onC(QStringLiteral("Work/run.txt"))), "run\n");
}

}  // namespace
