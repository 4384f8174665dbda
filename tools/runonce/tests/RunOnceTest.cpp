// The program tandrel-runonce against the RunOnce key of a test's own store: order, removal
// before each run, a command that cannot start, entries added while it runs, and no key at all.

#include "platform/registry/Registry.h"
#include "platform/testing/RegistryFixture.h"
#include "platform/testing/TestEnvironment.h"
#include "update_service/RunOnceKey.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

using testing_support::TestEnvironment;

namespace {

// Each test gets its own TestEnvironment and starts with an empty RunOnce key. The tool runs as a
// separate built process, so a test sees only the exit status, standard error, the log that
// commands append to, and the values left in the key.
class RunOnceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log lives under the environment's root, so each test starts without one.
        log = env.root() + QStringLiteral("/ran.log");
        // NothingToRunIsNoFailure deletes this key again to cover the case with no key at all.
        createRunOnceKey();
    }

    static void createRunOnceKey()
    {
        testing_support::makeKey(registry::HKEY_LOCAL_MACHINE, XMLHttpDownload::RunOnceKey);
    }

    static void addEntry(const QString& name, const QString& commandLine)
    {
        // ASSERT_TRUE in a void helper returns only from the helper, so a test that fails here
        // goes on and fails on its own checks.
        const registry::OpenKey key(registry::HKEY_LOCAL_MACHINE, XMLHttpDownload::RunOnceKey, registry::KEY_SET_VALUE);
        ASSERT_TRUE(key.isOpen());
        // The value is stored as Latin-1 bytes plus a closing NUL, so command lines used here must
        // stay within Latin-1.
        registry::setValue(key.handle(), name, registry::REG_SZ, commandLine.toLatin1() + '\0');
    }

    static QStringList entryNames()
    {
        QStringList names;
        const registry::OpenKey key(registry::HKEY_LOCAL_MACHINE, XMLHttpDownload::RunOnceKey, registry::KEY_QUERY_VALUE);
        QString name;
        std::uint32_t type = 0;
        QByteArray data;
        // The loop stops at the first index where enumValue gives anything but 0, which is past
        // the last value. It also stops when the key could not be opened, so a deleted key lists
        // as empty.
        for (std::uint32_t i = 0; key.isOpen() && registry::enumValue(key.handle(), i, &name, &type, &data) == 0; ++i)
            names << name;
        return names;
    }

    // A command line that appends a line to the log, through the shell (the entry's own words).
    QString appending(const QString& line) const
    {
        // For example, appending("b") with log /r/ran.log gives /bin/sh -c "echo b
        // >>'/r/ran.log'". The single quotes keep a root path with spaces in one word.
        return QStringLiteral("/bin/sh -c \"echo %1 >>'%2'\"").arg(line, log);
    }

    QStringList loggedLines() const
    {
        if (!QFile::exists(log))
            return {};
        // SkipEmptyParts drops the empty piece after the last newline, so "b\nC\n" gives exactly
        // two lines.
        return QString::fromLocal8Bit(TestEnvironment::readFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    struct Run {
        // Stays -1 when the process did not end normally, for instance when it was killed, so that
        // case can never match a real exit code.
        int status = -1;
        QString errors;
    };

    // As root, unless another user is given.
    static Run runOnce(uid_t user = 0, const QStringList& arguments = {})
    {
        QProcess process;
        if (user != 0) {
            // The modifier runs in the child between fork and exec. The group is changed first,
            // because once the user is switched the process may no longer change its group. The
            // user number also serves as the group number. A failed switch exits with 125, which a
            // test sees instead of the tool's own status.
            process.setChildProcessModifier([user] {
                if (setgid(user) != 0 || setuid(user) != 0)
                    _exit(125);
            });
        }
        process.start(TestEnvironment::builtProgram(QStringLiteral("tandrel-runonce")), arguments);
        // Waits at most 60 s. A timeout fails the test, but the status and errors are still read.
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardError())};
    }

    // The machine's own store, which root writes and every user reads, holding an entry whose
    // command logs where the other user could write, had it run. Gives the store's path.
    QString useMachineStoreWithAnEntry()
    {
        const QString machine = env.root() + QStringLiteral("/var/lib/tandrel/registry.db");
        // The machine and user stores are set separately, with TANDREL_REGISTRY cleared. reconnect
        // makes this test process use them, and the tool started later inherits the same
        // environment.
        qunsetenv("TANDREL_REGISTRY");
        qputenv("TANDREL_MACHINE_REGISTRY", machine.toLocal8Bit());
        qputenv("TANDREL_USER_REGISTRY", (env.root() + QStringLiteral("/home/registry.db")).toLocal8Bit());
        registry::reconnect();
        // Others get read and search rights on the root, so the other user can reach both the
        // store and the shared folder.
        EXPECT_TRUE(QFile::setPermissions(env.root(), QFile::permissions(env.root()) | QFile::ReadOther | QFile::ExeOther));
        const QString shared = env.root() + QStringLiteral("/shared");
        EXPECT_TRUE(QDir().mkpath(shared));
        // The shared folder is writable by everyone, so an empty log shows the command was not
        // run, not that it could not write.
        EXPECT_TRUE(QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                      | QFile::WriteOther | QFile::ExeOther));
        log = shared + QStringLiteral("/ran.log");
        // The log path and the key now belong to the newly selected machine store.
        createRunOnceKey();
        addEntry(QStringLiteral("Resume"), appending(QStringLiteral("resumed")));
        return machine;
    }

    TestEnvironment env;
    QString log;
};

