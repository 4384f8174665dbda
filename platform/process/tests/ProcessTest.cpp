/*
 * Tests the usage switch, Windows argument splitting, and running programs from the test
 * environment's drive C. The ProcessTest fixture creates C:\Work, places show.sh in C:\Tools,
 * resets the drives, and makes C:\Work the current folder. shown() reads back the show.txt the
 * script leaves there.
 */
#include "platform/fs/Drives.h"
#include "platform/testing/ErrorNumber.h"
#include "platform/process/Process.h"
#include "platform/process/UsageSwitch.h"
#include "platform/testing/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using testing_support::errorOf;
using testing_support::TestEnvironment;

TEST(CommandLine, TheUsageSwitchIsTheFirstArgument)
{
    // Each switch counts only as the first argument, and "--helper" shows that a prefix is not
    // enough.
    for (const char* asking : {"--help", "-h", "/?"}) {
        EXPECT_TRUE(proc::asksForUsage({QString::fromLatin1(asking)})) << asking;
        EXPECT_TRUE(proc::asksForUsage({QString::fromLatin1(asking), QStringLiteral("more")})) << asking;
        EXPECT_FALSE(proc::asksForUsage({QStringLiteral("file"), QString::fromLatin1(asking)})) << asking;
    }
    EXPECT_FALSE(proc::asksForUsage({}));
    EXPECT_FALSE(proc::asksForUsage({QStringLiteral("--helper")}));
}

