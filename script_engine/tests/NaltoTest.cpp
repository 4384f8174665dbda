// nalto end to end: whole scripts run by the built program in a world of their own (drives,
// store, TEMP, Windows folder), unattended, checked by the files and folders they leave, the
// store, the dialogs and the exit status. Scripts whose dialogs must be answered otherwise run
// inside the test process through the test hook.

#include "platform/com/Com.h"
#include "platform/fs/Drives.h"
#include "platform/testing/RegistryFixture.h"
#include "platform/testing/ResourceLimit.h"
#include "script_engine/CBriskParser.h"
#include "script_engine/MainModule.h"
#include "script_engine/tests/NaltoRun.h"
#include "script_engine/tests/Printing.h"
#include "script_engine/tests/CommandFixture.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QPushButton>
#include <QtEndian>
#include <algorithm>
#include <sys/stat.h>

namespace {

const QString InstallScript = uR"brisk(# An installation: macros, conditions, commands at parse time and as statements
APP = "C:\Apps\Demo"
MEDIA = "D:\Media"
HAVE = IsDirExists "$(MEDIA)"
IF ($(HAVE) == "True") THEN
    SOURCE = "$(MEDIA)"
ELSE
    SOURCE = "C:\Nowhere"
ENDIF
OLD = RegReadString "SOFTWARE\Demo", "Path"
IF ($(OLD) != "" AND $(HAVE) == "True") THEN
    SHOWN = MsgBox "Upgrading $(OLD)"
ENDIF
GO = AskYesNoDlg "Install into $(APP)?"
IF ($(GO) == "True") THEN
    md "$(APP)\Bin"
    md "$(APP)\Data"
    XCopy "$(SOURCE)\Bin", "$(APP)\Bin"
    Copy "$(SOURCE)\readme.txt", "$(APP)\readme.txt"
    WriteFile "$(APP)\Data\version.txt", "1.0"
    RegWriteString "SOFTWARE\Demo", "Path", "$(APP)"
    RegWriteValue "SOFTWARE\Demo", "Build", "42"
    DelComDLL "$(APP)\Bin\old.so"
    RegDLL "$(APP)\Bin\thing.so"
    DelFile "$(APP)\Bin\obsolete.txt"
    RegDelString "SOFTWARE\Demo", "Stale"
    RegDelKey "SOFTWARE\Demo\Old"
    cd "$(APP)\Data"
    Run "/bin/sh", "-c ""echo run > run.txt"""
    SHELL """echo shell > shell.txt"""
    MsgBox "Installed in $(APP)"
ELSE
    MsgBox "Nothing installed"
ENDIF
)brisk"_qs;

const QString ThingClass = QStringLiteral("SOFTWARE\\Classes\\CLSID\\{0E6D2C1A-5B7F-4C39-9A21-7D3E8F41B2C6}\\InprocServer32");

