/*
 * Tests the tandrel-reg tool end to end: each test starts the built program as a child process,
 * checks its exit code, standard output and standard error, and then reads the store directly
 * through the registry library to see what the tool wrote. The fixture holds a TestEnvironment, so
 * each test gets its own. Its helpers run the tool (reg), demand success (ok) and fetch a value's
 * raw bytes (valueOf). The tests cover add, query, delete, export and import, error messages, the
 * round trip of every type and byte, imports that fail or are killed midway, texts kept as ANSI or
 * as bytes alone, the help text and a damaged store.
 */
#include "platform/registry/TextValues.h"
#include "platform/testing/RegistryFixture.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/text/Ansi.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using namespace registry;

namespace {

// exitCode stays -1 when the tool did not finish in time, and becomes -2 when it ended by a crash
// or a signal, so neither can be mistaken for an exit code the tool returns.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class TandrelReg : public ::testing::Test {
protected:
    testing_support::TestEnvironment env;

    // Waits up to 30 s for the tool; on timeout it kills it, waits 5 s more and returns a run with
    // exit code -1 and empty output. The program path is looked up once and kept in a static.
    static ToolRun reg(const QStringList& arguments)
    {
        static const QString program = testing_support::TestEnvironment::builtProgram("tandrel-reg");
        QProcess process;
        process.start(program, arguments);
        ToolRun run;
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished(5000);
            return run;
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // Uses EXPECT rather than ASSERT, so a failed command is reported with its arguments and the
    // tool's standard error, and the test goes on.
    static void ok(const QStringList& arguments)
    {
        const ToolRun run = reg(arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments.join(u' ').toStdString() << ": " << run.err.toStdString();
    }

    // Reads straight from the store, without the tool, and returns the markers "(no key)" or "(no
    // value)" in place of data; tests compare against these markers. The type is written to *type
    // when given, otherwise to a local that is thrown away.
    static QByteArray valueOf(Hkey root, const QString& path, const QString& name, std::uint32_t* type = nullptr)
    {
        QByteArray data;
        std::uint32_t ignored = 0;
        const OpenKey key(root, path, KEY_READ);
        if (!key.isOpen())
            return "(no key)";
        const long error = queryValue(key.handle(), name, type ? type : &ignored, &data);
        return error == ERROR_SUCCESS ? data : QByteArray("(no value)");
    }
};

TEST_F(TandrelReg, AddThenQueryShowsTheValue)
{
    ok({"add", "HKLM\\SOFTWARE\\Tandrel\\DE2000", "/v", "ApplicationPath", "/d", "C:\\Tandrel\\Velmora\\"});
    const ToolRun run = reg({"query", "HKLM\\SOFTWARE\\Tandrel\\DE2000", "/v", "ApplicationPath"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Tandrel\\DE2000\n"
                                      "    ApplicationPath    REG_SZ    C:\\Tandrel\\Velmora\\\n"));
    std::uint32_t type = 0;
    // The lower-case name still finds "ApplicationPath", so a value name is matched without regard
    // to case.
    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tandrel\\DE2000", "applicationpath", &type),
              QByteArray("C:\\Tandrel\\Velmora\\", 20));
    EXPECT_EQ(type, REG_SZ);
}

TEST_F(TandrelReg, QueryListsValuesThenSubKeys)
{
    // With no /v, add sets the default value. The key is written with different casings and both
    // long and short root names across these adds, yet they all reach one key, which query shows
    // with the casing of the first add.
    ok({"add", "HKEY_CURRENT_USER\\Software\\Demo", "/d", "d\u00e9faut"});
    ok({"add", "hkcu\\software\\demo", "/v", "Count", "/t", "REG_DWORD", "/d", "42"});
    ok({"add", "HKCU\\Software\\Demo", "/v", "Mask", "/t", "reg_dword", "/d", "0xFFFFFFFF"});
    ok({"add", "HKCU\\Software\\Demo", "/v", "Blob", "/t", "REG_BINARY", "/d", "00ff10"});
    ok({"add", "HKCU\\Software\\Demo", "/v", "Path", "/t", "REG_EXPAND_SZ", "/d", "%TEMP%\\x"});
    ok({"add", "HKCU\\Software\\Demo\\Zeta"});
    ok({"add", "HKCU\\Software\\Demo\\alpha", "/v", "Empty", "/d", ""});
    const ToolRun run = reg({"query", "HKCU\\SOFTWARE\\DEMO"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Values are listed with (Default) first, then by name regardless of case, and then subkeys in
    // the same order (alpha before Zeta). Only subkey names appear, not the values inside them. A
    // DWORD is shown as lower-case 0x hex and binary data as upper-case hex pairs.
    EXPECT_EQ(run.out, QString::fromUtf16(u"HKEY_CURRENT_USER\\Software\\Demo\n"
                                          u"    (Default)    REG_SZ    d\u00e9faut\n"
                                          u"    Blob    REG_BINARY    00FF10\n"
                                          u"    Count    REG_DWORD    0x2a\n"
                                          u"    Mask    REG_DWORD    0xffffffff\n"
                                          u"    Path    REG_EXPAND_SZ    %TEMP%\\x\n"
                                          u"HKEY_CURRENT_USER\\Software\\Demo\\alpha\n"
                                          u"HKEY_CURRENT_USER\\Software\\Demo\\Zeta\n"));
    // 7 bytes: the 6 characters of "défaut", with é stored as the single ANSI byte 0xE9, plus the
    // NUL.
    EXPECT_EQ(valueOf(HKEY_CURRENT_USER, "Software\\Demo", ""), QByteArray("d\xe9" "faut", 7));
    // 42 is stored as a little-endian 32-bit DWORD: 0x2a followed by three zero bytes.
    EXPECT_EQ(valueOf(HKEY_CURRENT_USER, "Software\\Demo", "Count"), QByteArray("\x2a\0\0\0", 4));
    // An empty /d still writes one NUL byte, and the subkey made as "alpha" is found as "Alpha".
    EXPECT_EQ(valueOf(HKEY_CURRENT_USER, "Software\\Demo\\Alpha", "Empty"), QByteArray("", 1));
    // A key made by add without /v has no default value.
    EXPECT_EQ(valueOf(HKEY_CURRENT_USER, "Software\\Demo\\Zeta", ""), QByteArray("(no value)"));
}

TEST_F(TandrelReg, DeleteRemovesAValueOrAWholeTree)
{
    ok({"add", "HKLM\\SOFTWARE\\T\\A\\B", "/v", "x", "/d", "1"});
    ok({"add", "HKLM\\SOFTWARE\\T\\A\\C"});
    ok({"add", "HKLM\\SOFTWARE\\T", "/v", "keep", "/d", "1"});
    // Deleting with /v removes only that value, matched as "X" although it was written as "x".
    ok({"delete", "HKLM\\SOFTWARE\\T\\A\\B", "/v", "X"});
    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, "SOFTWARE\\T\\A\\B", "x"), QByteArray("(no value)"));
    // Deleting without /v removes the key "a" with both subkeys B and C, while the value on the
    // parent key T stays.
    ok({"delete", "HKLM\\SOFTWARE\\T\\a"});
    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, "SOFTWARE\\T\\A", ""), QByteArray("(no key)"));
    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "keep"), QByteArray("1", 2));
}