TEST(CommandLine, SplitsByTheWindowsRules)
{
    // The C strings double each backslash. For example, the row "a\\\\\\\"b" is the text a, three
    // backslashes, a quote, b, which splits to a, one backslash, a quote, b.
    const struct {
        const char* text;
        QStringList arguments;
    } cases[] = {
        {"a b  c", {"a", "b", "c"}},
        {" \ta\tb ", {"a", "b"}},
        {"", {}},
        {"   ", {}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"a b\"y", {"xa by"}},
        {"\"\"", {""}},
        {"a \"\" b", {"a", "", "b"}},
        {"C:\\Program Files\\x", {"C:\\Program", "Files\\x"}},
        {"a\\\\b", {"a\\\\b"}},
        {"a\\\"b", {"a\"b"}},
        {"a\\\\\\\"b", {"a\\\"b"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"\"C:\\dir\\\\\" next", {"C:\\dir\\", "next"}},
        {"\"a\"\"b\" c", {"a\"b", "c"}},
        {"\"open ended", {"open ended"}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(proc::splitCommandLine(QString::fromLatin1(test.text)), test.arguments) << test.text;
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(env.drive('C')).mkpath(QStringLiteral("Work"));
        // Writes its working folder and each argument on a line of its own, then exits with 3.
        script(QStringLiteral("Tools/show.sh"), "printf '%s\\n' \"$PWD\" \"$@\" > show.txt\nexit 3\n");
        fs::resetDrives();
        fs::changeFolder(QStringLiteral("C:\\Work"));
    }

    QString c(const QString& rest) const { return env.drive('C') + u'/' + rest; }

    void script(const QString& name, const QByteArray& body) const
    {
        env.writeFile(c(name), "#!/bin/sh\n" + body);
        // Owner read, write and execute only, so the script can run directly through its #! line.
        QFile::setPermissions(c(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QStringList shown() const
    {
        return QString::fromUtf8(TestEnvironment::readFile(c("Work/show.txt"))).split(u'\n', Qt::SkipEmptyParts);
    }

    TestEnvironment env;
};

TEST_F(ProcessTest, RunsAProgramInTheCurrentFolderAndGivesItsExitStatus)
{
    // The path differs in case from Tools/show.sh yet runs it. "two three" stays one argument, and
    // the escaped quote after four is kept.
    EXPECT_EQ(proc::runAndWait(QStringLiteral("c:\\tools\\SHOW.SH"), QStringLiteral("one \"two three\" four\\\"")), 3);
    EXPECT_EQ(shown(), (QStringList{c("Work"), "one", "two three", "four\""}));
}

TEST_F(ProcessTest, RunsACommandLine)
{
    // "/s" passes through as an argument, since show.sh is not an interpreter. show.txt is
    // rewritten on each run, so the second shown() has only the working folder, from the relative
    // path resolved against C:\Work.
    EXPECT_EQ(proc::runCommandLine(QStringLiteral("  \"C:\\Tools\\show.sh\" /s \"C:\\x y\\isetup.dll\"")), 3);
    EXPECT_EQ(shown(), (QStringList{c("Work"), "/s", "C:\\x y\\isetup.dll"}));
    EXPECT_EQ(proc::runCommandLine(QStringLiteral("..\\tools\\show.sh")), 3);
    EXPECT_EQ(shown(), (QStringList{c("Work")}));
}

TEST_F(ProcessTest, FindsBareNamesInTheCurrentFolderThenOnThePath)
{
    // LOCAL.sh is found in C:\Work despite its case; sh is not there, so PATH is searched.
    script(QStringLiteral("Work/local.sh"), "exit 9\n");
    EXPECT_EQ(proc::runAndWait(QStringLiteral("LOCAL.sh"), {}), 9);
    EXPECT_EQ(proc::runAndWait(QStringLiteral("sh"), QStringLiteral("-c \"exit 4\"")), 4);
}

TEST_F(ProcessTest, RunsInterpreterCommandsThroughTheShell)
{
    // A full path, an upper-case /C, and a switch before /c all go to /bin/sh -c. Redirection, &&
    // and ; are handled by the shell, whose exit status is returned.
    const struct {
        const char* program;
        const char* arguments;
        int status;
    } cases[] = {
        {"C:\\Windows\\system32\\cmd.exe", "/c echo one > shell.txt && exit 7", 7},
        {"C:\\COMMAND.COM", "/C echo two >> shell.txt", 0},
        {"CMD.EXE", "/Q /c  echo three >> shell.txt; exit 2", 2},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(proc::runAndWait(QString::fromLatin1(test.program), QString::fromLatin1(test.arguments)), test.status)
            << test.program;
    }
    EXPECT_EQ(TestEnvironment::readFile(c("Work/shell.txt")), QByteArray("one\ntwo\nthree\n"));
}

TEST_F(ProcessTest, AProgramThatCannotStartIsNamed)
{
    try {
        // The message is "File not found: " followed by the program exactly as given.
        proc::runAndWait(QStringLiteral("C:\\Tools\\missing.exe"), {});
        FAIL() << "a missing program started";
    } catch (const rt::RuntimeError& error) {
        EXPECT_EQ(error.number(), rt::err::FileNotFound);
        EXPECT_EQ(error.description(), QStringLiteral("File not found: C:\\Tools\\missing.exe"));
    }
    // A file that exists but is not executable cannot start, which gives the access error. An
    // unknown bare name is left to the PATH search and gives FileNotFound.
    env.writeFile(c("Tools/plain.txt"), "not a program");
    EXPECT_EQ(errorOf([] { proc::runAndWait(QStringLiteral("C:\\Tools\\plain.txt"), {}); }),
              rt::err::PathFileAccessError);
    EXPECT_EQ(errorOf([] { proc::runCommandLine(QStringLiteral("no-such-program-anywhere x")); }),
              rt::err::FileNotFound);
}

TEST_F(ProcessTest, AKilledProgramGivesMinusOne)
{
    // $$ is the shell's own pid, so the shell kills itself with SIGKILL and has no normal exit
    // code.
    EXPECT_EQ(proc::runAndWait(QStringLiteral("C:\\Windows\\system32\\cmd.exe"), QStringLiteral("/c kill -KILL $$")), -1);
}

TEST_F(ProcessTest, ACompanionProgramIsTheOneBesideTheRunningProgramElseTheOneOnPath)
{
    // PATH is saved, set to the tools folder alone, and restored at the end. The plain file is not
    // executable, so like the missing one it gives an empty string.
    const QByteArray path = qgetenv("PATH");
    const QString tools = env.root() + QStringLiteral("/tools");
    env.writeFile(tools + QStringLiteral("/tandrel-helper"), "#!/bin/sh\n");
    QFile::setPermissions(tools + QStringLiteral("/tandrel-helper"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.writeFile(tools + QStringLiteral("/tandrel-plain"), "no program");
    qputenv("PATH", tools.toLocal8Bit());

    EXPECT_EQ(proc::companionProgram(QStringLiteral("tandrel-helper")), tools + QStringLiteral("/tandrel-helper"));
    EXPECT_EQ(proc::companionProgram(QStringLiteral("tandrel-plain")), QString());
    EXPECT_EQ(proc::companionProgram(QStringLiteral("tandrel-missing")), QString());
    // The running program is beside itself, whatever PATH says.
    const QFileInfo self(QCoreApplication::applicationFilePath());
    EXPECT_EQ(proc::companionProgram(self.fileName()), self.filePath());
    qputenv("PATH", path);
}

}  // namespace
