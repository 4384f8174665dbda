/*
 * Tests the registration actions in three setups. In the first, RecordingTasks is registered under
 * the system-tasks class id. Each call an action makes to the component is recorded as
 * "Operation|arguments" in a static list, and static fields set the component's answer or make it
 * raise. Tests can then check what was asked, how quotes were treated, and that every instance
 * created was released. In the second, no component is registered, and each action either raises
 * or answers false. In the third, the real SystemTasks class is used with a real component library
 * and small shell-script programs, and the tests check the registry keys and files they leave.
 */
#include "script_engine/RegistrationActions.h"

#include "components/system_tasks/SystemTasks.h"
#include "platform/com/Com.h"
#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/registry/Registry.h"
#include "platform/testing/RegistryFixture.h"
#include "script_engine/FileActions.h"
#include "script_engine/tests/ActionsFixture.h"
#include "script_engine/tests/Printing.h"

#include <QFile>
#include <QObject>

namespace {

// Stands in for the system-tasks component under its class id and records what it is asked.
class RecordingTasks : public QObject {
    Q_OBJECT

public:
    // The created and released counters let tests check that each instance the actions make is
    // also destroyed, including when a call raises.
    RecordingTasks() { ++created; }
    ~RecordingTasks() override { ++released; }

    // The action reaches this method by name through the component layer. The result out-parameter
    // carries the component's answer, which the action turns into true or false (see the DllCase
    // table).
    Q_INVOKABLE void RegisterDll(const QString& fileName, int& result)
    {
        calls << QStringLiteral("RegisterDll|") + fileName;
        result = nextResult;
    }
    Q_INVOKABLE void UnregisterDll(const QString& fileName, int& result)
    {
        calls << QStringLiteral("UnregisterDll|") + fileName;
        result = nextResult;
    }
    Q_INVOKABLE void RunProgram(const QString& program, const QString& arguments)
    {
        calls << QStringLiteral("RunProgram|") + program + u'|' + arguments;
        // failCalls makes only RunProgram and RegisterTypeLib raise FileNotFound. RegisterDll and
        // UnregisterDll never raise and only hand back nextResult.
        if (failCalls)
            rt::raise(rt::err::FileNotFound);
    }
    Q_INVOKABLE void RegisterTypeLib(const QString& fileName)
    {
        calls << QStringLiteral("RegisterTypeLib|") + fileName;
        if (failCalls)
            rt::raise(rt::err::FileNotFound);
    }