// Every row must exit with 1, put its message on standard error and leave standard output empty.
TEST_F(TandrelReg, MistakesGoToStandardErrorWithExitCode1)
{
    ok({"add", "HKLM\\SOFTWARE\\T", "/v", "x", "/d", "1"});
    env.writeFile(env.root() + "/bad.reg", "; tandrel-reg export 1\n[HKLM\\SOFTWARE\\T]\n\"a\"=REG_DWORD:0x1\n");
    env.writeFile(env.root() + "/headless.reg", "[HKLM\\SOFTWARE\\T]\n");
    const struct {
        QStringList arguments;
        const char* message;
    } table[] = {
        {{}, "Usage:"},
        {{"frobnicate"}, "Usage:"},
        {{"query", "HKLM\\SOFTWARE\\Missing"}, "key HKLM\\SOFTWARE\\Missing: not found"},
        {{"query", "HKLM\\SOFTWARE\\T", "/v", "y"}, "value \"y\" of HKLM\\SOFTWARE\\T: not found"},
        {{"query", "HKXX\\SOFTWARE"}, "KEY must begin with HKLM"},
        {{"query", "HKLM\\SOFTWARE", "/x", "1"}, "unknown option /x"},
        {{"query", "HKLM\\SOFTWARE", "/v"}, "option /v needs a value"},
        {{"query"}, "wrong number of arguments"},
        {{"add", "HKLM\\SOFTWARE\\T", "/t", "REG_QWORD", "/d", "1"}, "unknown type REG_QWORD"},
        {{"add", "HKLM\\SOFTWARE\\T", "/t", "REG_DWORD", "/d", "12x"}, "REG_DWORD data must be a number"},
        {{"add", "HKLM\\SOFTWARE\\T", "/t", "REG_DWORD", "/d", "4294967296"}, "REG_DWORD data must be a number"},
        {{"add", "HKLM\\SOFTWARE\\T", "/t", "REG_DWORD", "/d", "-1"}, "REG_DWORD data must be a number"},
        {{"add", "HKLM\\SOFTWARE\\T", "/t", "REG_BINARY", "/d", "ABC"}, "pairs of hexadecimal digits"},
        {{"add", "HKLM\\SOFTWARE\\T", "/v", "a", "/v", "b"}, "option /v given twice"},
        {{"delete", "HKLM"}, "a root key cannot be deleted"},
        {{"delete", "HKLM\\SOFTWARE\\Missing"}, "not found"},
        {{"delete", "HKLM\\SOFTWARE\\T", "/v", "nothing"}, "not found"},
        {{"export", "HKLM\\SOFTWARE\\Missing", env.root() + "/x.reg"}, "not found"},
        {{"export", "HKLM\\SOFTWARE\\T", env.root() + "/no/such/folder/x.reg"}, "cannot write"},
        {{"import", env.root() + "/missing.reg"}, "cannot read"},
        {{"import", env.root() + "/bad.reg"}, "bad.reg, line 3: REG_DWORD data must be 0x and eight hexadecimal digits"},
        {{"import", env.root() + "/headless.reg"}, "line 1: the file does not begin with"},
    };
    for (const auto& row : table) {
        const ToolRun run = reg(row.arguments);
        SCOPED_TRACE(row.arguments.join(u' ').toStdString());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(row.message))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    // After all the failing commands, the earlier value keeps its bytes and the rejected add of
    // "a" wrote nothing.
    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "x"), QByteArray("1", 2));
    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "a"), QByteArray("(no value)"));
}