class Nalto : public CommandTest {
protected:
    // The setup media on D: and the state an earlier version left.
    void prepareInstall()
    {
        makeFolder(onD(QStringLiteral("Media/Bin")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_COMPONENT_LIBRARY), onD(QStringLiteral("Media/Bin/thing.so"))));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_COMPONENT_LIBRARY), onD(QStringLiteral("Media/Bin/old.so"))));
        makeFile(onD(QStringLiteral("Media/Bin/obsolete.txt")));
        makeFile(onD(QStringLiteral("Media/readme.txt")), "Read me");
        writeKey(QStringLiteral("SOFTWARE\\Demo\\Old"));
        testing_support::storeValue(registry::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Demo"), QStringLiteral("Path"),
                                    registry::REG_SZ, QByteArray("C:\\Apps\\Older", 14));
        testing_support::storeValue(registry::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Demo"), QStringLiteral("Stale"),
                                    registry::REG_SZ, QByteArray("x", 2));
        com::registerLibrary(onD(QStringLiteral("Media/Bin/old.so")), false);
    }
    void expectInstalled() const
    {
        EXPECT_EQ(filesBelow(onC(QStringLiteral("Apps"))),
                  (QStringList{u"Demo/Bin/thing.so"_qs, u"Demo/Data/run.txt"_qs, u"Demo/Data/shell.txt"_qs,
                               u"Demo/Data/version.txt"_qs, u"Demo/readme.txt"_qs}));
        EXPECT_EQ(env.readFile(onC(QStringLiteral("Apps/Demo/Data/version.txt"))), "1.0");
        EXPECT_EQ(env.readFile(onC(QStringLiteral("Apps/Demo/Data/shell.txt"))), "shell\n");
        EXPECT_EQ(env.readFile(onC(QStringLiteral("Apps/Demo/readme.txt"))), "Read me");
        EXPECT_EQ(stored(QStringLiteral("SOFTWARE\\Demo"), QStringLiteral("Path")),
                  std::pair(registry::REG_SZ, QByteArray("C:\\Apps\\Demo", 13)));
        QByteArray build(4, '\0');
        qToLittleEndian<quint32>(42, build.data());
        EXPECT_EQ(stored(QStringLiteral("SOFTWARE\\Demo"), QStringLiteral("Build")), std::pair(registry::REG_DWORD, build));
        EXPECT_FALSE(stored(QStringLiteral("SOFTWARE\\Demo"), QStringLiteral("Stale")));
        EXPECT_FALSE(keyExists(QStringLiteral("SOFTWARE\\Demo\\Old")));
        const auto server = stored(ThingClass, QString());
        ASSERT_TRUE(server);
        EXPECT_TRUE(QString::fromLatin1(server->second).contains(QStringLiteral("thing.so"))) << server->second.toStdString();
    }
    // Every file below a host folder, relative to it, sorted; with the folders too (ending in
    // "/") when asked.
    static QStringList filesBelow(const QString& hostFolder, bool withFolders = false)
    {
        QStringList entries;
        const QDir::Filters filter = withFolders ? QDir::AllEntries | QDir::NoDotAndDotDot : QDir::Files;
        QDirIterator it(hostFolder, filter | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            entries << QDir(hostFolder).relativeFilePath(path) + (it.fileInfo().isDir() ? u"/"_qs : QString());
        }
        entries.sort();
        return entries;
    }
    NaltoRun nalto(const QString& script, const QString& name = QStringLiteral("script.brisk"))
    {
        makeFile(onC(name), script.toUtf8());
        return runNalto({u"C:\\"_qs + name}, env.drive(u'C'));
    }
    // The example product's setup media on D:, as the README's main job lays it out: the files
    // that the installation puts below C:\Tandrel from the sample batch come in `batchFiles`.
    void prepareVelmoraMedia(QStringList& batchFiles)
    {
        makeFolder(onD(QStringLiteral("Velmora/Program")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_EXAMPLE), onD(QStringLiteral("Velmora/install-velmora.brisk"))));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PAGE_PROCESSOR_LIBRARY),
                                onD(QStringLiteral("Velmora/Program/libquor_page_processor.so"))));
        ASSERT_TRUE(QFile::copy(QStringLiteral(JUB_PRODUCT_LIBRARY), onD(QStringLiteral("Velmora/Program/libjub_product.so"))));
        ASSERT_TRUE(QFile::copy(QStringLiteral(JUB_PRINT_LIBRARY), onD(QStringLiteral("Velmora/Program/libjub_print.so"))));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KVBATCH_PROGRAM), onD(QStringLiteral("Velmora/Program/KVBatch"))));
        // The sample batch as the media carries it, and where the installation puts it.
        const QDir sample(QStringLiteral(SAMPLE_BATCH_DIR));
        batchFiles = {u"Velmora/Jub/In/"_qs, u"Velmora/Jub/Templates/"_qs, u"Velmora/Jub/xml/batchconfig.xml"_qs};
        makeFolder(onD(QStringLiteral("Velmora/Batch")));
        ASSERT_TRUE(QFile::copy(sample.filePath(QStringLiteral("batchconfig.xml")), onD(QStringLiteral("Velmora/Batch/batchconfig.xml"))));
        for (const auto& [from, to] : {std::pair(u"in"_qs, u"In"_qs), std::pair(u"templates"_qs, u"Templates"_qs)}) {
            makeFolder(onD(QStringLiteral("Velmora/Batch/") + from));
            for (const QString& name : QDir(sample.filePath(from)).entryList(QDir::Files)) {
                ASSERT_TRUE(QFile::copy(sample.filePath(from + u'/' + name), onD(QStringLiteral("Velmora/Batch/%1/%2").arg(from, name))));
                batchFiles << QStringLiteral("Velmora/Jub/%1/%2").arg(to, name);
            }
        }
        makeFile(onD(QStringLiteral("Velmora/Read Me.txt")), "Velmora 4.2.0\r\n");
    }
    // Writes the script encoded as C:\<name> through brisk-encode.
    void encode(const QString& script, const QString& name)
    {
        makeFile(onC(QStringLiteral("plain.brisk")), script.toUtf8());
        QProcess encoder;
        encoder.start(testing_support::TestEnvironment::builtProgram(QStringLiteral("brisk-encode")),
                      {onC(QStringLiteral("plain.brisk")), onC(name)});
        ASSERT_TRUE(encoder.waitForFinished(30000));
        ASSERT_EQ(encoder.exitCode(), 0) << encoder.readAllStandardError().toStdString();
        ASSERT_NE(env.readFile(onC(name)), script.toUtf8());
        QFile::remove(onC(QStringLiteral("plain.brisk")));
    }
};

TEST_F(Nalto, InstallsAWholeScriptUnattended)
{
    prepareInstall();
    const NaltoRun run = nalto(InstallScript);
    EXPECT_EQ(run.status, ExitNormal) << run.errorOutput.toStdString();
    EXPECT_EQ(run.dialogs, (QStringList{u"Tandrel Script Language: Upgrading C:\\Apps\\Older"_qs,
                                        u"Tandrel Script Language: Installed in C:\\Apps\\Demo"_qs}));
    expectInstalled();
}

TEST_F(Nalto, RunsTheEncodedScriptLikeThePlainOne)
{
    prepareInstall();
    encode(InstallScript, QStringLiteral("install.YRB"));

    const NaltoRun run = runNalto({QStringLiteral("C:\\install.yrb")}, env.drive(u'C'));
    EXPECT_EQ(run.status, ExitNormal) << run.errorOutput.toStdString();
    EXPECT_EQ(run.dialogs.size(), 2);
    expectInstalled();
    // The decoded copy is gone.
    EXPECT_EQ(filesBelow(env.tempFolder()), QStringList());
}

struct NoScript {
    const char* name;
    QStringList arguments;
    const char* notice;
    friend void PrintTo(const NoScript& n, std::ostream* os) { *os << n.name; }
};