    // These are static, so every instance and every test share them; SetUp must reset all five
    // before each test, or one test's calls and counts leak into the next.
    static inline QStringList calls;
    static inline int nextResult = 0;
    static inline bool failCalls = false;
    static inline int created = 0;
    static inline int released = 0;
};

class RegistrationWithRecorder : public ActionsTest {
protected:
    void SetUp() override
    {
        ActionsTest::SetUp();
        RecordingTasks::calls.clear();
        RecordingTasks::nextResult = 0;
        RecordingTasks::failCalls = false;
        RecordingTasks::created = 0;
        RecordingTasks::released = 0;
        // The recorder is registered under the real component's class id, so when an action
        // creates the system-tasks component it gets a RecordingTasks instead.
        com::registerBuiltinClass({QStringLiteral("Tandrel.RecordingTasks"), SystemTasks::ClassId,
                                   [] { return new RecordingTasks; }});
        // These are the files the actions look for before calling. Names with "missing" are never
        // made, so those cases test the not-found path.
        makeFile(onC("lib/comp.dll"));
        makeFile(onC("Program Files/server.exe"));
    }
    // This expects exactly one instance even when the call list is empty. It shows that the
    // component is created before the file is checked, and released when the file is missing.
    static void expectOneInstanceWith(const QStringList& calls)
    {
        EXPECT_EQ(RecordingTasks::calls, calls);
        EXPECT_EQ(RecordingTasks::created, 1);
        EXPECT_EQ(RecordingTasks::released, 1);
    }
};

// componentResult is what the recorder hands back. result is the action's expected answer. called
// says whether the file should reach the component at all.
struct DllCase {
    const char* name;
    bool unregister;
    const char16_t* file;
    int componentResult;
    bool result;
    bool called;
    friend void PrintTo(const DllCase& c, std::ostream* os) { *os << c.name; }
};

class DllRegistration : public RegistrationWithRecorder, public ::testing::WithParamInterface<DllCase> {};

TEST_P(DllRegistration, ReadsTheComponentsResult)
{
    const DllCase& c = GetParam();
    RecordingTasks::nextResult = c.componentResult;
    const QString file = QString::fromUtf16(c.file);
    EXPECT_EQ(c.unregister ? UnregisterDllFile(file) : RegisterDllFile(file), c.result);
    const QString operation = c.unregister ? QStringLiteral("UnregisterDll|") : QStringLiteral("RegisterDll|");
    expectOneInstanceWith(c.called ? QStringList{operation + file} : QStringList{});
}

// Register is true only when the component answers 0, so 5 and -1 are refusals. Unregister is
// false only on 0, so both 1 and -1 count as success. A quoted name is passed on with its quotes
// and is still found. A missing file is never passed on, and the answer is false whatever
// nextResult says.
INSTANTIATE_TEST_SUITE_P(Table, DllRegistration, ::testing::Values(
    DllCase{"register succeeds", false, u"C:\\lib\\comp.dll", 0, true, true},
    DllCase{"register refused", false, u"C:\\lib\\comp.dll", 5, false, true},
    DllCase{"register negative", false, u"C:\\lib\\comp.dll", -1, false, true},
    DllCase{"register keeps the quotes", false, u"\"C:\\lib\\comp.dll\"", 0, true, true},
    DllCase{"register missing file", false, u"C:\\lib\\missing.dll", 0, false, false},
    DllCase{"unregister succeeds", true, u"C:\\lib\\comp.dll", 1, true, true},
    DllCase{"unregister refused", true, u"C:\\lib\\comp.dll", 0, false, true},
    DllCase{"unregister keeps the quotes", true, u"\"C:\\lib\\comp.dll\"", -1, true, true},
    DllCase{"unregister missing file", true, u"C:\\lib\\missing.dll", 1, false, false}),
    testing_support::ByName());

TEST_F(RegistrationWithRecorder, RegisterTlbCallsForAnExistingFileOnly)
{
    // The quoted name reaches RegisterTypeLib unchanged. Only created against released is compared
    // here, so the number of instances RegisterTlb makes is not pinned.
    EXPECT_TRUE(RegisterTlb(QStringLiteral("\"C:\\lib\\comp.dll\"")));
    EXPECT_FALSE(RegisterTlb(QStringLiteral("C:\\lib\\missing.tlb")));
    EXPECT_EQ(RecordingTasks::calls, QStringList{QStringLiteral("RegisterTypeLib|\"C:\\lib\\comp.dll\"")});
    EXPECT_EQ(RecordingTasks::released, RecordingTasks::created);
}

TEST_F(RegistrationWithRecorder, RegisterTlbTurnsAFailingCallIntoFalse)
{
    RecordingTasks::failCalls = true;
    // A raising RegisterTypeLib becomes false instead of escaping, unlike the routines in
    // FailingCallsRaise.
    EXPECT_FALSE(RegisterTlb(QStringLiteral("C:\\lib\\comp.dll")));
}

TEST_F(RegistrationWithRecorder, RegisterExeStartsAnExistingProgramWithRegServer)
{
    // The program keeps its quotes, and the only argument is /RegServer.
    EXPECT_TRUE(RegisterExe(QStringLiteral("\"C:\\Program Files\\server.exe\"")));
    expectOneInstanceWith({QStringLiteral("RunProgram|\"C:\\Program Files\\server.exe\"|/RegServer")});
}

TEST_F(RegistrationWithRecorder, RegisterExeOfAMissingProgramStartsNothing)
{
    EXPECT_FALSE(RegisterExe(QStringLiteral("C:\\missing.exe")));
    expectOneInstanceWith({});
}

TEST_F(RegistrationWithRecorder, UnregisterExeIsFalseEvenWhenItStartsTheProgram)
{
    // The answer is false in both cases, but only the existing program is started, with
    // /UnregServer.
    EXPECT_FALSE(UnregisterExe(QStringLiteral("C:\\Program Files\\server.exe")));
    EXPECT_FALSE(UnregisterExe(QStringLiteral("C:\\missing.exe")));
    EXPECT_EQ(RecordingTasks::calls, QStringList{QStringLiteral("RunProgram|C:\\Program Files\\server.exe|/UnregServer")});
}

TEST_F(RegistrationWithRecorder, RunProgramNowStripsBothQuotesAndTestsNothing)
{
    // Each text loses only its outer pair of quotes, so the quotes around "b c" stay. The program
    // is started without checking that it exists, and the answer is still false.
    EXPECT_FALSE(RunProgramNow(QStringLiteral("\"C:\\missing.exe\""), QStringLiteral("\"-a \"b c\"\"")));
    expectOneInstanceWith({QStringLiteral("RunProgram|C:\\missing.exe|-a \"b c\"")});
}

TEST_F(RegistrationWithRecorder, RunShellCommandGoesThroughTheCommandInterpreter)
{
    RunShellCommand(QStringLiteral("\"dir /s\""));
    // The command loses its outer quotes and is run as cmd.exe under GetWindowsDir()'s system32
    // with /c.
    expectOneInstanceWith({QStringLiteral("RunProgram|") + GetWindowsDir() + QStringLiteral("\\system32\\cmd.exe|/c dir /s")});
}

TEST_F(RegistrationWithRecorder, FailingCallsRaise)
{
    RecordingTasks::failCalls = true;
    EXPECT_THROW(RegisterExe(QStringLiteral("C:\\Program Files\\server.exe")), rt::RuntimeError);
    EXPECT_THROW(RunProgramNow(QStringLiteral("x"), QString()), rt::RuntimeError);
    EXPECT_THROW(RunShellCommand(QStringLiteral("dir")), rt::RuntimeError);
    // Even when the call raises, the instance it made is released.
    EXPECT_EQ(RecordingTasks::released, RecordingTasks::created);
}

using RegistrationWithoutComponent = ActionsTest;

// With no class registered under the id, creating the component fails. Every routine then raises,
// except RegisterTlb, which answers false.
TEST_F(RegistrationWithoutComponent, EveryRoutineButRegisterTlbRaises)
{
    makeFile(onC("lib/comp.dll"));
    const QString file = QStringLiteral("C:\\lib\\comp.dll");
    EXPECT_THROW(RegisterDllFile(file), rt::RuntimeError);
    EXPECT_THROW(UnregisterDllFile(file), rt::RuntimeError);
    EXPECT_THROW(RegisterExe(file), rt::RuntimeError);
    EXPECT_THROW(UnregisterExe(file), rt::RuntimeError);
    EXPECT_THROW(RunProgramNow(file, QString()), rt::RuntimeError);
    EXPECT_THROW(RunShellCommand(QStringLiteral("dir")), rt::RuntimeError);
    EXPECT_FALSE(RegisterTlb(file));
}

// The real component, a real component library and real programs.
class RegistrationForReal : public ActionsTest {
protected:
    void SetUp() override
    {
        ActionsTest::SetUp();
        // The real SystemTasks class is registered under its own class information, so the actions
        // drive it instead of a recorder.
        com::registerBuiltinClass(SystemTasks::classInfo());
    }
    // A program that writes its arguments, one a line, into args.txt in the current folder.
    QString makeProgram(const QString& relative)
    {
        // The owner execute bit is added so the script can be started. It rewrites args.txt on
        // each run, so the file shows only the latest call's arguments, split as the program
        // received them.
        const QString path = onC(relative);
        makeFile(path, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > args.txt\n");
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }
};

// This class id is expected under HKEY_CLASSES_ROOT CLSID once the copied test library has been
// registered.
const QString ProbeClassId = QStringLiteral("{0E6D2C1A-5B7F-4C39-9A21-7D3E8F41B2C6}");

TEST_F(RegistrationForReal, RegisterAndUnregisterAComponentLibrary)
{
    makeFolder(onC("lib"));
    // The copy's name contains a space and is given quoted below, so a real load must work from
    // the quoted form.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_COMPONENT_LIBRARY), onC("lib/Probe Lib.dll")));
    const QString file = QStringLiteral("\"C:\\lib\\Probe Lib.dll\"");
    EXPECT_TRUE(RegisterDllFile(file));
    ASSERT_TRUE(testing_support::keyExists(registry::HKEY_CLASSES_ROOT,
                                           QStringLiteral("CLSID\\") + ProbeClassId + QStringLiteral("\\InprocServer32")));
    // After registration, the object can be created through its registered name.
    EXPECT_NE(com::createObject(QStringLiteral("TandrelTest.Thing")), nullptr);

    EXPECT_TRUE(UnregisterDllFile(file));
    // Unregistering removes the whole CLSID entry, not only its InprocServer32 sub-key.
    EXPECT_FALSE(testing_support::keyExists(registry::HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\") + ProbeClassId));
}

TEST_F(RegistrationForReal, AFileThatIsNoComponentLibraryIsRefused)
{
    makeFile(onC("lib/text.dll"), "not a library");
    // A file holding text is refused both for registration and for unregistration, and a missing
    // file is refused too.
    EXPECT_FALSE(RegisterDllFile(QStringLiteral("C:\\lib\\text.dll")));
    EXPECT_FALSE(UnregisterDllFile(QStringLiteral("C:\\lib\\text.dll")));
    EXPECT_FALSE(RegisterDllFile(QStringLiteral("C:\\lib\\missing.dll")));
}

TEST_F(RegistrationForReal, RegisterTlbRecordsTheFile)
{
    makeFile(onC("lib/types.tlb"));
    EXPECT_TRUE(RegisterTlb(QStringLiteral("\"C:\\lib\\types.tlb\"")));
    const auto value = testing_support::storedValue(registry::HKEY_CLASSES_ROOT, QStringLiteral("TypeLib\\types.tlb"), QString());
    ASSERT_TRUE(value);
    // The default value of TypeLib\types.tlb holds the unquoted path plus its zero. The path
    // C:\lib\types.tlb has 16 characters, so the data is 17 bytes. The key is named by the file
    // name alone.
    EXPECT_EQ(value->second, QByteArray("C:\\lib\\types.tlb\0", 17));
    EXPECT_FALSE(RegisterTlb(QStringLiteral("C:\\lib\\missing.tlb")));
}

TEST_F(RegistrationForReal, RegisterExeAndUnregisterExeStartTheProgram)
{
    makeProgram(QStringLiteral("bin/server"));
    EXPECT_TRUE(RegisterExe(QStringLiteral("\"C:\\bin\\server\"")));
    // Each start gets exactly one argument. The second check sees /UnregServer because args.txt is
    // rewritten each time.
    EXPECT_EQ(env.readFile(onC("args.txt")), "/RegServer\n");
    EXPECT_FALSE(UnregisterExe(QStringLiteral("C:\\bin\\server")));
    EXPECT_EQ(env.readFile(onC("args.txt")), "/UnregServer\n");
}

TEST_F(RegistrationForReal, RunProgramNowPassesTheArgumentsWithoutTheirQuotes)
{
    makeProgram(QStringLiteral("bin/tool"));
    // After the outer quotes are stripped, the text one "two words" reaches the program as two
    // arguments, so the inner quotes group words. The answer is false even though the program ran.
    EXPECT_FALSE(RunProgramNow(QStringLiteral("\"C:\\bin\\tool\""), QStringLiteral("\"one \"two words\"\"")));
    EXPECT_EQ(env.readFile(onC("args.txt")), "one\ntwo words\n");
}

TEST_F(RegistrationForReal, ShellCommandRunsInTheCurrentFolder)
{
    makeFolder(onD("Work"));
    // Both the drive and the folder are changed, so the shell command's relative redirect has to
    // land in D:\Work.
    fs::changeDrive(u'D');
    fs::changeFolder(QStringLiteral("D:\\Work"));
    RunShellCommand(QStringLiteral("\"echo shell > out.txt\""));
    EXPECT_EQ(env.readFile(onD("Work/out.txt")), "shell\n");
}

TEST_F(RegistrationForReal, AProgramThatCannotStartRaises)
{
    // A path that cannot be started raises instead of answering false.
    EXPECT_THROW(RunProgramNow(QStringLiteral("C:\\missing"), QString()), rt::RuntimeError);
}

}  // namespace

#include "RegistrationActionsTest.moc"
