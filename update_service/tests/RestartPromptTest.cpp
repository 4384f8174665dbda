// The restart prompt: OK only without a restart command; with one, Yes starts it (split as
// Windows splits, no shell) and No, the default, does not, so an unattended run never restarts.

#include "platform/testing/CaseName.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/ui/Dialogs.h"
#include "update_service/RestartPrompt.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

using testing_support::TestEnvironment;

namespace {

class RestartPromptTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ui::removeTestAnswerer();
        qunsetenv("TANDREL_REBOOT_COMMAND");
    }

    // A restart command that leaves a file holding its arguments, one a line.
    QString markingCommand() const
    {
        qputenv("TANDREL_REBOOT_COMMAND",
                QStringLiteral("/bin/sh -c \"printf '%s\\n' \\\"$@\\\" >'%1'\" restart \"now please\" \"a;b\"")
                    .arg(marker)
                    .toLocal8Bit());
        return marker;
    }

    // Whether the marker appears within a bound (the command is not waited for).
    bool markerAppears() const
    {
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            if (QFile::exists(marker) && TestEnvironment::readFile(marker).endsWith('\n'))
                return true;
            QThread::msleep(10);
        }
        return false;
    }

    // Whether the command was never started. The prompt returns only once a command it starts
    // runs: that command then either still runs, its command line naming the marker, or has
    // ended and left the marker. Looked at in that order, no start can slip between the two.
    bool nothingStarted() const
    {
        const QByteArray named = QFile::encodeName(marker);
        QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (processes.hasNext()) {
            QFile commandLine(processes.next() + QStringLiteral("/cmdline"));
            if (commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains(named))
                return false;
        }
        return !QFile::exists(marker);
    }

    TestEnvironment env;
    QString marker = env.root() + QStringLiteral("/restarted");
};

TEST_F(RestartPromptTest, WithoutACommandTheBoxOnlySaysToRestart)
{
    for (const char* unset : {"", "   "}) {
        qputenv("TANDREL_REBOOT_COMMAND", unset);
        ui::MessageBoxSpec seen;
        ui::installTestAnswerer([&](const ui::DialogEvent& event) {
            seen = event.box;
            return ui::Button::None;
        });
        sysrefresh::ShowRestartPrompt();
        EXPECT_EQ(ui::transcript(), QStringList{QStringLiteral(
                                        "System Restart: Restart the computer to finish the system update. -> OK")});
        EXPECT_EQ(seen.buttons, ui::Buttons::Ok);
    }
}

struct AnswerCase {
    const char* name;
    ui::Button answer;
    bool restarts;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class RestartAnswerTest : public RestartPromptTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(RestartAnswerTest, WithACommandTheBoxAsksAndOnlyYesRestarts)
{
    markingCommand();
    ui::MessageBoxSpec seen;
    ui::installTestAnswerer([&](const ui::DialogEvent& event) {
        seen = event.box;
        return GetParam().answer;
    });
    sysrefresh::ShowRestartPrompt();
    EXPECT_EQ(seen.title, QStringLiteral("System Restart"));
    EXPECT_EQ(seen.text, QStringLiteral("Restart the computer now to finish the system update?"));
    EXPECT_EQ(seen.buttons, ui::Buttons::YesNo);
    EXPECT_EQ(seen.defaultButton, 1);
    if (GetParam().restarts) {
        ASSERT_TRUE(markerAppears());
        // The arguments as the Windows rules split them.
        EXPECT_EQ(TestEnvironment::readFile(marker), QByteArray("now please\na;b\n"));
    } else {
        EXPECT_TRUE(nothingStarted());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, RestartAnswerTest,
                         ::testing::Values(AnswerCase{"Yes", ui::Button::Yes, true}, AnswerCase{"No", ui::Button::No, false},
                                           AnswerCase{"the_default", ui::Button::None, false}),
                         testing_support::ByName());

TEST_F(RestartPromptTest, AnUnattendedRunNeverRestarts)
{
    ASSERT_EQ(ui::mode(), ui::Mode::Unattended);
    markingCommand();
    sysrefresh::ShowRestartPrompt();
    EXPECT_TRUE(nothingStarted());
}

TEST_F(RestartPromptTest, ACommandThatCannotStartDoesNotStopTheService)
{
    qputenv("TANDREL_REBOOT_COMMAND", QStringLiteral("\"%1/no such command\" -r").arg(env.root()).toLocal8Bit());
    ui::installTestAnswerer([](const ui::DialogEvent&) { return ui::Button::Yes; });
    sysrefresh::ShowRestartPrompt();
    EXPECT_EQ(ui::transcript().size(), 1);
}

}  // namespace