TEST_F(TandrelReg, ExportAndImportKeepEveryTypeAndByte)
{
    // every holds the bytes 0 to 255, so the texts carry NUL, control and high bytes in the middle
    // of their data.
    QByteArray every;
    for (int b = 0; b < 256; ++b)
        every.append(char(b));
    // Each row's key is appended to base, and a row with a null name only makes the key. The rows
    // cover a REG_SZ with no final NUL, empty data, a 2-byte DWORD, type 7 and the largest type
    // number. They also cover a name with quotes, backslashes, brackets, a newline and non-Latin
    // characters, a value actually named "@" (distinct from the default), and a key with brackets
    // in its name.
    const struct {
        const char16_t* key;
        const char16_t* name;
        std::uint32_t type;
        QByteArray data;
    } table[] = {
        {u"", u"", REG_SZ, QByteArray("default", 8)},
        {u"", u"Every byte as text", REG_SZ, every},
        {u"", u"Every byte as expandable text", REG_EXPAND_SZ, every + '\0'},
        {u"", u"Binary", REG_BINARY, every},
        {u"", u"Empty text", REG_SZ, QByteArray()},
        {u"", u"Empty binary", REG_BINARY, QByteArray()},
        {u"", u"Dword", REG_DWORD, QByteArray("\x01\x02\x03\x84", 4)},
        {u"", u"Short dword", REG_DWORD, QByteArray("\x01\x02", 2)},
        {u"", u"None", REG_NONE, QByteArray("\0", 1)},
        {u"", u"Odd type", 7, QByteArray("a\0b\0\0", 5)},
        {u"", u"Largest type", 0xFFFFFFFF, QByteArray("z")},
        {u"", u"Name with \"quotes\", \\ = [x]\nand a new line \u00e9\u4e2d", REG_SZ, QByteArray("v")},
        {u"\\Sub\u00e9", u"@", REG_SZ, QByteArray("at sign as a name")},
        {u"\\Sub\u00e9\\Deeper [1]", u"x", REG_DWORD, QByteArray(4, '\0')},
        {u"\\Empty key", nullptr, 0, {}},
    };
    const QString base = QStringLiteral("SOFTWARE\\Tandrel\\Round");
    for (const auto& row : table) {
        // storeValue writes the bytes directly, so data that add could never produce can be set up
        // before the export.
        if (row.name)
            testing_support::storeValue(HKEY_LOCAL_MACHINE, base + QString::fromUtf16(row.key), QString::fromUtf16(row.name),
                                        row.type, row.data);
        else
            testing_support::makeKey(HKEY_LOCAL_MACHINE, base + QString::fromUtf16(row.key));
    }
    const QString first = env.root() + "/first.reg";
    const QString second = env.root() + "/second.reg";
    ok({"export", "HKLM\\" + base, first});
    // The tree is deleted, and confirmed gone, before the import, so every value found afterwards
    // must have come from the file.
    ok({"delete", "HKLM\\" + base});
    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, base, ""), QByteArray("(no key)"));
    ok({"import", first});
    for (const auto& row : table) {
        SCOPED_TRACE(QString::fromUtf16(row.name ? row.name : u"(key only)").toStdString());
        std::uint32_t type = 0;
        const QString key = base + QString::fromUtf16(row.key);
        if (!row.name) {
            // For a key-only row, "(no value)" rather than "(no key)" shows that the key came
            // back, and that no default value was added to it.
            EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, key, ""), QByteArray("(no value)"));
            continue;
        }
        EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, key, QString::fromUtf16(row.name), &type), row.data);
        EXPECT_EQ(type, row.type);
    }
    // A second export, this time naming the long root, must match the first byte for byte.
    ok({"export", "HKEY_LOCAL_MACHINE\\" + base, second});
    EXPECT_EQ(env.readFile(first), env.readFile(second));
}

