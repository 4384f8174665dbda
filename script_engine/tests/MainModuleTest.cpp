/*
 * Drives Main with command-line arguments and scripts written to the test drive, then checks the
 * exit status, the instructions that ran and the message boxes shown. StartUp adds two opcodes
 * that the scripts' Note and Fail reach: OP_NOTE records its parameter and where the status dialog
 * stood, and OP_FAIL raises a runtime error with its parameter as text. Encoded scripts are made
 * by encrypting a plain file with CFileEncoder. The host temporary folder is listed afterwards to
 * show that no decoded copy stays. Derived fixtures add a Cancel command and opcode that press the
 * status dialog's Cancel button mid-run.
 */
#include "platform/fs/Drives.h"
#include "platform/ui/Dialogs.h"
#include "script_engine/CFileEncoder.h"
#include "script_engine/CommandTable.h"
#include "script_engine/MainModule.h"
#include "script_engine/OpcodeTable.h"
#include "script_engine/frmStatusDlg.h"
#include "script_engine/tests/Printing.h"
#include "script_engine/tests/ScriptFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <cmath>

namespace {

class StartUp : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        // Recording the dialog position inside the handler captures it while the run is going, not
        // after Main has returned.
        opcodeTable().add(OP_NOTE, [this](const Instruction& instruction) {
            ran << instruction.Param1;
            positionDuringRun = statusDialogPosition();
        });
        opcodeTable().add(OP_FAIL, [](const Instruction& instruction) {
            // The number is 5 and the text is the script's own, so a message box reads "Error : "
            // followed by that text, as the parse-time test shows.
            throw rt::RuntimeError(5, instruction.Param1);
        });
    }

    // Writes the encoded form of a script as C:\<name>.
    QString writeEncoded(const QByteArray& text, const QString& name)
    {
        // The plain copy stays under its own name; only the encoded one is handed to Main.
        const QString plain = writeScript(text, QStringLiteral("plain.txt"));
        CFileEncoder().Encrypt(plain, QStringLiteral("C:\\") + name);
        return QStringLiteral("C:\\") + name;
    }

    QStringList temporaryFiles() const { return QDir(env.tempFolder()).entryList(QDir::Files); }

    QStringList ran;
    // It starts at -1 so that a position check made when no Note ran does not pass by accident.
    StatusDialogPosition positionDuringRun{-1, -1};
};