const char* const Usage =
    "usage: nalto SCRIPT  (runs the Brisk script SCRIPT; a name ending in .YRB is an encoded script)";

class NaltoWithoutAScript : public Nalto, public ::testing::WithParamInterface<NoScript> {};

// A command line that names no script to run ends with 3 and one line that says why; a pipe or
// a device is never read, so nothing waits for it.
TEST_P(NaltoWithoutAScript, SaysWhyInOneLine)
{
    makeFolder(onC(QStringLiteral("Folder")));
    makeFile(onC(QStringLiteral(".hidden.brs")), "md \"C:\\Ran\"\n");
    for (const QString& pipe : {u"pipe.brs"_qs, u"pipe.yrb"_qs})
        ASSERT_EQ(::mkfifo(QFile::encodeName(onC(pipe)).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), onC(QStringLiteral("zero.brs"))));
    const NaltoRun run = runNalto(GetParam().arguments, env.drive(u'C'));
    EXPECT_EQ(run.status, ExitNoScript);
    EXPECT_EQ(run.notices, QStringList{QString::fromUtf8(GetParam().notice)}) << run.errorOutput.toStdString();
    EXPECT_EQ(run.dialogs, QStringList());
    EXPECT_FALSE(exists(onC(QStringLiteral("Ran"))));
}

INSTANTIATE_TEST_SUITE_P(Table, NaltoWithoutAScript, ::testing::Values(
    NoScript{"help", {u"--help"_qs}, Usage},
    NoScript{"empty_command_line", {}, Usage},
    NoScript{"missing_file", {u"C:\\missing.brs"_qs}, "nalto: cannot run C:\\missing.brs: no such file"},
    NoScript{"no_match_for_a_wildcard", {u"C:\\*.yrb"_qs}, "nalto: cannot run C:\\*.yrb: no such file"},
    NoScript{"folder", {u"C:\\Folder"_qs}, "nalto: cannot run C:\\Folder: is a folder"},
    NoScript{"hidden_file", {u"C:\\.hidden.brs"_qs}, "nalto: cannot run C:\\.hidden.brs: is a hidden file"},
    NoScript{"pipe", {u"C:\\pipe.brs"_qs}, "nalto: cannot run C:\\pipe.brs: is not a plain file"},
    NoScript{"encoded_pipe", {u"C:\\pipe.yrb"_qs}, "nalto: cannot run C:\\pipe.yrb: is not a plain file"},
    NoScript{"device", {u"C:\\zero.brs"_qs}, "nalto: cannot run C:\\zero.brs: is not a plain file"}),
    [](const ::testing::TestParamInfo<NoScript>& info) { return std::string(info.param.name); });

struct RefusedWrite {
    const char* name;
    const char16_t* script;
    int status;
    friend void PrintTo(const RefusedWrite& r, std::ostream* os) { *os << r.name; }
};

class NaltoWithoutRightsToTheMachine : public Nalto, public ::testing::WithParamInterface<RefusedWrite> {};

// A user who may not write the machine's registry store: the script goes on, the first refused
// write is told once, naming the key and the store, and the program does not end with 0.
TEST_P(NaltoWithoutRightsToTheMachine, SaysSoOnceAndDoesNotEndWithZero)
{
    const QString blocker = env.writeFile(env.root() + QStringLiteral("/plain-file"), "x");
    const QString store = blocker + QStringLiteral("/registry.db");
    qunsetenv("TANDREL_REGISTRY");
    qputenv("TANDREL_MACHINE_REGISTRY", store.toLocal8Bit());
    const NaltoRun run = nalto(QString::fromUtf16(GetParam().script));
    EXPECT_EQ(run.status, GetParam().status) << run.errorOutput.toStdString();
    ASSERT_FALSE(run.notices.isEmpty()) << run.errorOutput.toStdString();
    EXPECT_EQ(run.notices.first(), u"nalto: access denied (error 5) to HKEY_LOCAL_MACHINE\\SOFTWARE\\Demo: "
                                   "this user may not write the machine's registry store "_qs + store);
    EXPECT_EQ(run.notices.filter(QStringLiteral("error 5")).size(), 1);
    EXPECT_TRUE(exists(onC(QStringLiteral("After"))));
}

INSTANTIATE_TEST_SUITE_P(Table, NaltoWithoutRightsToTheMachine, ::testing::Values(
    RefusedWrite{"statement", u"RegWriteString \"SOFTWARE\\Demo\", \"A\", \"1\"\nmd \"C:\\After\"", ExitWriteRefused},
    RefusedWrite{"two_statements",
                 u"RegWriteString \"SOFTWARE\\Demo\", \"A\", \"1\"\nRegWriteString \"SOFTWARE\\Other\", \"A\", \"1\"\n"
                 u"md \"C:\\After\"",
                 ExitWriteRefused},
    RefusedWrite{"assignment", u"W = RegWriteString \"SOFTWARE\\Demo\", \"A\", \"1\"\nmd \"C:\\After\"", ExitWriteRefused},
    RefusedWrite{"then_exit_in_an_assignment",
                 u"W = RegWriteString \"SOFTWARE\\Demo\", \"A\", \"1\"\nM = md \"C:\\After\"\nE = Exit", ExitWriteRefused},
    RefusedWrite{"then_a_failing_command",
                 u"RegWriteString \"SOFTWARE\\Demo\", \"A\", \"1\"\nmd \"C:\\After\"\nmd \"/proc/version/x\"",
                 ExitActionFailed}),
    [](const ::testing::TestParamInfo<RefusedWrite>& info) { return std::string(info.param.name); });

