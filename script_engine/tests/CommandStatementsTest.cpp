// Commands as statements: the instruction each one appends, the tables that hold them, the
// parameter errors with their exact texts, and the flags that keep a command from taking effect.

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "script_engine/CommandTable.h"
#include "script_engine/OpcodeTable.h"
#include "script_engine/Opcodes.h"
#include "script_engine/tests/Printing.h"
#include "script_engine/tests/CommandFixture.h"

#include <QFileInfo>

namespace {

struct StatementCase {
    const char16_t* script;
    qint32 opcode;
    const char16_t* param1;
    const char16_t* param2;
    const char16_t* param3;
    const char* name = nullptr;   // where the script's words do not tell the case from another
    friend void PrintTo(const StatementCase& c, std::ostream* os) { printText(c.script, os); }
};

class CommandStatement : public CommandTest, public ::testing::WithParamInterface<StatementCase> {};

// Every command of the table appends one instruction with its opcode and its parameters in
// script order, the rest empty; nothing is carried out and nothing is shown during the parse.
TEST_P(CommandStatement, AppendsItsInstructionAndDoesNothingYet)
{
    const StatementCase& c = GetParam();
    makeFile(onC(QStringLiteral("Data/a.txt")));
    parse(QString::fromUtf16(c.script));
    const QList<Instruction> list = instructions();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].lOpCode, c.opcode);
    EXPECT_EQ(list[0].Param1, QString::fromUtf16(c.param1));
    EXPECT_EQ(list[0].Param2, QString::fromUtf16(c.param2));
    EXPECT_EQ(list[0].Param3, QString::fromUtf16(c.param3));
    EXPECT_EQ(list[0].Param4, QString());
    EXPECT_EQ(dialogs(), QStringList());
    EXPECT_TRUE(exists(onC(QStringLiteral("Data/a.txt"))));
    EXPECT_FALSE(keyExists(QStringLiteral("SOFTWARE\\T")));
}