TEST_F(TandrelReg, ImportsAHandWrittenFile)
{
    // A file written by hand with CRLF line ends, an extra comment and a blank line, doubled
    // backslashes, a literal UTF-8 é, a \x00 escape and upper-case DWORD digits.
    env.writeFile(env.root() + "/hand.reg",
                  "; tandrel-reg export 1\r\n"
                  "; settings for the demo\r\n"
                  "\r\n"
                  "[HKLM\\SOFTWARE\\Tandrel\\DE2000]\r\n"
                  "\"ApplicationPath\"=REG_SZ:\"C:\\\\Tandrel\\\\Velmora\\\\\"\r\n"
                  "@=REG_SZ:\"caf\xc3\xa9\\x00\"\r\n"
                  "\"Flags\"=REG_DWORD:0x0000002A\r\n"
                  "\"Bytes\"=REG_EXPAND_SZ:\"\\x80\\x81\\x9f\\xff\xe2\x82\xac\"\r\n");
    ok({"import", env.root() + "/hand.reg"});
    // The ApplicationPath line has no \x00, so the stored value has no final NUL.
    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tandrel\\DE2000", "ApplicationPath"), QByteArray("C:\\Tandrel\\Velmora\\"));
    // The UTF-8 é arrives as the ANSI byte 0xE9, and the \x00 escape supplies the final NUL: 5
    // bytes in all.
    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tandrel\\DE2000", ""), QByteArray("caf\xe9\0", 5));
    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tandrel\\DE2000", "flags"), QByteArray("\x2a\0\0\0", 4));
    // \xHH in a text is the byte HH, and the character of a byte stands for it too.
    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tandrel\\DE2000", "Bytes"), QByteArray("\x80\x81\x9f\xff\x80"));
}

// A file with an error that only the store meets (a key too deep, after others that would be
// written) is imported not at all: the keys before it are not made, and the value they would
// overwrite keeps its bytes.
TEST_F(TandrelReg, ImportThatFailsWritesNothing)
{
    testing_support::storeValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "x", REG_SZ, QByteArray("before"));
    // A path of MaxKeyDepth + 1 components named "k", one level deeper than the store takes, so
    // the error comes only once the import writes.
    const QString deep = QStringList(MaxKeyDepth + 1, QStringLiteral("k")).join(u'\\');
    env.writeFile(env.root() + "/deep.reg", "; tandrel-reg export 2\n[HKLM\\SOFTWARE\\T]\n\"x\"=REG_SZ:\"after\"\n"
                                            "[HKLM\\SOFTWARE\\New]\n[HKLM\\" + deep.toUtf8() + "]\n");
    const ToolRun run = reg({"import", env.root() + "/deep.reg"});
    EXPECT_EQ(run.exitCode, 1);
    // The error names the key that was too deep, and nothing is left of the keys and values before
    // it in the file.
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("tandrel-reg: key HKLM\\k\\k\\k\\"))) << run.err.toStdString();
    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "x"), QByteArray("before"));
    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, "SOFTWARE\\New", ""), QByteArray("(no key)"));
}