TEST_F(RunOnceTest, RunsEachEntryOnceInNameOrderAfterRemovingIt)
{
    addEntry(QStringLiteral("b"), appending(QStringLiteral("b")));
    addEntry(QStringLiteral("C"), appending(QStringLiteral("C")));
    // Its own entry is gone by the time it runs; the later ones are still there.
    addEntry(QStringLiteral("a"),
             QStringLiteral("/bin/sh -c \"'%1' query 'HKLM\\%2' >>'%3'\"")
                 .arg(TestEnvironment::builtProgram(QStringLiteral("tandrel-reg")), XMLHttpDownload::RunOnceKey, log));

    // A plain byte order would run C, a, b. The expected order a, b, C shows names are compared
    // without regard to case.
    const Run run = runOnce();
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
    const QStringList lines = loggedLines();
    // At least three lines: one or more from a's listing, then b and C.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{QStringLiteral("b"), QStringLiteral("C")}));
    const QString keyListing = lines.mid(0, lines.size() - 2).join(QLatin1Char('\n'));
    // The four spaces on each side match a value name as it sits in the listing's columns, not the
    // same letter anywhere else.
    EXPECT_FALSE(keyListing.contains(QLatin1String("    a    "))) << keyListing.toStdString();
    EXPECT_TRUE(keyListing.contains(QLatin1String("    b    "))) << keyListing.toStdString();
    EXPECT_TRUE(keyListing.contains(QLatin1String("    C    "))) << keyListing.toStdString();
    EXPECT_TRUE(entryNames().isEmpty());

    // Once means once.
    EXPECT_EQ(runOnce().status, 0);
    // The second run finds the key empty, so no line is added.
    EXPECT_EQ(loggedLines().size(), lines.size());
}

TEST_F(RunOnceTest, ACommandThatCannotStartIsReportedAndTheNextStillRuns)
{
    addEntry(QStringLiteral("1"), appending(QStringLiteral("one")));
    // A quoted program path under the root that does not exist, followed by one argument, so this
    // command cannot start.
    addEntry(QStringLiteral("2"), QStringLiteral("\"%1/no such program\" /resume").arg(env.root()));
    addEntry(QStringLiteral("3"), appending(QStringLiteral("three")));

    const Run run = runOnce();
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.errors.contains(QLatin1String("no such program"))) << run.errors.toStdString();
    // One failure gives exactly one line on standard error.
    EXPECT_EQ(run.errors.count(QLatin1Char('\n')), 1) << run.errors.toStdString();
    EXPECT_EQ(loggedLines(), (QStringList{QStringLiteral("one"), QStringLiteral("three")}));
    // Entry 2 is gone too, because it was removed before the attempt to start it.
    EXPECT_TRUE(entryNames().isEmpty());
}

// An entry that never ends is ended after its bound, with everything it started, and the next
// entry runs.
TEST_F(RunOnceTest, AHangingEntryIsEndedAfterItsBoundAndTheNextStillRuns)
{
    // The shell starts a background child that writes "late" after 2 s, then waits 1000 s. With a
    // bound of 1 s the entry is ended first, so "late" appears only if the child outlived it.
    const QString hanging = QStringLiteral("/bin/sh -c \"(sleep 2; echo late >>'%1') & sleep 1000\"").arg(log);
    addEntry(QStringLiteral("1"), hanging);
    addEntry(QStringLiteral("2"), appending(QStringLiteral("two")));

    const Run run = runOnce(0, {QStringLiteral("--timeout"), QStringLiteral("1")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, QStringLiteral("tandrel-runonce: 1: ran longer than its bound of 1 s and was ended: %1\n").arg(hanging));
    EXPECT_EQ(loggedLines(), QStringList{QStringLiteral("two")});
    EXPECT_TRUE(entryNames().isEmpty());
    // What the entry started went with it.
    QThread::sleep(3);
    EXPECT_EQ(loggedLines(), QStringList{QStringLiteral("two")});
}

// The whole run takes at most three entry bounds: entries not started by then wait.
TEST_F(RunOnceTest, EntriesLeftWhenTheRunsBoundIsSpentStayForTheNextRun)
{
    for (const char* name : {"a", "b", "c", "d"})
        addEntry(QString::fromLatin1(name), QStringLiteral("/bin/sleep 1000"));
    // With a 1 s entry bound the run bound is 3 s. Entries a, b and c are each ended after 1 s, so
    // when d would start 3 s are spent and d is not removed. The variable is set before the start
    // so the child inherits it, then cleared so later tests get the default.
    qputenv("TANDREL_RUNONCE_TIMEOUT", "1");
    const Run run = runOnce();
    qunsetenv("TANDREL_RUNONCE_TIMEOUT");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors.count(QLatin1String("and was ended: /bin/sleep 1000\n")), 3) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.endsWith(QLatin1String("tandrel-runonce: d: not run: this run has taken its 3 s; the entry "
                                                  "stays for the next run\n")))
        << run.errors.toStdString();
    EXPECT_EQ(entryNames(), QStringList{QStringLiteral("d")});
}