TEST_F(StartUp, EmptyCommandLineShowsNoWindow)
{
    EXPECT_EQ(Main({}), ExitNoScript);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(StartUp, MissingScriptShowsNoWindow)
{
    EXPECT_EQ(Main({QStringLiteral("C:\\missing.brs")}), ExitNoScript);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(StartUp, RunsTheScript)
{
    const QString path = writeScript("Note \"1\"\nNote \"2\"");
    EXPECT_EQ(Main({path}), ExitNormal);
    EXPECT_EQ(ran, QStringList({"1", "2"}));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(StartUp, ArgumentsAreOnePathWithoutItsQuotes)
{
    writeScript("Note \"ran\"", QStringLiteral("my script.brs"));
    // Separate arguments are joined with a space into one path, so "C:\my" and "script.brs" name
    // my script.brs. A quoted path loses its quotes.
    EXPECT_EQ(Main({QStringLiteral("C:\\my"), QStringLiteral("script.brs")}), ExitNormal);
    EXPECT_EQ(Main({QStringLiteral("\"C:\\my script.brs\"")}), ExitNormal);
    EXPECT_EQ(ran, QStringList({"ran", "ran"}));
}

TEST_F(StartUp, StatusDialogFirstOpensCentredAndHigher)
{
    EXPECT_EQ(Main({writeScript("Note \"1\"")}), ExitNormal);
    const QSize screen = ui::screenSizeTwips();
    // For example, on a screen 19200 by 10800 twips, the dialog is expected at Left 9600 - 2340 =
    // 7260 and Top 5400 - 652.5 - 200 = 4547.5, which lrint rounds to 4548.
    EXPECT_EQ(positionDuringRun.Left, std::lrint(screen.width() / 2.0 - 4680 / 2.0));
    EXPECT_EQ(positionDuringRun.Top, std::lrint(screen.height() / 2.0 - 1305 / 2.0 - 200));
}

struct EncodedCase {
    const char* name;
    bool encoded;
    friend void PrintTo(const EncodedCase& c, std::ostream* os) { *os << c.name; }
};

class EncodedScript : public StartUp, public ::testing::WithParamInterface<EncodedCase> {};

// Whatever the case of its extension, an encoded script runs as its plain form and leaves no
// decoded copy behind. Under another name it is read as it stands, and its bytes are no statement.
TEST_P(EncodedScript, RunsDecodedWhenItsNameEndsInYrb)
{
    const QString name = QString::fromUtf8(GetParam().name);
    const QString path = writeEncoded("Note \"decoded\"", name);
    // Only a name ending in .yrb, in any case, is decoded. setup.brs, setupyrb and setup.yrbx are
    // read as their encrypted bytes, which stop the reading before anything runs.
    EXPECT_EQ(Main({path}), GetParam().encoded ? ExitNormal : ExitReadingStopped);
    EXPECT_EQ(ran, GetParam().encoded ? QStringList{"decoded"} : QStringList{});
    EXPECT_EQ(temporaryFiles(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Table, EncodedScript, ::testing::Values(
    EncodedCase{"setup.YRB", true},
    EncodedCase{"setup.yrb", true},
    EncodedCase{"setup.yRb", true},
    EncodedCase{"setup.brs", false},
    EncodedCase{"setupyrb", false},
    EncodedCase{"setup.yrbx", false}),
    [](const auto& info) { return textName(info.param.name); });

TEST_F(StartUp, EncodedEmptyScriptRunsNothing)
{
    EXPECT_EQ(Main({writeEncoded("", QStringLiteral("empty.yrb"))}), ExitNormal);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(temporaryFiles(), QStringList());
}

TEST_F(StartUp, ErrorAtParseTimeShowsTheErrorBoxAndRunsNothing)
{
    // The assignment form of Fail is evaluated while the script is read, so its error stops
    // everything before the first Note can run.
    const QString path = writeEncoded("Note \"1\"\nR = Fail \"it broke\"\nNote \"2\"", QStringLiteral("s.yrb"));
    EXPECT_EQ(Main({path}), ExitError);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(messages(), QStringList({"Error : it broke"}));
    // The error path deletes the decoded copy too.
    EXPECT_EQ(temporaryFiles(), QStringList());
}

TEST_F(StartUp, EncodedScriptWithoutATemporaryFolderShowsTheErrorBox)
{
    // A TEMP that points at a folder which does not exist leaves no place for the decoded copy.
    // This is reported as an error box, not as a missing script.
    qputenv("TEMP", QDir(env.root()).filePath(QStringLiteral("gone")).toLocal8Bit());
    EXPECT_EQ(Main({writeEncoded("Note \"1\"", QStringLiteral("s.yrb"))}), ExitError);
    EXPECT_TRUE(ran.isEmpty());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith(QLatin1StringView("Error : "))) << messages().first().toStdString();
}

TEST_F(StartUp, TokenizerThatCannotBeCreatedShowsTheErrorBox)
{
    // With this class identifier unregistered, even an empty command line gives ExitError rather
    // than ExitNoScript, with the component error as the box's text.
    com::unregisterBuiltinClass(QStringLiteral("{EDD35D64-869E-4663-9FD4-988CA7955A47}"));
    EXPECT_EQ(Main({}), ExitError);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith(QLatin1StringView("Error : ActiveX component can't create object")))
        << messages().first().toStdString();
}

TEST_F(StartUp, FailingActionEndsTheRunSilently)
{
    // A Fail statement stops the run after the first Note and shows nothing, unlike the parse-time
    // case above, which shows a box.
    EXPECT_EQ(Main({writeScript("Note \"1\"\nFail \"x\"\nNote \"2\"")}), ExitActionFailed);
    EXPECT_EQ(ran, QStringList({"1"}));
    EXPECT_TRUE(messages().isEmpty());
}

struct EndCase {
    const char* name;
    const char* script;
    QStringList ran;
    int status;
    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class ScriptEnd : public StartUp, public ::testing::WithParamInterface<EndCase> {
protected:
    void SetUp() override
    {
        StartUp::SetUp();
        // Clicking btCancel in every top-level window reaches the status dialog while the script
        // is still running.
        opcodeTable().add(OP_CANCEL, [this](const Instruction&) {
            ran << QStringLiteral("cancel");
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* cancel = window->findChild<QPushButton*>(QStringLiteral("btCancel")))
                    cancel->click();
            }
        });
        commandTable().add(QStringLiteral("Cancel"), [](CBriskParser& parser, bool bExec, bool) {
            if (bExec)
                parser.AddInst(OP_CANCEL);
            return QString();
        });
    }

    static constexpr qint32 OP_CANCEL = 102;   // Cancel: notes "cancel", then presses Cancel
};

// Only a script read and run to its end, or ended by Exit, with no parse error shown, ends with 0;
// whatever cut the script short has a status of its own, and the end of the run counts before a
// stopped reading, which counts before a parse error read past. A parse error shows its box;
// what was read before it runs.
TEST_P(ScriptEnd, GivesItsExitStatus)
{
    // For example, in cancel_after_a_stopped_reading, reading stops at the X on the last line, but
    // Cancel has already run. ExitCancelled therefore wins over ExitReadingStopped, and the Note
    // after Cancel never runs.
    EXPECT_EQ(Main({writeScript(GetParam().script)}), GetParam().status);
    EXPECT_EQ(ran, GetParam().ran);
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptEnd, ::testing::Values(
    EndCase{"run_to_its_end", "Note \"1\"\nNote \"2\"", {"1", "2"}, ExitNormal},
    EndCase{"exit_statement", "Note \"1\"\nQuit\nNote \"2\"", {"1"}, ExitNormal},
    EndCase{"malformed_comparison_reads_on", "Note \"1\"\nIF (\"x\" == \"y\") THEN\nENDIF\nNote \"2\"", {"1", "2"},
            ExitStatementsFailed},
    EndCase{"malformed_parameter_reads_on", "Note \"1\"\nNote ,\nNote \"2\"", {"1", "2"}, ExitStatementsFailed},
    EndCase{"assignment_without_equals", "Note \"1\"\nX\nNote \"2\"", {"1"}, ExitReadingStopped},
    EndCase{"assignment_of_nothing", "Note \"1\"\nX = ,\nNote \"2\"", {"1"}, ExitReadingStopped},
    EndCase{"shell_without_a_string", "Note \"1\"\nSHELL X\nNote \"2\"", {"1"}, ExitReadingStopped},
    EndCase{"stopped_inside_a_false_branch", "Note \"1\"\nIF ($(A) == \"x\") THEN\nX\nENDIF\nNote \"2\"", {"1"},
            ExitReadingStopped},
    EndCase{"cancel", "Note \"1\"\nCancel\nNote \"3\"", {"1", "cancel"}, ExitCancelled},
    EndCase{"cancel_after_a_stopped_reading", "Cancel\nNote \"2\"\nX", {"cancel"}, ExitCancelled},
    EndCase{"stopped_reading_after_a_parse_error", "Note ,\nNote \"2\"\nX", {"2"}, ExitReadingStopped},
    EndCase{"cancel_after_a_parse_error", "Note ,\nCancel\nNote \"3\"", {"cancel"}, ExitCancelled},
    EndCase{"failing_action", "Note \"1\"\nFail \"x\"\nNote \"2\"", {"1"}, ExitActionFailed},
    EndCase{"failing_action_after_a_stopped_reading", "Fail \"x\"\nNote \"2\"\nX", {}, ExitActionFailed},
    EndCase{"failing_action_after_a_parse_error", "Note ,\nFail \"x\"\nNote \"2\"", {}, ExitActionFailed}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(StartUp, ParseErrorIsShownAndCollectedInstructionsRun)
{
    // Reading stops at the X, which has no "=", yet the Note read before it still runs and the
    // reader's message is shown.
    EXPECT_EQ(Main({writeScript("Note \"1\"\nX\nNote \"2\"")}), ExitReadingStopped);
    EXPECT_EQ(ran, QStringList({"1"}));
    EXPECT_EQ(messages(), QStringList({"Tandrel Script Language: Line 3: Expecting ="}));
}

TEST_F(StartUp, EndingAtOnceRunsNothingButDeletesTheDecodedCopy)
{
    ::testing::FLAGS_gtest_death_test_style = "fast";
    const QString marker = QDir(env.root()).filePath(QStringLiteral("ran"));
    // Main runs in a child process, where ran is out of reach, so Note leaves a marker file
    // instead that the parent can check.
    opcodeTable().add(OP_NOTE, [marker](const Instruction&) { QFile(marker).open(QIODevice::WriteOnly); });
    const QString path = writeEncoded("Note \"1\"\nR = Quit\nNote \"2\"", QStringLiteral("s.yrb"));
    // The Quit in the assignment is evaluated while reading. It ends the process with
    // ExitEndedAtOnce and writes nothing to stderr, before either Note runs.
    EXPECT_EXIT(Main({path}), ::testing::ExitedWithCode(ExitEndedAtOnce), "^$");
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_EQ(temporaryFiles(), QStringList());
}

struct StoreCase {
    const char* name;
    const char* script;
    QStringList ran;
    friend void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }
};

class UnusableStore : public StartUp, public ::testing::WithParamInterface<StoreCase> {};

// A registry store that cannot be used stops the script with the "Error " box naming the store,
// whether a registry command meets it while the script is read or while the statements run.
TEST_P(UnusableStore, ShowsTheErrorBox)
{
    // Filling the registry file with 5000 x's makes it unusable. At parse time even the first Note
    // has not run yet; at run time it has.
    env.writeFile(env.registryFile(), QByteArray(5000, 'x'));
    EXPECT_EQ(Main({writeScript(GetParam().script)}), ExitError);
    EXPECT_EQ(ran, GetParam().ran);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith(QLatin1StringView("Error : registry store ")))
        << messages().first().toStdString();
    EXPECT_TRUE(messages().first().contains(env.registryFile())) << messages().first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, UnusableStore, ::testing::Values(
    StoreCase{"at_parse_time", "Note \"1\"\nR = RegReadString \"SOFTWARE\\T\", \"V\"\nNote \"2\"", {}},
    StoreCase{"at_run_time", "Note \"1\"\nRegWriteString \"SOFTWARE\\T\", \"V\", \"x\"\nNote \"2\"", {"1"}}),
    testing_support::ByName());

TEST_F(StartUp, UnloadAllFormsClosesEveryWindow)
{
    QWidget first;
    QWidget second;
    first.show();
    second.show();
    UnloadAllForms();
    EXPECT_FALSE(first.isVisible());
    EXPECT_FALSE(second.isVisible());
}

}  // namespace
