// nalto ended by SIGTERM, SIGINT or SIGHUP while an encoded script copies a folder: the copy of a
// file is held in progress by a stand-in for the kernel's copy (preloaded), the test sends the
// signal, and nalto must leave neither the plain text of the script in TEMP nor the hidden file
// of the copy in the target folder, and end by that signal.

#include "script_engine/CFileEncoder.h"
#include "script_engine/tests/ActionsFixture.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>

namespace {

struct HeldCopy {
    const char* name;
    int signal;
    bool atParseTime;   // the copy runs in an assignment, while the script is read
    friend void PrintTo(const HeldCopy& held, std::ostream* os) { *os << held.name; }
};

class NaltoEndedBySignal : public ActionsTest, public ::testing::WithParamInterface<HeldCopy> {
protected:
    // Starts nalto on the encoded script with the copy held; true once the copy has begun.
    bool startWithTheCopyHeld(const QString& encodedScript)
    {
        const QString started = QDir(env.root()).filePath(QStringLiteral("copy-started"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TANDREL_UI"), QStringLiteral("unattended"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(HELD_COPY_LIBRARY));
        environment.insert(QStringLiteral("HELD_COPY_STARTED"), started);
        // A sanitized build would refuse a library loaded before its own run-time.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
        nalto.setProcessEnvironment(environment);
        nalto.setWorkingDirectory(env.drive(u'C'));
        nalto.start(testing_support::TestEnvironment::builtProgram(QStringLiteral("nalto")), {encodedScript});
        const QDeadlineTimer deadline(60'000);
        while (!QFile::exists(started) && !deadline.hasExpired()) {
            if (nalto.waitForFinished(20))
                return false;
        }
        return QFile::exists(started);
    }

    // The hidden files of copies in progress in a host folder.
    static QStringList copiesInProgress(const QString& folder)
    {
        return QDir(folder).entryList({QStringLiteral(".tandrel-copy-*")}, QDir::Files | QDir::Hidden);
    }

    void TearDown() override
    {
        if (nalto.state() != QProcess::NotRunning) {
            nalto.kill();
            nalto.waitForFinished(30'000);
        }
    }

    QProcess nalto;
};

TEST_P(NaltoEndedBySignal, LeavesNoPlainScriptAndNoCopyInProgress)
{
    makeFile(onC(QStringLiteral("src/data.bin")), QByteArray(4096, 'x'));
    const QByteArray copy = R"(XCopy "C:\src", "C:\dst")";
    makeFile(onC(QStringLiteral("plain.brs")), (GetParam().atParseTime ? "COPIED = " + copy : copy) + "\r\n");
    CFileEncoder().Encrypt(QStringLiteral("C:\\plain.brs"), QStringLiteral("C:\\held.yrb"));
    ASSERT_TRUE(QFile::remove(onC(QStringLiteral("plain.brs"))));

    ASSERT_TRUE(startWithTheCopyHeld(QStringLiteral("C:\\held.yrb"))) << nalto.readAllStandardError().toStdString();
    ASSERT_EQ(copiesInProgress(onC(QStringLiteral("dst"))).size(), 1);
    ASSERT_EQ(::kill(pid_t(nalto.processId()), GetParam().signal), 0);
    ASSERT_TRUE(nalto.waitForFinished(60'000));

    EXPECT_EQ(nalto.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(nalto.exitCode(), GetParam().signal);
    EXPECT_EQ(QDir(env.tempFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(copiesInProgress(onC(QStringLiteral("dst"))), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Table, NaltoEndedBySignal, ::testing::Values(
    HeldCopy{"term_while_read", SIGTERM, true},
    HeldCopy{"int_while_read", SIGINT, true},
    HeldCopy{"hup_while_read", SIGHUP, true},
    HeldCopy{"term_while_run", SIGTERM, false},
    HeldCopy{"int_while_run", SIGINT, false},
    HeldCopy{"hup_while_run", SIGHUP, false}),
    [](const ::testing::TestParamInfo<HeldCopy>& info) { return std::string(info.param.name); });

}  // namespace
