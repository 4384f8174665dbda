/*
 * Tests the system-tasks component through late-bound calls, the way the script engine reaches it.
 * Each test gets fresh drives, the class registered as built in, and an object created from its
 * class id. Names are Windows-style paths on a C drive that the test environment maps to a host
 * folder; onC gives the host path for checking results. The tests cover slot order, creation,
 * folder and file writing, writability, library and type-library registration, and program start.
 */
#include "components/system_tasks/SystemTasks.h"

#include "platform/com/Com.h"
#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/registry/Registry.h"
#include "platform/testing/RegistryFixture.h"
#include "platform/testing/ResourceLimit.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <gtest/gtest.h>

namespace {

class SystemTasksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::resetDrives();
        com::registerBuiltinClass(SystemTasks::classInfo());
        // Created by class id, so every test also relies on the built-in registration two lines
        // up.
        tasks = com::createObject(SystemTasks::ClassId);
    }
    // Host path of a file under the test environment's C drive, the same place that "C:\..." names
    // reach.
    QString onC(const QString& relative) const { return QDir(env.drive(u'C')).filePath(relative); }
    // A late-bound call with a file name and an out number, as the script engine makes it.
    int callWithResult(const char* operation, const QString& fileName)
    {
        // The out slot starts at 42, so an operation that never writes its result cannot pass as 0
        // or 1.
        QVariantList args{fileName, 42};
        com::call(tasks.get(), QString::fromLatin1(operation), args);
        // The number is read back from the argument list, which shows that the call writes out
        // arguments back into it.
        return args.at(1).toInt();
    }

    testing_support::TestEnvironment env;
    com::Object tasks;
};

TEST_F(SystemTasksTest, OperationsKeepTheirSlotOrder)
{
    const QMetaObject& meta = SystemTasks::staticMetaObject;
    QStringList invokable;
    // Starting at methodOffset skips the methods inherited from QObject, leaving only SystemTasks'
    // own invokables in declaration order.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        invokable << QString::fromLatin1(meta.method(i).name());
    EXPECT_EQ(SystemTasks::Operations.first(), QString());
    // The reserved first slot has no method, so the invokables must match the rest of the list one
    // for one.
    EXPECT_EQ(invokable, SystemTasks::Operations.mid(1));
    EXPECT_EQ(SystemTasks::InterfaceId, QStringLiteral("{9F88276B-0755-4003-9BC6-0A6B6D1A8ABC}"));
}

TEST_F(SystemTasksTest, IsCreatedByItsClassIdAndProgId)
{
    EXPECT_NE(qobject_cast<SystemTasks*>(tasks.get()), nullptr);
    // A lower-case class id must create the object too.
    EXPECT_NE(qobject_cast<SystemTasks*>(com::createObject(QStringLiteral("{6160a87f-a8ce-49e0-b2b1-cc174264e226}")).get()), nullptr);
    EXPECT_NE(qobject_cast<SystemTasks*>(com::createObject(SystemTasks::ProgId).get()), nullptr);
}

TEST_F(SystemTasksTest, MakeDirMakesTheWholePath)
{
    com::call(tasks.get(), QStringLiteral("MakeDir"), {QStringLiteral("C:\\A\\B\\C")});
    EXPECT_TRUE(QFileInfo(onC("A/B/C")).isDir());
    // Making a folder that already exists must not raise.
    com::call(tasks.get(), QStringLiteral("MakeDir"), {QStringLiteral("C:\\A\\B\\C")});
    env.writeFile(onC("file"), "x");
    // A path through an existing file cannot become a folder and raises.
    EXPECT_THROW(com::call(tasks.get(), QStringLiteral("MakeDir"), {QStringLiteral("C:\\file\\sub")}), rt::RuntimeError);
}

struct WrittenText {
    const char* name;
    QString text;
    QByteArray bytes;
};

class WriteTextFile : public SystemTasksTest, public ::testing::WithParamInterface<WrittenText> {};