INSTANTIATE_TEST_SUITE_P(
    EveryCommand, CommandStatement,
    ::testing::Values(
        StatementCase{uR"(rd "C:\Data")", OP_RD, uR"(C:\Data)", u"", u""},
        StatementCase{uR"(cd "C:\Data")", OP_CD, uR"(C:\Data)", u"", u""},
        StatementCase{uR"(md "C:\New")", OP_MD, uR"(C:\New)", u"", u""},
        StatementCase{uR"(RegDLL "C:\lib.so")", OP_REGDLL, uR"(C:\lib.so)", u"", u""},
        StatementCase{u"Exit", OP_EXIT, u"", u"", u""},
        StatementCase{uR"(DelFile "C:\Data\a.txt")", OP_DELFILE, uR"(C:\Data\a.txt)", u"", u""},
        StatementCase{uR"(DelComDLL "C:\Data\a.txt")", OP_DELCOMDLL, uR"(C:\Data\a.txt)", u"", u""},
        StatementCase{uR"(DelDir "C:\Data")", OP_DELDIR, uR"(C:\Data)", u"", u""},
        StatementCase{uR"(UnregDLL "C:\lib.so")", OP_UNREGDLL, uR"(C:\lib.so)", u"", u""},
        StatementCase{uR"(UnregEXE "C:\x.exe")", OP_UNREGEXE, uR"(C:\x.exe)", u"", u""},
        StatementCase{uR"(RegCountSubNode "SOFTWARE\T")", OP_REGCOUNTSUBNODE, uR"(SOFTWARE\T)", u"", u""},
        StatementCase{uR"(IsFileExists "C:\Data\a.txt")", OP_ISFILEEXISTS, uR"(C:\Data\a.txt)", u"", u""},
        StatementCase{uR"(IsDirExists "C:\Data")", OP_ISDIREXISTS, uR"(C:\Data)", u"", u""},
        StatementCase{uR"(MsgBox "Hello")", OP_MSGBOX, u"Hello", u"", u""},
        StatementCase{uR"(XCopy "C:\Data", "D:\Data")", OP_XCOPY, uR"(C:\Data)", uR"(D:\Data)", u""},
        StatementCase{uR"(Copy "C:\Data\a.txt", "C:\b.txt")", OP_COPY, uR"(C:\Data\a.txt)", uR"(C:\b.txt)", u""},
        StatementCase{uR"(RegReadString "SOFTWARE\T", "S")", OP_REGREADSTRING, uR"(SOFTWARE\T)", u"S", u""},
        StatementCase{uR"(RegDelKey "SOFTWARE\T")", OP_REGDELKEY, uR"(SOFTWARE\T)", u"", u""},
        StatementCase{uR"(RegDelString "SOFTWARE\T", "S")", OP_REGDELSTRING, uR"(SOFTWARE\T)", u"S", u""},
        StatementCase{uR"(RegWriteString "SOFTWARE\T", "S", "x")", OP_REGWRITESTRING, uR"(SOFTWARE\T)", u"S", u"x"},
        // The instruction keeps the number as it was written.
        StatementCase{uR"(RegWriteValue "SOFTWARE\T", "N", " -12 ")", OP_REGWRITEVALUE, uR"(SOFTWARE\T)", u"N", u" -12 "},
        StatementCase{uR"(AskYesNoDlg "Go?")", OP_ASKYESNODLG, u"Go?", u"", u""},
        StatementCase{uR"(AskStringDlg "Name?", "Ann")", OP_ASKSTRINGDLG, u"Name?", u"Ann", u""},
        StatementCase{uR"(AskOKDlg "Setup", "Done")", OP_ASKOKDLG, u"Setup", u"Done", u""},
        StatementCase{uR"(SHELL "dir /s")", OP_SHELL, u"dir /s", u"", u""},
        StatementCase{uR"(RegReadValue "SOFTWARE\T", "N")", OP_REGREADVALUE, uR"(SOFTWARE\T)", u"N", u""},
        StatementCase{uR"(RegEXE "C:\x.exe")", OP_REGEXE, uR"(C:\x.exe)", u"", u""},
        StatementCase{uR"(Run "C:\x.exe", "/q")", OP_RUN, uR"(C:\x.exe)", u"/q", u""},
        StatementCase{u"GetTempWorkDir", OP_GETTEMPWORKDIR, u"", u"", u""},
        StatementCase{uR"(WriteFile "C:\Data\a.txt", "abc")", OP_WRITEFILE, uR"(C:\Data\a.txt)", u"abc", u""},
        StatementCase{u"GetWinDir", OP_GETWINDIR, u"", u"", u""},
        StatementCase{uR"(IsRegKeyExists "SOFTWARE\T")", OP_ISREGKEYEXISTS, uR"(SOFTWARE\T)", u"", u""},
        StatementCase{uR"(RegTLB "C:\x.tlb")", OP_REGTLB, uR"(C:\x.tlb)", u"", u""},
        StatementCase{uR"(IsFileWritable "C:\Data\a.txt")", OP_ISFILEWRITABLE, uR"(C:\Data\a.txt)", u"", u""},
        // Quotes that the text keeps stay in the parameter.
        StatementCase{uR"(DelFile """C:\Data\a.txt""")", OP_DELFILE, uR"("C:\Data\a.txt")", u"", u"", "DelFile_keeping_quotes"}),
    [](const auto& info) {
        return info.param.name ? info.param.name : testing_support::caseName(caseText(info.param.script));
    });

TEST(CommandTables, HoldEveryCommandAndEveryRunTimeAction)
{
    const QStringList names{
        u"Exit"_qs, u"DelFile"_qs, u"DelComDLL"_qs, u"DelDir"_qs, u"UnregDLL"_qs, u"RegDLL"_qs, u"RegTLB"_qs,
        u"RegReadString"_qs, u"RegReadValue"_qs, u"RegWriteString"_qs, u"RegWriteValue"_qs, u"RegDelKey"_qs,
        u"IsRegKeyExists"_qs, u"RegDelString"_qs, u"RegCountSubNode"_qs, u"rd"_qs, u"cd"_qs, u"md"_qs,
        u"IsFileExists"_qs, u"IsDirExists"_qs, u"MsgBox"_qs, u"XCopy"_qs, u"Copy"_qs, u"AskYesNoDlg"_qs,
        u"AskStringDlg"_qs, u"AskOKDlg"_qs, u"UnregEXE"_qs, u"RegEXE"_qs, u"Run"_qs, u"GetTempWorkDir"_qs,
        u"WriteFile"_qs, u"GetWinDir"_qs, u"IsFileWritable"_qs};
    for (const QString& name : names)
        EXPECT_NE(commandTable().find(name), nullptr) << name.toStdString();
    // Command words without a handler, and names in another letter case.
    for (const QString& name : {u"UnregDLLDir"_qs, u"ChkDelDir"_qs, u"delfile"_qs, u"EXIT"_qs})
        EXPECT_EQ(commandTable().find(name), nullptr) << name.toStdString();
    QStringList words = commandTable().names();
    words.sort();
    QStringList expected = names + QStringList{u"UnregDLLDir"_qs, u"ChkDelDir"_qs};
    expected.sort();
    EXPECT_EQ(words, expected);

    const QList<qint32> withoutAction{OP_EXIT, 11, 12, OP_GETTEMPWORKDIR, OP_GETWINDIR, OP_ISREGKEYEXISTS,
                                      OP_ISFILEWRITABLE};
    for (qint32 opcode = 0; opcode <= 40; ++opcode) {
        const bool hasAction = opcode >= 1 && opcode <= 36 && !withoutAction.contains(opcode);
        EXPECT_EQ(opcodeTable().find(opcode) != nullptr, hasAction) << opcode;
    }
}

using CommandFlags = CommandTest;

// Inside a false branch a command reads its parameters and does nothing; its parameter errors
// are reported all the same.
TEST_F(CommandFlags, FalseBranchReadsParametersAndReportsErrorsButAppendsNothing)
{
    makeFile(onC(QStringLiteral("a.txt")));
    parse(uR"brisk(R = "old"
IF ($(U) == "x") THEN
    DelFile "C:\a.txt"
    R = DelFile "C:\a.txt"
    DelFile
ENDIF
)brisk"_qs);
    EXPECT_TRUE(instructions().isEmpty());
    EXPECT_TRUE(exists(onC(QStringLiteral("a.txt"))));
    EXPECT_EQ(macro(QStringLiteral("R")), QStringLiteral("old"));
    EXPECT_EQ(dialogs(), QStringList{u"Tandrel Script Language: Line 6: Expecting string parameter -> OK"_qs});
}

// A macro assigned after a command does not change the command's instruction: its parameters
// were expanded when it was read.
TEST_F(CommandFlags, ParametersAreExpandedWhenRead)
{
    parse(uR"brisk(X = "one"
DelFile "C:\$(X).txt"
X = "two"
)brisk"_qs);
    ASSERT_EQ(instructions().size(), 1);
    EXPECT_EQ(instructions()[0].Param1, uR"(C:\one.txt)"_qs);
}

struct ErrorCase {
    const char* name;
    const char16_t* script;
    QStringList messages;
    QList<qint32> opcodes;   // the instructions appended
    friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class ParameterError : public CommandTest, public ::testing::WithParamInterface<ErrorCase> {};

// After a parameter error the command is dropped and the parse goes on with the token after the
// offending one.
TEST_P(ParameterError, ShowsItsTextAndDropsTheCommand)
{
    const ErrorCase& c = GetParam();
    parse(QString::fromUtf16(c.script));
    QStringList expected;
    for (const QString& message : c.messages)
        expected << u"Tandrel Script Language: "_qs + message + u" -> OK"_qs;
    EXPECT_EQ(dialogs(), expected);
    QList<qint32> opcodes;
    for (const Instruction& instruction : instructions())
        opcodes << instruction.lOpCode;
    EXPECT_EQ(opcodes, c.opcodes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParameterError,
    ::testing::Values(
        ErrorCase{"MissingString", u"DelFile\nMsgBox \"x\"\n", {u"Line 2: Expecting string parameter"_qs}, {}},
        ErrorCase{"MacroOnItsOwn", u"DelFile $(A)\nMsgBox \"x\"\n", {u"Line 1: Expecting string parameter"_qs}, {OP_MSGBOX}},
        ErrorCase{"MissingComma", u"Copy \"a\" \"b\"\nMsgBox \"x\"\n", {u"Line 1: Expecting , after parameter"_qs}, {OP_MSGBOX}},
        ErrorCase{"MissingSecondString", u"Run \"a\", $(B)\n", {u"Line 1: Expecting string parameter"_qs}, {}},
        ErrorCase{"MissingThirdParameter", u"RegWriteString \"k\", \"v\"\nMsgBox \"x\"\n",
                  {u"Line 2: Expecting , after parameter"_qs}, {}},
        // The second string goes with the error; the parse goes on after it.
        ErrorCase{"RegDelStringComma", u"RegDelString \"k\" \"v\"\nMsgBox \"x\"\n", {u"Line 1: Expecting , "_qs}, {OP_MSGBOX}},
        ErrorCase{"RegDelStringString", u"RegDelString \"k\", v\n", {u"Line 1: Expecting string parameter"_qs}, {}},
        ErrorCase{"DelComDLLString", u"DelComDLL $(A)\n", {u"Line 1: expecting string parameter"_qs}, {}},
        ErrorCase{"IsFileWritableString", u"IsFileWritable 12\n", {u"Line 1: Expecting File name as string parameter"_qs}, {}},
        // The next command's name is the offending token: its line is shown, it is lost, and its
        // parameters are skipped as stray tokens.
        ErrorCase{"NextCommandConsumed", u"Copy \"a\"\nDelFile \"b\"\nMsgBox \"x\"\n",
                  {u"Line 2: Expecting , after parameter"_qs}, {OP_MSGBOX}},
        // Extra parameters after a complete command are skipped without a message.
        ErrorCase{"ExtraParameters", u"DelFile \"a\", \"b\"\nMsgBox \"x\"\n", {}, {OP_DELFILE, OP_MSGBOX}},
        // Command words without a handler read nothing; their strings are skipped.
        ErrorCase{"WordsWithoutHandler", u"UnregDLLDir \"a\"\nChkDelDir \"b\"\nMsgBox \"x\"\n", {}, {OP_MSGBOX}},
        // A parameter error never ends a block: the rest of the branch still takes effect.
        ErrorCase{"ErrorInsideBranch", u"IF ($(U) == \"\") THEN\nDelFile $(A)\nMsgBox \"x\"\nENDIF\nMsgBox \"y\"\n",
                  {u"Line 2: Expecting string parameter"_qs}, {OP_MSGBOX, OP_MSGBOX}}),
    [](const auto& info) { return std::string(info.param.name); });

// The words without a handler give an assignment the empty text, as an unknown name would.
TEST_F(CommandFlags, WordsWithoutHandlerGiveAnEmptyText)
{
    parse(u"A = \"x\"\nA = UnregDLLDir\nB = \"y\"\nB = ChkDelDir\n"_qs);
    EXPECT_EQ(macro(QStringLiteral("A")), QString());
    EXPECT_EQ(macro(QStringLiteral("B")), QString());
    EXPECT_TRUE(instructions().isEmpty());
}

// The shell statement without its string ends the parse; what was collected before still stands.
TEST_F(CommandFlags, ShellWithoutStringEndsTheParse)
{
    parse(u"MsgBox \"a\"\nSHELL\nMsgBox \"b\"\n"_qs);
    EXPECT_EQ(dialogs(), QStringList{u"Tandrel Script Language: Line 3: Expecting string parameter -> OK"_qs});
    ASSERT_EQ(instructions().size(), 1);
    EXPECT_EQ(instructions()[0].Param1, QStringLiteral("a"));
}

// RegWriteValue converts its number as soon as it takes effect: a text that is no number ends
// the parse with a run-time error, also as a statement; inside a false branch nothing happens.
TEST_F(CommandFlags, RegWriteValueWithoutANumberFailsDuringTheParse)
{
    try {
        parse(uR"brisk(MsgBox "before"
RegWriteValue "SOFTWARE\T", "N", "abc"
MsgBox "after"
)brisk"_qs);
        FAIL() << "no run-time error";
    } catch (const rt::RuntimeError& error) {
        EXPECT_EQ(error.number(), rt::err::TypeMismatch);
        EXPECT_EQ(error.description(), QStringLiteral("Type mismatch"));
    }
    EXPECT_EQ(parser->CodeGen().Count(), 1);

    parse(uR"brisk(IF ($(U) == "x") THEN
RegWriteValue "SOFTWARE\T", "N", "abc"
ENDIF
)brisk"_qs);
    EXPECT_TRUE(instructions().isEmpty());
}

// DelDir switches to the folder's drive while it takes effect, also as a statement, and comes
// back; a drive that does not exist ends the parse.
TEST_F(CommandFlags, DelDirStatementSwitchesDrivesDuringTheParse)
{
    makeFolder(onC(QStringLiteral("Work")));
    makeFolder(onD(QStringLiteral("Old")));
    fs::changeFolder(QStringLiteral("C:\\Work"));
    parse(uR"(DelDir "D:\Old")"_qs);
    EXPECT_EQ(fs::currentDrive(), u'C');
    EXPECT_EQ(fs::currentFolder(), QStringLiteral("C:\\Work"));
    EXPECT_EQ(instructions().size(), 1);
    EXPECT_TRUE(exists(onD(QStringLiteral("Old"))));

    EXPECT_THROW(parse(uR"(DelDir "Q:\Old")"_qs), rt::RuntimeError);
}

}  // namespace
