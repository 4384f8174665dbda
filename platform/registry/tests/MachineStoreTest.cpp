// The machine's store and the user's: which root lives where, and another user of the machine
// who reads the machine's store and is refused every write, as a Windows user without rights.

#include "platform/registry/Registry.h"

#include "platform/testing/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace registry;

namespace {

const QString kProduct = QStringLiteral("SOFTWARE\\Tandrel\\DE2000");
// The user and group id the child process takes in AnotherUserReadsWhatRootWroteAndMayNotWrite;
// the child exits with status 125 if either switch fails.
constexpr uid_t kNobody = 65534;

// A value's bytes, or "missing".
QByteArray valueOf(Hkey root, const QString& path, const QString& name)
{
    const OpenKey key(root, path, KEY_READ);
    QByteArray data;
    // A key that cannot be opened and a value that cannot be read give the same marker.
    if (!key.isOpen() || queryValue(key.handle(), name, nullptr, &data) != ERROR_SUCCESS)
        return "missing";
    return data;
}

void write(Hkey root, const QString& path, const QString& name, const QByteArray& data)
{
    Hkey key = 0;
    // A failed ASSERT returns from this helper only, so the calling test goes on and closeKey is
    // skipped.
    ASSERT_EQ(createKey(root, path, KEY_ALL_ACCESS, &key), ERROR_SUCCESS) << path.toStdString();
    EXPECT_EQ(setValue(key, name, REG_SZ, data), ERROR_SUCCESS);
    closeKey(key);
}

}  // namespace