struct RelativeName {
    const char* name;
    const char16_t* path;   // as given on the command line, in the folder where nalto starts
    friend void PrintTo(const RelativeName& r, std::ostream* os) { *os << r.name; }
};

class NaltoRelativePath : public Nalto, public ::testing::WithParamInterface<RelativeName> {};

// A relative script path names the script in the folder where nalto starts, also when no drive
// covers that folder, never a script of that name in a drive's root.
TEST_P(NaltoRelativePath, NamesTheScriptInTheWorkingFolder)
{
    const QString working = QDir(env.root()).filePath(QStringLiteral("outside/work"));
    env.writeFile(working + QStringLiteral("/sub/ok.brs"), "md \"C:\\FromWorkingFolder\"\n");
    env.writeFile(working + QStringLiteral("/ok.brs"), "md \"C:\\FromWorkingFolder\"\n");
    makeFile(onC(QStringLiteral("ok.brs")), "md \"C:\\FromDriveRoot\"\n");
    makeFile(onC(QStringLiteral("sub/ok.brs")), "md \"C:\\FromDriveRoot\"\n");

    const NaltoRun run = runNalto({QString::fromUtf16(GetParam().path)}, working);
    EXPECT_EQ(run.status, ExitNormal) << run.errorOutput.toStdString();
    EXPECT_TRUE(exists(onC(QStringLiteral("FromWorkingFolder"))));
    EXPECT_FALSE(exists(onC(QStringLiteral("FromDriveRoot"))));
}

INSTANTIATE_TEST_SUITE_P(Table, NaltoRelativePath, ::testing::Values(
    RelativeName{"bare_name", u"ok.brs"},
    RelativeName{"dot_slash", u"./ok.brs"},
    RelativeName{"sub_folder_with_backslash", u"sub\\ok.brs"},
    RelativeName{"sub_folder_with_slash", u"sub/ok.brs"},
    RelativeName{"up_and_back", u"../work/ok.brs"}),
    [](const ::testing::TestParamInfo<RelativeName>& info) { return std::string(info.param.name); });

// Unattended, a long text that a dialog would cut is written whole to standard error, from
// message boxes and ask dialogs alike.
TEST_F(Nalto, LongTextsAreWrittenWholeUnattended)
{
    const QString text = QStringLiteral("word ").repeated(600).trimmed();
    const NaltoRun run = nalto(u"MsgBox \"%1\"\nAskOKDlg \"Setup\", \"%1\"\nR = AskYesNoDlg \"%1?\"\n"_qs.arg(text));
    EXPECT_EQ(run.status, ExitNormal) << run.errorOutput.toStdString();
    EXPECT_EQ(run.errorOutput.split(u'\n', Qt::SkipEmptyParts),
              (QStringList{u"Confirm: "_qs + text + u'?', u"Tandrel Script Language: "_qs + text, u"Setup: "_qs + text}));
}

// Without a temporary folder to decode it into, an encoded script does not run, and the error
// box names the folder and why.
TEST_F(Nalto, EncodedScriptWithoutTemporaryFolderNamesIt)
{
    encode(u"md \"C:\\Ran\"\n"_qs, QStringLiteral("s.yrb"));
    const QString missing = env.root() + QStringLiteral("/gone");
    const QString file = env.writeFile(env.root() + QStringLiteral("/file"), "x");
    for (const auto& [temp, reason] : {std::pair(missing, u"no such folder"_qs), std::pair(file, u"not a folder"_qs),
                                       std::pair(u"/sys/kernel"_qs, QString())}) {
        qputenv("TEMP", temp.toLocal8Bit());
        const NaltoRun run = runNalto({QStringLiteral("C:\\s.yrb")}, env.drive(u'C'));
        EXPECT_EQ(run.status, ExitError);
        ASSERT_EQ(run.dialogs.size(), 1) << run.errorOutput.toStdString();
        const QString prefix = u"Error : Path/File access error: "_qs + temp + u"/: "_qs;
        EXPECT_TRUE(run.dialogs.first().startsWith(prefix + reason)) << run.dialogs.first().toStdString();
        EXPECT_GT(run.dialogs.first().size(), prefix.size());
    }
    EXPECT_FALSE(exists(onC(QStringLiteral("Ran"))));
}

// A parse error that ends the parse: the instructions collected before it still run, and the
// program says that the script was not read whole.
TEST_F(Nalto, ParseErrorEndsTheParseAndTheEarlierInstructionsRun)
{
    const NaltoRun run = nalto(uR"brisk(md "C:\Before"
X = "1"
BROKEN "oops"
md "C:\After"
)brisk"_qs);
    EXPECT_EQ(run.status, ExitReadingStopped);
    EXPECT_EQ(run.dialogs, QStringList{u"Tandrel Script Language: Line 3: Expecting ="_qs});
    EXPECT_TRUE(exists(onC(QStringLiteral("Before"))));
    EXPECT_FALSE(exists(onC(QStringLiteral("After"))));
}