// An import ended by a signal while it writes (its journal is there and more than a MiB of the
// file has reached the store) leaves the machine's store as it was: nothing of the file, the old
// value kept.
TEST_F(TandrelReg, ImportEndedMidwayLeavesTheStoreAsItWas)
{
    // Clears TANDREL_REGISTRY and reconnects before seeding, so the seeded value and storePath
    // come from the store chosen without that variable; the child process inherits the same
    // environment.
    qunsetenv("TANDREL_REGISTRY");
    reconnect();
    testing_support::storeValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "x", REG_SZ, QByteArray("before"));
    const QString store = storePath(HKEY_LOCAL_MACHINE);
    reconnect();   // the store is closed while the tool writes it
    QByteArray file = "; tandrel-reg export 2\n[HKLM\\SOFTWARE\\T]\n\"x\"=REG_SZ:\"after\"\n";
    // 3000 keys of 100 values each make 300000 value lines, enough that the import is still
    // writing when the store has grown by more than 1 MiB.
    for (int key = 0; key < 3000; ++key) {
        file += "[HKLM\\SOFTWARE\\Big\\K" + QByteArray::number(key) + "]\n";
        for (int value = 0; value < 100; ++value)
            file += "\"V" + QByteArray::number(value) + "\"=REG_SZ:\"value " + QByteArray::number(value) + "\"\n";
    }
    env.writeFile(env.root() + "/big.reg", file);

    QProcess import;
    import.start(testing_support::TestEnvironment::builtProgram("tandrel-reg"), {"import", env.root() + "/big.reg"});
    ASSERT_TRUE(import.waitForStarted(30000));
    const QString journal = store + QStringLiteral("-journal");
    const qint64 sizeBefore = QFileInfo(store).size();
    // "Writing" means the journal file exists and the store has grown by more than 1 << 20 bytes
    // (1 MiB) since the tool started.
    const auto writing = [&] { return QFileInfo::exists(journal) && QFileInfo(store).size() > sizeBefore + (1 << 20); };
    QElapsedTimer waited;
    waited.start();
    // Polls every 200 µs for up to 60 s, and stops early if the tool exits.
    while (!writing() && import.state() == QProcess::Running && !waited.hasExpired(60000))
        QThread::usleep(200);
    ASSERT_TRUE(writing()) << "the import ended before it was seen writing";
    ::kill(pid_t(import.processId()), SIGTERM);
    ASSERT_TRUE(import.waitForFinished(30000));
    // A normal exit means the import finished before the signal reached it, so the test stops
    // rather than checking a complete import.
    ASSERT_EQ(import.exitStatus(), QProcess::CrashExit) << "the import ended before the signal";

    // After the kill, the old value is still in place and no key from the file exists.
    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, "SOFTWARE\\T", "x"), QByteArray("before"));
    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, "SOFTWARE\\Big", ""), QByteArray("(no key)"));
}

// name becomes the suffix of each parameterized test's name.
struct NamedText {
    const char* name;
    QString text;
};

class TandrelRegText : public TandrelReg, public ::testing::WithParamInterface<NamedText> {};