// Runs as another user, in a child process started by the test below.
TEST(MachineStoreOtherUser, DISABLED_ReadsAndIsRefusedEveryWrite)
{
    // As root, the file's modes would not refuse any write, so the refusals below would prove
    // nothing.
    ASSERT_NE(geteuid(), 0u);
    Hkey key = 0;
    // Opening with KEY_ALL_ACCESS still succeeds for this user; the refusal comes only at each
    // write, and mayWrite reports it beforehand.
    ASSERT_EQ(openKey(HKEY_LOCAL_MACHINE, kProduct, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, kProduct, QStringLiteral("Owner")), QByteArray("root"));
    EXPECT_EQ(valueOf(HKEY_CLASSES_ROOT, QStringLiteral("Tandrel.Thing"), QString()), QByteArray("thing"));
    EXPECT_FALSE(mayWrite(key));
    EXPECT_EQ(setValue(key, QStringLiteral("Owner"), REG_SZ, "other"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(deleteValue(key, QStringLiteral("Owner")), ERROR_ACCESS_DENIED);
    Hkey created = 0;
    EXPECT_EQ(createKey(HKEY_LOCAL_MACHINE, kProduct + QStringLiteral("\\Other"), KEY_ALL_ACCESS, &created),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(createKey(HKEY_CLASSES_ROOT, QStringLiteral("Tandrel.Thing"), KEY_ALL_ACCESS, &created), ERROR_ACCESS_DENIED);
    EXPECT_EQ(deleteKey(HKEY_CLASSES_ROOT, QStringLiteral("Tandrel.Thing")), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(mayWrite(key));
    EXPECT_EQ(accessDeniedText(key), QStringLiteral("this user may not write the machine's registry store ")
                                         + storePath(HKEY_LOCAL_MACHINE));
    EXPECT_EQ(closeKey(key), ERROR_SUCCESS);
}

namespace {

class MachineStore : public ::testing::Test {
protected:
    // TANDREL_REGISTRY is cleared so that each root goes to its own file, named by the machine and
    // user variables.
    void SetUp() override
    {
        qunsetenv("TANDREL_REGISTRY");
        qputenv("TANDREL_MACHINE_REGISTRY", machinePath.toLocal8Bit());
        qputenv("TANDREL_USER_REGISTRY", userPath.toLocal8Bit());
    }

    testing_support::TestEnvironment env;
    const QString machinePath = env.root() + QStringLiteral("/var/lib/tandrel/registry.db");
    const QString userPath = env.root() + QStringLiteral("/home/registry.db");
};

TEST_F(MachineStore, EachRootLivesInItsStore)
{
    write(HKEY_LOCAL_MACHINE, kProduct, QStringLiteral("Where"), "machine");
    write(HKEY_CLASSES_ROOT, QStringLiteral("Tandrel.Thing"), QString(), "thing");
    write(HKEY_CURRENT_USER, QStringLiteral("Software\\Tandrel"), QStringLiteral("Where"), "user");
    EXPECT_EQ(storePath(HKEY_LOCAL_MACHINE), machinePath);
    EXPECT_EQ(storePath(HKEY_CLASSES_ROOT), machinePath);
    EXPECT_EQ(storePath(HKEY_CURRENT_USER), userPath);
    EXPECT_TRUE(mayWrite(HKEY_LOCAL_MACHINE));
    // When writes are allowed, the text is the general one for a key that does not allow the
    // access.
    EXPECT_EQ(accessDeniedText(HKEY_LOCAL_MACHINE), QStringLiteral("access denied: the key does not allow it"));
    EXPECT_TRUE(mayWrite(HKEY_CURRENT_USER));
    EXPECT_FALSE(mayWrite(0x7777));   // no such handle
    const auto readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    // The user bits are masked out because QFile reports them for the current user, here the
    // owner; what remains must be exactly owner read-write plus group and other read.
    EXPECT_EQ(QFile::permissions(machinePath) & ~(QFile::ReadUser | QFile::WriteUser), readable);
    // Other users need search rights on the folder to reach the file at all.
    EXPECT_TRUE(QFileInfo(QFileInfo(machinePath).absolutePath()).permissions() & QFile::ExeOther);

    // Each file, taken as the one file of every root, holds its own roots' keys only.
    qputenv("TANDREL_REGISTRY", machinePath.toLocal8Bit());
    // reconnect makes the changed variable take effect; with one file for every root, the user
    // root finds nothing in the machine file.
    reconnect();
    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, kProduct, QStringLiteral("Where")), QByteArray("machine"));
    EXPECT_EQ(valueOf(HKEY_CLASSES_ROOT, QStringLiteral("Tandrel.Thing"), QString()), QByteArray("thing"));
    EXPECT_EQ(valueOf(HKEY_CURRENT_USER, QStringLiteral("Software\\Tandrel"), QStringLiteral("Where")), QByteArray("missing"));
    qputenv("TANDREL_REGISTRY", userPath.toLocal8Bit());
    reconnect();
    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, kProduct, QStringLiteral("Where")), QByteArray("missing"));
    EXPECT_EQ(valueOf(HKEY_CURRENT_USER, QStringLiteral("Software\\Tandrel"), QStringLiteral("Where")), QByteArray("user"));
}

TEST_F(MachineStore, AMachineThatCannotBeMadeIsEmptyAndRefusesWrites)
{
    // A plain file where the store's folder should be means the folder can never be made.
    const QString blocker = env.writeFile(env.root() + QStringLiteral("/plain-file"), "x");
    qputenv("TANDREL_MACHINE_REGISTRY", (blocker + QStringLiteral("/registry.db")).toLocal8Bit());
    Hkey key = 0;
    // The machine store is then empty and read-only: reads find nothing and writes are refused,
    // while the user's store still works.
    EXPECT_EQ(openKey(HKEY_LOCAL_MACHINE, kProduct, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(createKey(HKEY_LOCAL_MACHINE, kProduct, KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(mayWrite(HKEY_LOCAL_MACHINE));
    EXPECT_FALSE(mayWrite(HKEY_CLASSES_ROOT));
    EXPECT_EQ(accessDeniedText(HKEY_LOCAL_MACHINE),
              QStringLiteral("this user may not write the machine's registry store ") + blocker + QStringLiteral("/registry.db"));
    EXPECT_TRUE(mayWrite(HKEY_CURRENT_USER));
    write(HKEY_CURRENT_USER, QStringLiteral("Software\\Tandrel"), QStringLiteral("Where"), "user");
    EXPECT_EQ(env.readFile(blocker), QByteArray("x"));
}

TEST_F(MachineStore, AnotherUserReadsWhatRootWroteAndMayNotWrite)
{
    // Only root may switch the child's user and group.
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can start a process as another user";
    // The other user needs read and search rights on the environment root to reach the machine
    // store below it.
    ASSERT_TRUE(QFile::setPermissions(env.root(), QFile::permissions(env.root()) | QFile::ReadOther | QFile::ExeOther));
    write(HKEY_LOCAL_MACHINE, kProduct, QStringLiteral("Owner"), "root");
    write(HKEY_CLASSES_ROOT, QStringLiteral("Tandrel.Thing"), QString(), "thing");

    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child before exec; the group goes first, since setgid is refused once the user
    // id is no longer root.
    child.setChildProcessModifier([] {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(125);
    });
    // Reruns this test binary with only the disabled other-user test, which runs only when asked
    // for.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=MachineStoreOtherUser.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code would also be 0 if the filter matched no test, so the output must show that
    // one test passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();

    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, kProduct, QStringLiteral("Owner")), QByteArray("root"));
    Hkey key = 0;
    // The child's refused createKey left no Other key behind.
    EXPECT_EQ(openKey(HKEY_LOCAL_MACHINE, kProduct + QStringLiteral("\\Other"), KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

}  // namespace