// IF statements nested as deep as the parser allows run; one level deeper, the parse is
// abandoned with its error box before anything runs, and the stack is never exhausted.
TEST_F(Nalto, NestingOfIfStatementsIsBounded)
{
    const auto nested = [](int levels) {
        return QStringLiteral("md \"C:\\Before\"\n") + QStringLiteral("IF ($(A) == \"\") THEN\n").repeated(levels)
            + QStringLiteral("md \"C:\\Inside\"\n") + QStringLiteral("ENDIF\n").repeated(levels);
    };
    NaltoRun run = nalto(nested(CBriskParser::MaxIfNesting));
    EXPECT_EQ(run.status, ExitNormal) << run.errorOutput.toStdString();
    EXPECT_EQ(run.dialogs, QStringList());
    EXPECT_TRUE(exists(onC(QStringLiteral("Inside"))));

    QDir(onC(QStringLiteral("Inside"))).removeRecursively();
    QDir(onC(QStringLiteral("Before"))).removeRecursively();
    run = nalto(nested(300000));
    EXPECT_EQ(run.status, ExitError) << run.errorOutput.toStdString();
    EXPECT_EQ(run.dialogs, QStringList{u"Tandrel Script Language: Line 10002: IF nested deeper than 10000 levels"_qs});
    EXPECT_FALSE(exists(onC(QStringLiteral("Before"))));
    EXPECT_FALSE(exists(onC(QStringLiteral("Inside"))));
}

// A script is read whole, so one larger than 64 MiB is refused before it is read, decoded or
// run.
TEST_F(Nalto, ScriptsLargerThanTheLimitAreRefused)
{
    for (const QString& name : {u"big.brisk"_qs, u"big.yrb"_qs}) {
        QFile big(onC(name));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(65 << 20));
    }
    for (const QString& name : {u"big.brisk"_qs, u"big.yrb"_qs}) {
        const NaltoRun run = runNalto({u"C:\\"_qs + name}, env.drive(u'C'));
        EXPECT_EQ(run.status, ExitError) << name.toStdString();
        EXPECT_EQ(run.dialogs, QStringList{u"Error : Out of memory: C:\\"_qs + name});
        EXPECT_EQ(filesBelow(env.tempFolder()), QStringList());
    }
}

TEST_F(Nalto, ExitStatementEndsTheRunWhereItStands)
{
    const NaltoRun run = nalto(uR"brisk(md "C:\Before"
Exit
md "C:\After"
)brisk"_qs);
    EXPECT_EQ(run.status, ExitNormal);
    EXPECT_TRUE(exists(onC(QStringLiteral("Before"))));
    EXPECT_FALSE(exists(onC(QStringLiteral("After"))));
}

// Exit in an assignment ends the program during the parse: nothing runs, nothing after it is
// read, and an encoded script's decoded copy goes all the same.
TEST_F(Nalto, ExitInAnAssignmentEndsTheProgramAtOnce)
{
    encode(uR"brisk(md "C:\Before"
SHOWN = MsgBox "before"
STOP = Exit
SHOWN = MsgBox "after"
)brisk"_qs, QStringLiteral("stop.yrb"));
    const NaltoRun run = runNalto({QStringLiteral("C:\\stop.yrb")}, env.drive(u'C'));
    EXPECT_EQ(run.status, ExitNormal) << run.errorOutput.toStdString();
    EXPECT_EQ(run.dialogs, QStringList{u"Tandrel Script Language: before"_qs});
    EXPECT_FALSE(exists(onC(QStringLiteral("Before"))));
    EXPECT_EQ(filesBelow(env.tempFolder()), QStringList());
}

struct EarlyEnd {
    const char16_t* script;
    int status;
    friend void PrintTo(const EarlyEnd& e, std::ostream* os) { printText(e.script, os); }
};

class NaltoEndsEarly : public Nalto, public ::testing::WithParamInterface<EarlyEnd> {};