// The code page where it holds the text, UTF-8 for the whole file where it does not.
TEST_P(WriteTextFile, ReplacesTheFileWithTheTextThatReadsBackWhole)
{
    // The old content is longer than every new text, so any leftover tail would show in the bytes
    // read back.
    env.writeFile(onC("out.txt"), "a much longer older content");
    com::call(tasks.get(), QStringLiteral("WriteTextFile"), {QStringLiteral("C:\\out.txt"), GetParam().text});
    EXPECT_EQ(env.readFile(onC("out.txt")), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WriteTextFile,
    ::testing::Values(WrittenText{"Empty", QString(), QByteArray()},
                      WrittenText{"CodePage", QStringLiteral(u"caf\u00e9 \u20ac?"), QByteArray("caf\xe9 \x80?")},
                      WrittenText{"Cyrillic", QStringLiteral(u"caf\u00e9 \u041f\u0440\u0438\u0432\u0435\u0442"),
                                  QStringLiteral(u"caf\u00e9 \u041f\u0440\u0438\u0432\u0435\u0442").toUtf8()},
                      WrittenText{"Cjk", QStringLiteral(u"\u4e2d\u6587\r\n"), QStringLiteral(u"\u4e2d\u6587\r\n").toUtf8()}),
    [](const ::testing::TestParamInfo<WrittenText>& info) { return std::string(info.param.name); });

// With a file-size limit of 0 bytes, writing the new text fails, and the replaced-only-when-whole
// write must leave the old bytes in place.
TEST_F(SystemTasksTest, WriteTextFileThatFailsLeavesTheOldFile)
{
    env.writeFile(onC("out.txt"), "old content");
    const testing_support::ResourceLimit fullDisk(RLIMIT_FSIZE, 0);
    EXPECT_THROW(com::call(tasks.get(), QStringLiteral("WriteTextFile"),
                           {QStringLiteral("C:\\out.txt"), QStringLiteral("a text longer than the limit")}),
                 rt::RuntimeError);
    EXPECT_EQ(env.readFile(onC("out.txt")), QByteArray("old content"));
}

TEST_F(SystemTasksTest, IsWritableGivesOneOrZero)
{
    env.writeFile(onC("rw.txt"), "x");
    env.writeFile(onC("ro.txt"), "x");
    // Only the owner's read bit is left, which is what the operation reads as read-only.
    QFile::setPermissions(onC("ro.txt"), QFileDevice::ReadOwner);
    EXPECT_EQ(callWithResult("IsWritable", QStringLiteral("C:\\rw.txt")), 1);
    EXPECT_EQ(callWithResult("IsWritable", QStringLiteral("C:\\ro.txt")), 0);
    // A missing file gives 0 rather than raising.
    EXPECT_EQ(callWithResult("IsWritable", QStringLiteral("C:\\missing.txt")), 0);
}

TEST_F(SystemTasksTest, RegisterDllAndUnregisterDllAnswerOppositely)
{
    QDir().mkpath(onC("lib"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_COMPONENT_LIBRARY), onC("lib/probe.dll")));
    // A text file with a library's name, which registration must refuse without raising.
    env.writeFile(onC("lib/text.dll"), "no library");
    // The quoted name must be accepted, and success gives 0 for registering.
    EXPECT_EQ(callWithResult("RegisterDll", QStringLiteral("\"C:\\lib\\probe.dll\"")), 0);
    // Success gives non-zero for unregistering: the two operations answer oppositely.
    EXPECT_NE(callWithResult("UnregisterDll", QStringLiteral("C:\\lib\\probe.dll")), 0);
    EXPECT_NE(callWithResult("RegisterDll", QStringLiteral("C:\\lib\\text.dll")), 0);
    EXPECT_EQ(callWithResult("UnregisterDll", QStringLiteral("C:\\lib\\text.dll")), 0);
    // A missing library is a refusal in the result, not a raised error.
    EXPECT_NE(callWithResult("RegisterDll", QStringLiteral("C:\\lib\\missing.dll")), 0);
}

TEST_F(SystemTasksTest, RegisterTypeLibRecordsTheFileAndRaisesForAMissingOne)
{
    env.writeFile(onC("lib/types.tlb"), "x");
    com::call(tasks.get(), QStringLiteral("RegisterTypeLib"), {QStringLiteral("\"C:\\lib\\types.tlb\"")});
    // The key is named after the file name alone, not its folder.
    EXPECT_TRUE(testing_support::keyExists(registry::HKEY_CLASSES_ROOT, QStringLiteral("TypeLib\\types.tlb")));
    EXPECT_THROW(com::call(tasks.get(), QStringLiteral("RegisterTypeLib"), {QStringLiteral("C:\\lib\\missing.tlb")}),
                 rt::RuntimeError);
}

TEST_F(SystemTasksTest, RunProgramWaitsForTheProgramToEnd)
{
    // The script sleeps before writing its first argument, so done.txt exists right after the call
    // only if the call waited for the program to end.
    const QString program = env.writeFile(onC("bin/slow"), "#!/bin/sh\nsleep 0.2\necho \"$1\" > done.txt\n");
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    // The quoted argument must reach the program as the single argument a b.
    com::call(tasks.get(), QStringLiteral("RunProgram"), {QStringLiteral("\"C:\\bin\\slow\""), QStringLiteral("\"a b\"")});
    EXPECT_EQ(env.readFile(onC("done.txt")), "a b\n");
    EXPECT_THROW(com::call(tasks.get(), QStringLiteral("RunProgram"), {QStringLiteral("C:\\bin\\missing"), QString()}),
                 rt::RuntimeError);
}

}  // namespace
