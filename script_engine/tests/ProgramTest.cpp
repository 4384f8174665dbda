// The built programs nalto and brisk-encode, run as a person or an installer runs them, with no
// display: every message box is one line on standard error.

#include "platform/testing/TestEnvironment.h"
#include "script_engine/MainModule.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// status is the program's exit code, and errors is the whole of standard error decoded in the
// local 8-bit encoding.
struct ProgramRun {
    int status = -1;
    QString errors;
};

// Starts the built program by name and closes its input, so a read from standard input sees end of
// file instead of waiting. It waits up to 60 seconds; a timeout is a test failure, but whatever
// was gathered is still returned.
ProgramRun runProgram(const QString& name, const QStringList& arguments)
{
    // A private runtime folder of its own, so that Qt has nothing to say on standard error.
    const QString runtime = QDir(qEnvironmentVariable("TEMP")).filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // The folder is owner-only because Qt expects its runtime folder to have those permissions and
    // complains otherwise.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(testing_support::TestEnvironment::builtProgram(name), arguments);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000)) << name.toStdString();
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
}

class Programs : public ::testing::Test {
protected:
    QString host(const QString& name) const { return QDir(env.drive(u'C')).filePath(name); }

    testing_support::TestEnvironment env;
};

const QByteArray BrokenScript = "# a script with errors\nA = \"1\"\nX \"2\"\nIF (, == \"\") THEN\n";

TEST_F(Programs, NaltoReportsParseErrorsWithTheirLines)
{
    env.writeFile(host("broken.brs"), BrokenScript);
    const ProgramRun run = runProgram("nalto", {"C:\\broken.brs"});
    EXPECT_EQ(run.status, ExitReadingStopped);
    EXPECT_TRUE(run.errors.contains("Tandrel Script Language: Line 3: Expecting =\n")) << run.errors.toStdString();
}

TEST_F(Programs, NaltoWithoutItsScript)
{
    // A missing script and no argument at all both end with ExitNoScript. Only the no-argument
    // case is checked for its exact usage text.
    EXPECT_EQ(runProgram("nalto", {"C:\\missing.brs"}).status, ExitNoScript);
    const ProgramRun empty = runProgram("nalto", {});
    EXPECT_EQ(empty.status, ExitNoScript);
    EXPECT_EQ(empty.errors, QStringLiteral("usage: nalto SCRIPT  (runs the Brisk script SCRIPT; a name ending in .YRB is "
                                           "an encoded script)\n"));
}

TEST_F(Programs, EncodedScriptRunsAsItsPlainForm)
{
    env.writeFile(host("broken.brs"), BrokenScript);
    // brisk-encode takes a source and a target; its output must differ from the source bytes.
    ASSERT_EQ(runProgram("brisk-encode", {host("broken.brs"), host("broken.YRB")}).status, 0);
    EXPECT_NE(testing_support::TestEnvironment::readFile(host("broken.YRB")), BrokenScript);

    const ProgramRun plain = runProgram("nalto", {"C:\\broken.brs"});
    const ProgramRun encoded = runProgram("nalto", {"C:\\broken.YRB"});
    EXPECT_EQ(encoded.status, plain.status);
    EXPECT_EQ(encoded.errors, plain.errors);
    EXPECT_FALSE(plain.errors.isEmpty());
    // Running the encoded script leaves no file behind in the temp folder.
    EXPECT_EQ(QDir(env.tempFolder()).entryList(QDir::Files), QStringList());

    // With -d the encoding is reversed, and the result must match the original bytes exactly.
    ASSERT_EQ(runProgram("brisk-encode", {"-d", host("broken.YRB"), host("back.brs")}).status, 0);
    EXPECT_EQ(testing_support::TestEnvironment::readFile(host("back.brs")), BrokenScript);
}

TEST_F(Programs, BriskEncodeRefusesBadUse)
{
    const ProgramRun noArguments = runProgram("brisk-encode", {});
    // Bad use exits with 2, while a missing source or an unwritable target exits with 1.
    EXPECT_EQ(noArguments.status, 2);
    EXPECT_TRUE(noArguments.errors.startsWith("usage:")) << noArguments.errors.toStdString();
    const ProgramRun missing = runProgram("brisk-encode", {host("missing.brs"), host("out.YRB")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.errors.contains("File not found")) << missing.errors.toStdString();

    env.writeFile(host("plain.brs"), BrokenScript);
    // The folder "no folder" is never made, so the target cannot be created, and the message must
    // name it.
    const QString unwritable = host("no folder/out.YRB");
    const ProgramRun badTarget = runProgram("brisk-encode", {host("plain.brs"), unwritable});
    EXPECT_EQ(badTarget.status, 1);
    EXPECT_TRUE(badTarget.errors.contains(unwritable)) << badTarget.errors.toStdString();

    // Onto its own source, by another spelling or through a link, it writes nothing.
    ASSERT_TRUE(QFile::link(host("plain.brs"), host("link.brs")));
    // The source is named three ways: directly, through sub/.., and through the link. Each is
    // refused with status 1 and the message, and the source bytes are unchanged.
    for (const QString& target : {host("plain.brs"), host("sub/../plain.brs"), host("link.brs")}) {
        const ProgramRun self = runProgram("brisk-encode", {host("plain.brs"), target});
        EXPECT_EQ(self.status, 1);
        EXPECT_TRUE(self.errors.contains(QStringLiteral(" is the source itself"))) << self.errors.toStdString();
        EXPECT_EQ(testing_support::TestEnvironment::readFile(host("plain.brs")), BrokenScript);
    }
}

}  // namespace