TEST_F(RunOnceTest, ABoundThatIsNoWholeNumberOfSecondsIsAUsageError)
{
    // The rows cover 0 (below 1), 1.5 (not whole), a missing value and an unknown option. Each
    // must give status 2 and the usage text on standard error.
    for (const QStringList& arguments : {QStringList{QStringLiteral("--timeout"), QStringLiteral("0")},
                                         QStringList{QStringLiteral("--timeout"), QStringLiteral("1.5")},
                                         QStringList{QStringLiteral("--timeout")}, QStringList{QStringLiteral("--other")}}) {
        const Run run = runOnce(0, arguments);
        EXPECT_EQ(run.status, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.errors.startsWith(QLatin1String("usage: tandrel-runonce [--timeout SECONDS]"))) << run.errors.toStdString();
    }
}

TEST_F(RunOnceTest, AnEntryAddedByACommandWaitsForTheNextRun)
{
    // As a resumed update writes its resume entry again.
    addEntry(QStringLiteral("Resume"),
             QStringLiteral("\"%1\" add HKLM\\%2 /v Resume /d \"%3\"")
                 .arg(TestEnvironment::builtProgram(QStringLiteral("tandrel-reg")), XMLHttpDownload::RunOnceKey,
                      appending(QStringLiteral("resumed")).replace(QLatin1Char('"'), QLatin1String("\\\""))));

    // The first run removes Resume, and its command writes Resume again. The new value is not run
    // in this run, since only values present at the start are taken, so the log stays empty.
    EXPECT_EQ(runOnce().status, 0);
    EXPECT_TRUE(loggedLines().isEmpty());
    EXPECT_EQ(entryNames(), QStringList{QStringLiteral("Resume")});

    // The second run executes the command stored by /d, which only appends to the log. Nothing
    // writes the entry again, so the key ends empty.
    EXPECT_EQ(runOnce().status, 0);
    EXPECT_EQ(loggedLines(), QStringList{QStringLiteral("resumed")});
    EXPECT_TRUE(entryNames().isEmpty());
}

TEST_F(RunOnceTest, AUserWhoMayNotWriteTheMachinesStoreIsToldSoAndNothingRuns)
{
    // Switching the child's user with setuid needs root.
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can start a process as another user";
    constexpr uid_t nobody = 65534;
    const QString machine = useMachineStoreWithAnEntry();
    // This user can read the machine store but not write it. Removing the entry fails with error
    // 5, so it is reported, not run, and still there afterwards.
    const Run run = runOnce(nobody);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, QStringLiteral("tandrel-runonce: Resume: cannot remove the entry (error 5: this user may not "
                                         "write the machine's registry store %1), so it is not run\n").arg(machine));
    EXPECT_TRUE(loggedLines().isEmpty());
    EXPECT_EQ(entryNames(), QStringList{QStringLiteral("Resume")});
}

// A store that is there but that this user cannot open is no empty store: it is a failure.
TEST_F(RunOnceTest, AMachineStoreThisUserCannotOpenIsAFailure)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can start a process as another user";
    constexpr uid_t nobody = 65534;
    const QString machine = useMachineStoreWithAnEntry();
    const QString folder = QFileInfo(machine).path();
    // With the folder limited to its owner, the other user cannot open the store at all. The tool
    // must report that through main's exception path rather than treat it as an empty key.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const Run run = runOnce(nobody);
    EXPECT_EQ(run.status, 1);
    // The text is main's prefix followed by the caught error's message.
    EXPECT_EQ(run.errors, QStringLiteral("tandrel-runonce: Path/File access error: registry store %1 cannot be used: "
                                         "Permission denied\n").arg(machine));
    EXPECT_TRUE(loggedLines().isEmpty());
    EXPECT_EQ(entryNames(), QStringList{QStringLiteral("Resume")});
}

TEST_F(RunOnceTest, NothingToRunIsNoFailure)
{
    // SetUp made the key, but it holds no values.
    EXPECT_EQ(runOnce().status, 0);  // an empty key

    {
        // The parent is opened with full access so its RunOnce subkey can be deleted, leaving the
        // next run with no key.
        const registry::OpenKey key(registry::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion"),
                                    registry::KEY_ALL_ACCESS);
        ASSERT_TRUE(key.isOpen());
        ASSERT_EQ(registry::deleteKey(key.handle(), QStringLiteral("RunOnce")), registry::ERROR_SUCCESS);
    }
    const Run run = runOnce();
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.errors.isEmpty());
}

}  // namespace