// add, query, export and import keep every character; the bytes are the ANSI form, as the
// programs write texts.
TEST_P(TandrelRegText, RoundTripsThroughAddQueryExportAndImport)
{
    const QString text = GetParam().text;
    const QString key = QStringLiteral("HKLM\\SOFTWARE\\Tandrel\\DE2000");
    ok({"add", key, "/v", "ApplicationPath", "/d", text});
    ok({"add", key, "/v", "Expand", "/t", "REG_EXPAND_SZ", "/d", text});
    const QString lines = "    ApplicationPath    REG_SZ    " + text + "\n    Expand    REG_EXPAND_SZ    " + text + "\n";
    const ToolRun query = reg({"query", key});
    // query must show the text unchanged, for both REG_SZ and REG_EXPAND_SZ.
    EXPECT_EQ(query.out, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Tandrel\\DE2000\n" + lines) << query.err.toStdString();

    const QString file = env.root() + "/text.reg";
    ok({"export", key, file});
    // Only backslashes are doubled here because neither text contains a quote; the non-ASCII
    // characters stand literally in the UTF-8 export, followed by \x00 for the NUL.
    const QString quoted = QString(text).replace(u'\\', QStringLiteral("\\\\"));
    EXPECT_TRUE(QString::fromUtf8(env.readFile(file)).contains("\"ApplicationPath\"=REG_SZ:\"" + quoted + "\\x00\"\n"));
    ok({"delete", key});
    ok({"import", file});
    EXPECT_EQ(reg({"query", key}).out, query.out);
    const OpenKey read(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tandrel\\DE2000", KEY_READ);
    QString readBack;
    // queryString turns the stored bytes back into the original characters, while the raw bytes
    // are toAnsi(text) plus one NUL.
    ASSERT_EQ(queryString(read.handle(), "ApplicationPath", nullptr, &readBack), ERROR_SUCCESS);
    EXPECT_EQ(readBack, text);
    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tandrel\\DE2000", "ApplicationPath"), text::toAnsi(text) + '\0');
}

INSTANTIATE_TEST_SUITE_P(Texts, TandrelRegText,
                         ::testing::Values(NamedText{"Cyrillic", QStringLiteral(u"C:\\\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b\\\u0416\u043b\u0438\u0431")},
                                           NamedText{"Cjk", QStringLiteral(u"/home/\u7528\u6237/\u66f4\u65b0")}),
                         [](const ::testing::TestParamInfo<NamedText>& info) { return std::string(info.param.name); });

// Earlier builds kept texts as bytes alone, a host path in the file system's encoding: such a
// value that is not ASCII leaves as bytes and comes back as bytes, read as it was.
TEST_F(TandrelReg, ATextKeptAsBytesAloneComesBackAsBytes)
{
    const QString path = QStringLiteral(u"/opt/\u0416\u043b\u0438\u0431/lib.so");
    const QString key = QStringLiteral("SOFTWARE\\Classes\\CLSID\\{X}\\InprocServer32");
    // The default value is stored as the path's file-system bytes plus a NUL, with no character
    // form, beside an ASCII text.
    testing_support::storeValue(HKEY_LOCAL_MACHINE, key, QString(), REG_SZ, QFile::encodeName(path) + '\0');
    testing_support::storeValue(HKEY_LOCAL_MACHINE, key, "Plain", REG_SZ, QByteArray("ascii", 6));
    const QString file = env.root() + "/bytes.reg";
    ok({"export", "HKLM\\" + key, file});
    // The value kept as bytes alone is exported as upper-case hex pairs ending in 00 rather than
    // as a quoted text, while the ASCII value is still written quoted.
    EXPECT_TRUE(env.readFile(file).contains("@=REG_SZ:" + QFile::encodeName(path).toHex().toUpper() + "00\n"));
    EXPECT_TRUE(env.readFile(file).contains("\"Plain\"=REG_SZ:\"ascii\\x00\"\n"));
    ok({"delete", "HKLM\\" + key});
    ok({"import", file});
    EXPECT_EQ(valueOf(HKEY_LOCAL_MACHINE, key, QString()), QFile::encodeName(path) + '\0');
    const OpenKey read(HKEY_LOCAL_MACHINE, key, KEY_READ);
    QString readBack;
    // Reading with StoredBytes::HostPath decodes the bytes that were brought back into the
    // original path.
    ASSERT_EQ(queryString(read.handle(), QString(), nullptr, &readBack, StoredBytes::HostPath), ERROR_SUCCESS);
    EXPECT_EQ(readBack, path);
}

TEST_F(TandrelReg, HelpDescribesTheCommandsTheFileFormatAndTheStores)
{
    const ToolRun run = reg({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // The help must name each command, the version-2 header line, the TYPE<n> form, and both
    // stores with their variables and default files.
    for (const char* part : {"query KEY", "add KEY", "delete KEY", "export KEY FILE", "import FILE", "; tandrel-reg export 2", "TYPE<n>",
                             "machine's store, $TANDREL_MACHINE_REGISTRY", "/var/lib/tandrel/registry.db",
                             "user's store, $TANDREL_USER_REGISTRY", "$XDG_DATA_HOME/tandrel/registry.db", "$TANDREL_REGISTRY is set"})
        EXPECT_TRUE(run.out.contains(QLatin1String(part))) << part;
}

TEST_F(TandrelReg, ADamagedStoreIsReported)
{
    // The store file is overwritten with 4096 'x' bytes. query must then fail, name the file, and
    // leave the file byte for byte as it was.
    env.writeFile(env.registryFile(), QByteArray(4096, 'x'));
    const ToolRun run = reg({"query", "HKLM"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(env.registryFile())) << run.err.toStdString();
    EXPECT_EQ(env.readFile(env.registryFile()), QByteArray(4096, 'x'));
}

}  // namespace