// The plain text of an encoded script never stays behind, whichever way the program ends.
TEST_P(NaltoEndsEarly, AndTheDecodedCopyGoes)
{
    encode(QString::fromUtf16(GetParam().script), QStringLiteral("early.yrb"));
    const NaltoRun run = runNalto({QStringLiteral("C:\\early.yrb")}, env.drive(u'C'));
    EXPECT_EQ(run.status, GetParam().status) << run.errorOutput.toStdString();
    EXPECT_EQ(filesBelow(env.tempFolder()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Table, NaltoEndsEarly, ::testing::Values(
    EarlyEnd{uR"(RegWriteValue "SOFTWARE\Demo", "Build", "forty-two")", ExitError},
    EarlyEnd{uR"(Copy "C:\missing.txt", "C:\out.txt")", ExitEndedAtOnce}),
    [](const auto& info) { return testing_support::caseName(caseText(info.param.script)); });

// A command that fails during the parse ends the program with the "Error " box; nothing runs.
TEST_F(Nalto, FailureDuringTheParseShowsTheErrorAndRunsNothing)
{
    const NaltoRun run = nalto(uR"brisk(md "C:\Before"
RegWriteValue "SOFTWARE\Demo", "Build", "forty-two"
md "C:\After"
)brisk"_qs);
    EXPECT_EQ(run.status, ExitError);
    EXPECT_EQ(run.dialogs, QStringList{u"Error : Type mismatch"_qs});
    EXPECT_FALSE(exists(onC(QStringLiteral("Before"))));
    EXPECT_FALSE(exists(onC(QStringLiteral("After"))));
}

struct FailingStatement {
    const char* name;
    const char16_t* script;   // C:\file is a file; the failing statement is the second
    const char* notice;
    friend void PrintTo(const FailingStatement& f, std::ostream* os) { *os << f.name; }
};

class NaltoFailingStatement : public Nalto, public ::testing::WithParamInterface<FailingStatement> {};

// A failing action in the run ends the run without a box; the instructions after it do not run.
// Unattended, one line names the statement that ended it.
TEST_P(NaltoFailingStatement, EndsTheRunAndSaysWhere)
{
    makeFile(onC(QStringLiteral("file")));
    const NaltoRun run = nalto(QString::fromUtf16(GetParam().script));
    EXPECT_EQ(run.status, ExitActionFailed);
    EXPECT_EQ(run.dialogs, QStringList());
    EXPECT_EQ(run.notices, QStringList{QString::fromUtf8(GetParam().notice)}) << run.errorOutput.toStdString();
    EXPECT_TRUE(exists(onC(QStringLiteral("Before"))));
    EXPECT_FALSE(exists(onC(QStringLiteral("After"))));
}

INSTANTIATE_TEST_SUITE_P(Table, NaltoFailingStatement, ::testing::Values(
    FailingStatement{"md", u"md \"C:\\Before\"\nmd \"C:\\file\\sub\"\nmd \"C:\\After\"\n",
                     "nalto: Line 2: md failed: Path/File access error: C:\\file\\sub; the statements after it did not run"},
    FailingStatement{"write_file_over_two_lines",
                     u"md \"C:\\Before\"\n\nWriteFile\n  \"C:\\file\\x.txt\",\n  \"x\"\nmd \"C:\\After\"\n",
                     "nalto: Line 3: WriteFile failed: Path/File access error: C:\\file\\x.txt; the statements after it did not run"}),
    [](const ::testing::TestParamInfo<FailingStatement>& info) { return std::string(info.param.name); });

struct GoingOnCase {
    const char* name;
    const char16_t* statement;   // line 2, between md "C:\Before" and md "C:\After"
    int status;
    QStringList notices;
    friend void PrintTo(const GoingOnCase& g, std::ostream* os) { *os << g.name; }
};

class NaltoGoesOnPastAFailure : public Nalto, public ::testing::WithParamInterface<GoingOnCase> {};

// A statement that fails while the script goes on, and a parse error that the reading goes past,
// leave the run as it was but end it with 8 and one line that names the statement. The same
// command in an assignment gives its False to the script, which handles it: status 0.
TEST_P(NaltoGoesOnPastAFailure, EndsWithItsStatusAndLine)
{
    makeFile(onC(QStringLiteral("file")), "no library");
    makeFile(onC(QStringLiteral("Media/a.txt")), "new");
    makeFile(onC(QStringLiteral("Older/a.txt")), "old");
    QFile::setPermissions(onC(QStringLiteral("Older/a.txt")), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    makeFolder(onC(QStringLiteral("Linked")));
    ASSERT_TRUE(QFile::link(onC(QStringLiteral("Media")), onC(QStringLiteral("Linked/media"))));

    const NaltoRun run = nalto(u"md \"C:\\Before\"\n"_qs + QString::fromUtf16(GetParam().statement)
                               + u"\nmd \"C:\\After\"\n"_qs);
    EXPECT_EQ(run.status, GetParam().status) << run.errorOutput.toStdString();
    EXPECT_EQ(run.notices, GetParam().notices) << run.errorOutput.toStdString();
    EXPECT_TRUE(exists(onC(QStringLiteral("Before"))));
    EXPECT_TRUE(exists(onC(QStringLiteral("After"))));
    EXPECT_EQ(env.readFile(onC(QStringLiteral("Older/a.txt"))), "old");
}

INSTANTIATE_TEST_SUITE_P(Table, NaltoGoesOnPastAFailure, ::testing::Values(
    GoingOnCase{"xcopy_of_a_missing_source", uR"(XCopy "C:\Missing", "C:\Target")", ExitStatementsFailed,
                {u"nalto: Line 2: XCopy failed: C:\\Missing; the statements after it ran"_qs}},
    GoingOnCase{"xcopy_of_a_file", uR"(XCopy "C:\file", "C:\Target")", ExitStatementsFailed,
                {u"nalto: Line 2: XCopy failed: C:\\file; the statements after it ran"_qs}},
    GoingOnCase{"xcopy_onto_a_read_only_file", uR"(XCopy "C:\Media", "C:\Older")", ExitStatementsFailed,
                {u"nalto: Line 2: XCopy failed: C:\\Media; the statements after it ran"_qs}},
    GoingOnCase{"xcopy_of_a_linked_folder", uR"(XCopy "C:\Linked", "C:\Target")", ExitStatementsFailed,
                {u"nalto: Line 2: XCopy failed: C:\\Linked; the statements after it ran"_qs}},
    GoingOnCase{"regdll_of_a_missing_file", uR"(RegDLL "C:\missing.so")", ExitStatementsFailed,
                {u"nalto: Line 2: RegDLL failed: C:\\missing.so; the statements after it ran"_qs}},
    GoingOnCase{"regdll_of_no_library", uR"(RegDLL "C:\file")", ExitStatementsFailed,
                {u"nalto: Line 2: RegDLL failed: C:\\file; the statements after it ran"_qs}},
    GoingOnCase{"unregdll_of_a_missing_file", uR"(UnregDLL "C:\missing.so")", ExitStatementsFailed,
                {u"nalto: Line 2: UnregDLL failed: C:\\missing.so; the statements after it ran"_qs}},
    GoingOnCase{"unregdll_of_no_library", uR"(UnregDLL "C:\file")", ExitStatementsFailed,
                {u"nalto: Line 2: UnregDLL failed: C:\\file; the statements after it ran"_qs}},
    GoingOnCase{"regtlb_of_a_missing_file", uR"(RegTLB "C:\missing.tlb")", ExitStatementsFailed,
                {u"nalto: Line 2: RegTLB failed: C:\\missing.tlb; the statements after it ran"_qs}},
    GoingOnCase{"parameters_without_their_comma", uR"(RegWriteString "SOFTWARE\X" "v", "x")", ExitStatementsFailed,
                {u"nalto: Line 2: Expecting , after parameter; the reading went on after it"_qs}},
    GoingOnCase{"malformed_comparison", u"IF (\"x\" == \"y\") THEN\n  md \"C:\\Inside\"\nENDIF", ExitStatementsFailed,
                {u"nalto: Line 2: Expecting a macro; the reading went on after it"_qs}},
    GoingOnCase{"two_failures", u"RegDLL \"C:\\missing.so\"\nRegTLB \"C:\\missing.tlb\"", ExitStatementsFailed,
                {u"nalto: Line 2: RegDLL failed: C:\\missing.so; the statements after it ran"_qs,
                 u"nalto: Line 3: RegTLB failed: C:\\missing.tlb; the statements after it ran"_qs}},
    GoingOnCase{"xcopy_in_an_assignment", uR"(R = XCopy "C:\Missing", "C:\Target")", ExitNormal, {}},
    GoingOnCase{"regdll_in_an_assignment", uR"(R = RegDLL "C:\missing.so")", ExitNormal, {}},
    GoingOnCase{"unregdll_in_an_assignment", uR"(R = UnregDLL "C:\missing.so")", ExitNormal, {}},
    GoingOnCase{"regtlb_in_an_assignment", uR"(R = RegTLB "C:\missing.tlb")", ExitNormal, {}}),
    [](const ::testing::TestParamInfo<GoingOnCase>& info) { return std::string(info.param.name); });

// A failed Copy still ends the program at once with 4, and one line says which and why.
TEST_F(Nalto, FailedCopyNamesItsStatement)
{
    const NaltoRun run = nalto(u"md \"C:\\Before\"\nCopy \"C:\\missing.txt\", \"C:\\out.txt\"\nmd \"C:\\After\"\n"_qs);
    EXPECT_EQ(run.status, ExitEndedAtOnce);
    EXPECT_EQ(run.notices, QStringList{
        u"nalto: Line 2: Copy failed: File not found: C:\\missing.txt; the program ended at once"_qs});
    EXPECT_FALSE(exists(onC(QStringLiteral("After"))));
}

// The example installation on a disk too small for its two largest files: the run goes on to
// its end, but the program files that were not copied, and so not registered, are told, and the
// installation does not count as done.
TEST_F(Nalto, VelmoraExampleOnASmallDiskDoesNotEndWithZero)
{
    QStringList batchFiles;
    ASSERT_NO_FATAL_FAILURE(prepareVelmoraMedia(batchFiles));
    // Room for every file but the two largest, whatever the build made of them.
    const auto sizeOf = [this](const char* name) { return QFileInfo(onD(QStringLiteral("Velmora/Program/") + QLatin1String(name))).size(); };
    const qint64 room = std::min(sizeOf("KVBatch"), sizeOf("libjub_product.so")) - 1;
    ASSERT_LT(std::max(sizeOf("libjub_print.so"), sizeOf("libquor_page_processor.so")), room);
    NaltoRun run;
    {
        const testing_support::ResourceLimit smallDisk(RLIMIT_FSIZE, rlim_t(room));
        run = runNalto({QStringLiteral("D:\\Velmora\\install-velmora.brisk")}, env.drive(u'C'));
    }
    EXPECT_EQ(run.status, ExitStatementsFailed) << run.errorOutput.toStdString();
    EXPECT_EQ(run.notices, (QStringList{
        u"nalto: Line 44: XCopy failed: D:\\Velmora\\Program; the statements after it ran"_qs,
        u"nalto: Line 62: RegDLL failed: C:\\Tandrel\\Velmora\\Program\\libjub_product.so; the statements after it ran"_qs}));
    EXPECT_FALSE(exists(onC(QStringLiteral("Tandrel/Velmora/Program/KVBatch"))));
    EXPECT_TRUE(exists(onC(QStringLiteral("Tandrel/Velmora/Program/libjub_print.so"))));
}

// A person who answers No: the ELSE branch takes effect and nothing is installed.
TEST_F(Nalto, AnswerNoInstallsNothing)
{
    prepareInstall();
    answerForm = [](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Confirm"));
        form.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    };
    run(InstallScript);
    EXPECT_EQ(dialogs(), (QStringList{u"Tandrel Script Language: Upgrading C:\\Apps\\Older -> OK"_qs, u"form Confirm"_qs,
                                      u"Tandrel Script Language: Nothing installed -> OK"_qs}));
    EXPECT_FALSE(exists(onC(QStringLiteral("Apps"))));
    EXPECT_TRUE(keyExists(QStringLiteral("SOFTWARE\\Demo\\Old")));
}

// Cancel pressed on the progress dialog while an instruction runs: that instruction finishes,
// the next does not start.
TEST_F(Nalto, CancelStopsBeforeTheNextInstruction)
{
    answerForm = [](QDialog& form) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* cancel = window->findChild<QPushButton*>(QStringLiteral("btCancel")))
                cancel->click();
        }
        ui::pressEnter(form);
    };
    run(uR"brisk(md "C:\Before"
AskOKDlg "Setup", "Press Cancel now"
md "C:\After"
)brisk"_qs);
    EXPECT_TRUE(exists(onC(QStringLiteral("Before"))));
    EXPECT_FALSE(exists(onC(QStringLiteral("After"))));
    EXPECT_EQ(parser->CodeGen().LastRunEnd(), CCodeGen::RunEnd::Cancelled);
}

// The example product's install script, run as the README's main job runs it: from its setup
// media on D:, unattended, once on a fresh machine and once more over the first installation.
TEST_F(Nalto, InstallsTheVelmoraExample)
{
    QStringList batchFiles;
    ASSERT_NO_FATAL_FAILURE(prepareVelmoraMedia(batchFiles));

    for (int round = 0; round < 2; ++round) {
        const NaltoRun run = runNalto({QStringLiteral("D:\\Velmora\\install-velmora.brisk")}, env.drive(u'C'));
        EXPECT_EQ(run.status, ExitNormal) << run.errorOutput.toStdString();
        EXPECT_EQ(run.dialogs, QStringList());
    }
    QStringList installed {u"Velmora/"_qs, u"Velmora/Jub/"_qs, u"Velmora/Jub/Output/"_qs, u"Velmora/Jub/xml/"_qs,
                           u"Velmora/Logs/"_qs, u"Velmora/Ost/"_qs, u"Velmora/Ost/Output/"_qs, u"Velmora/Ost/xml/"_qs,
                           u"Velmora/Program/"_qs, u"Velmora/Program/KVBatch"_qs, u"Velmora/Program/libjub_print.so"_qs,
                           u"Velmora/Program/libjub_product.so"_qs, u"Velmora/Program/libquor_page_processor.so"_qs,
                           u"Velmora/Read Me.txt"_qs, u"Velmora/Version.txt"_qs};
    installed << batchFiles;
    std::sort(installed.begin(), installed.end());
    EXPECT_EQ(filesBelow(onC(QStringLiteral("Tandrel")), true), installed);
    EXPECT_EQ(env.readFile(onC(QStringLiteral("Tandrel/Velmora/Version.txt"))), "4.2.0");
    EXPECT_EQ(filesBelow(QDir(env.root()).filePath(QStringLiteral("windows"))),
              QStringList{u"Start Menu/Programs/Velmora/Read Me.txt"_qs});

    const QString product = QStringLiteral("SOFTWARE\\Tandrel\\DE2000");
    EXPECT_EQ(stored(product, QStringLiteral("ApplicationPath")),
              std::pair(registry::REG_SZ, QByteArray("C:\\Tandrel\\Velmora\\", 20)));
    QByteArray zero(4, '\0');
    for (const QString& client : {u"Jub"_qs, u"Ost"_qs}) {
        const QString provider = product + u"\\Providers\\"_qs + client;
        EXPECT_EQ(stored(provider, QStringLiteral("SysSCTitle")),
                  std::pair(registry::REG_SZ, QByteArray("Velmora RX Remote System Update", 32)));
        EXPECT_EQ(stored(provider, QStringLiteral("Version")), std::pair(registry::REG_SZ, QByteArray("4.2.0", 6)));
        EXPECT_EQ(stored(provider, QStringLiteral("CheckUpdates")), std::pair(registry::REG_DWORD, zero));
    }
    const auto classId = stored(QStringLiteral("SOFTWARE\\Classes\\QuorMarvik.Server\\CLSID"), QString());
    ASSERT_TRUE(classId);
    EXPECT_TRUE(classId->second.startsWith("{04C2D58F-0905-4477-AF70-003F8EBB63AD}"));
    // The batch processor and the product's components it creates.
    for (const auto& [progId, id] : {std::pair("JubKVBatch.cBatch", "{EE8EA027-9F55-4F7F-9FCD-0A37A1F7ED7F}"),
                                     std::pair("JubControlObject2.CApplication", "{C584ECE4-B8CD-4E7C-BE9C-75D1C35AEB8F}"),
                                     std::pair("JubPrint.QuorPrint", "{D45102A2-DE21-4AEB-ADF0-A5A613D6D523}")}) {
        const auto registered = stored(QStringLiteral("SOFTWARE\\Classes\\%1\\CLSID").arg(QLatin1String(progId)), QString());
        ASSERT_TRUE(registered) << progId;
        EXPECT_TRUE(registered->second.startsWith(id)) << progId;
    }
}

// Without its media the example says so and changes nothing.
TEST_F(Nalto, VelmoraExampleWithoutMediaChangesNothing)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_EXAMPLE), onC(QStringLiteral("install-velmora.brisk"))));
    const NaltoRun run = runNalto({QStringLiteral("C:\\install-velmora.brisk")}, env.drive(u'C'));
    EXPECT_EQ(run.status, ExitNormal);
    EXPECT_EQ(run.dialogs,
              QStringList{u"Tandrel Script Language: The Velmora setup media is missing: D:\\Velmora\\Program"_qs});
    EXPECT_EQ(filesBelow(env.drive(u'C'), true), QStringList{u"install-velmora.brisk"_qs});
    EXPECT_FALSE(keyExists(QStringLiteral("SOFTWARE\\Tandrel")));
}

}  // namespace
