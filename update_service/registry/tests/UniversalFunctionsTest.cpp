/*
 * Checks the registry helpers against a test registry store: GetAppPath's trimming and its
 * per-thread cache, QueryValue's handling of types and of the 1024-byte limit, and SetValue's
 * refusal to create keys. Values are seeded as raw bytes through the fixture's storeValue, and
 * SetValue's effect is read back as raw bytes through storedValue, so the expectations compare
 * exactly what the store keeps. Any GetAppPath answer that must not come from an earlier cached
 * answer is read on a fresh thread. The ForeignText cases show that letters outside the code page
 * survive a write and read, while the raw bytes hold a placeholder for each.
 */
#include "update_service/registry/UniversalFunctions.h"

#include "platform/testing/RegistryFixture.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>
#include <thread>

using namespace registry;
using namespace UniversalFunctions;

namespace {

// Written out rather than taken from ProductSettingsKey, so the tests fail if that constant moves
// away from this path.
const QString kProduct = QStringLiteral("SOFTWARE\\Tandrel\\DE2000");

class UniversalFunctionsTest : public ::testing::Test {
protected:
    // Supplies the test's registry store and folders; its root() is where
    // GetAppPathReadsAnotherStoreAfresh puts its second store file.
    testing_support::TestEnvironment env;

    // The bytes go into the store as given, so a value ends in a NUL only when the QByteArray
    // itself carries one, as the rows with explicit lengths do.
    static void store(const QString& path, const QString& name, std::uint32_t type, const QByteArray& data)
    {
        testing_support::storeValue(HKEY_LOCAL_MACHINE, path, name, type, data);
    }

    // A missing value becomes type 0 with the text "(missing)", which lets the SetValue table
    // state "nothing was written" as an ordinary expected pair.
    static std::pair<std::uint32_t, QByteArray> stored(const QString& path, const QString& name)
    {
        return testing_support::storedValue(HKEY_LOCAL_MACHINE, path, name).value_or(std::pair<std::uint32_t, QByteArray> {0, "(missing)"});
    }

    // The cache belongs to the thread: a new thread starts with none.
    static QString appPathOnNewThread()
    {
        QString path;
        // join() waits for the thread, so path holds the thread's answer before it is returned,
        // and the reference capture never outlives path.
        std::thread([&path] { path = GetAppPath(); }).join();
        return path;
    }
};

TEST_F(UniversalFunctionsTest, GetAppPathTrimsAndDropsOneTrailingSeparator)
{
    const struct {
        QByteArray stored;
        const char* expected;
    } table[] = {
        {QByteArray("  C:\\Apps\\Product\\  ", 21), "C:\\Apps\\Product"},
        {QByteArray("C:\\", 4), "C:"},
        {QByteArray("D:\\Apps\\\\", 10), "D:\\Apps\\"},
        {QByteArray("C:\\Tandrel\\Velmora\\"), "C:\\Tandrel\\Velmora"},  // written without its NUL
        {QByteArray("/opt/tandrel/"), "/opt/tandrel"},
        {QByteArray("/opt/tandrel//"), "/opt/tandrel/"},
        {QByteArray("C:\\Caf\xe9\\"), "C:\\Caf\xc3\xa9"},
        {QByteArray("C:\\Apps"), "C:\\Apps"},
        {QByteArray("   ", 4), ""},
        {QByteArray(), ""},
        {QByteArray("\\"), ""},
    };
    for (const auto& row : table) {
        // Each row is read on a new thread, because on this thread GetAppPath would keep the first
        // row's answer.
        store(kProduct, "ApplicationPath", REG_SZ, row.stored);
        EXPECT_EQ(appPathOnNewThread(), QString::fromUtf8(row.expected)) << row.stored.toStdString();
    }
}

TEST_F(UniversalFunctionsTest, GetAppPathKeepsTheFirstAnswerForTheThread)
{
    // Empty answers are not cached, so the later calls on this same thread still read the store
    // again.
    EXPECT_EQ(GetAppPath(), QString());  // no key: nothing is kept
    store(kProduct, "Other", REG_SZ, "x");
    EXPECT_EQ(GetAppPath(), QString());  // no value
    store(kProduct, "ApplicationPath", REG_SZ, "   ");
    EXPECT_EQ(GetAppPath(), QString());  // only blanks
    store(kProduct, "ApplicationPath", REG_SZ, "C:\\First\\");
    EXPECT_EQ(GetAppPath(), QStringLiteral("C:\\First"));
    store(kProduct, "ApplicationPath", REG_SZ, "C:\\Second\\");
    // The changed value is ignored on this thread because C:\First was kept, but the next line's
    // fresh thread sees C:\Second.
    EXPECT_EQ(GetAppPath(), QStringLiteral("C:\\First"));
    EXPECT_EQ(appPathOnNewThread(), QStringLiteral("C:\\Second"));
}

TEST_F(UniversalFunctionsTest, GetAppPathReadsAnotherStoreAfresh)
{
    store(kProduct, "ApplicationPath", REG_SZ, "C:\\First\\");
    EXPECT_EQ(GetAppPath(), QStringLiteral("C:\\First"));
    // Pointing the environment variable at another file and reconnecting switches the machine
    // store, and the answer cached for the old store is dropped.
    qputenv("TANDREL_REGISTRY", QDir(env.root()).filePath(QStringLiteral("other.db")).toLocal8Bit());
    registry::reconnect();
    store(kProduct, "ApplicationPath", REG_SZ, "C:\\Other\\");
    EXPECT_EQ(GetAppPath(), QStringLiteral("C:\\Other"));
}

TEST_F(UniversalFunctionsTest, GetAppPathReadsWhatTheRegistryToolWrote)
{
    QProcess reg;
    // The separate registry tool writes the value in its own way, so this checks that GetAppPath
    // accepts what that tool leaves, including its terminator.
    reg.start(testing_support::TestEnvironment::builtProgram("tandrel-reg"),
              {"add", "HKLM\\SOFTWARE\\Tandrel\\DE2000", "/v", "ApplicationPath", "/d", "C:\\Tandrel\\Velmora\\"});
    // The tool gets at most 30 seconds; its standard error is shown when it exits with a nonzero
    // code.
    ASSERT_TRUE(reg.waitForFinished(30000));
    ASSERT_EQ(reg.exitCode(), 0) << reg.readAllStandardError().toStdString();
    EXPECT_EQ(GetAppPath(), QStringLiteral("C:\\Tandrel\\Velmora"));
}

TEST_F(UniversalFunctionsTest, QueryValueReadsTextUpTo1024Bytes)
{
    // The limit counts stored bytes, NUL included: 1023 letters plus NUL is 1024 bytes and fits,
    // 1024 letters plus NUL is 1025 and fails, and 1024 letters without a NUL fits.
    store(kProduct, "Fits", REG_SZ, QByteArray(1023, 'a') + '\0');
    store(kProduct, "TooLong", REG_SZ, QByteArray(1024, 'b') + '\0');
    store(kProduct, "Exactly1024NoNul", REG_SZ, QByteArray(1024, 'c'));
    const struct {
        const char* name;
        bool result;
        QString text;
    } table[] = {
        {"Fits", true, QString(1023, u'a')},
        {"TooLong", false, QString()},
        {"Exactly1024NoNul", true, QString(1024, u'c')},
    };
    for (const auto& row : table) {
        int type = REG_SZ;
        // On a failed read the value does not stay "before": it becomes an empty QString, as the
        // TooLong row expects.
        QVariant value = QStringLiteral("before");
        EXPECT_EQ(QueryValue(HKEY_LOCAL_MACHINE, kProduct, row.name, type, value), row.result) << row.name;
        EXPECT_EQ(value.typeId(), QMetaType::QString) << row.name;
        EXPECT_EQ(value.toString(), row.text) << row.name;
        EXPECT_EQ(type, int(REG_SZ)) << row.name;
    }
}

TEST_F(UniversalFunctionsTest, QueryValueEdgeCases)
{
    store(kProduct, "Empty", REG_SZ, QByteArray());
    store(kProduct, "NoNul", REG_SZ, QByteArray("abc"));
    // The expected texts show the trailing NUL dropped only for the REG_SZ values; REG_BINARY
    // keeps all 4 bytes, and the REG_EXPAND_SZ value read as text keeps its NUL as a fourth
    // character.
    store(kProduct, "Ansi", REG_SZ, QByteArray("\x80 caf\xe9", 7));
    store(kProduct, "Binary", REG_BINARY, QByteArray("a\0b\0", 4));
    store(kProduct, "Expand", REG_EXPAND_SZ, QByteArray("%X%", 4));
    // Little-endian and signed: fe ff ff ff reads as -2, the 2-byte 01 02 reads as 0x0201, and 8
    // bytes fail with 0.
    store(kProduct, "Dword", REG_DWORD, QByteArray("\xfe\xff\xff\xff", 4));
    store(kProduct, "ShortDword", REG_DWORD, QByteArray("\x01\x02", 2));
    store(kProduct, "LongDword", REG_DWORD, QByteArray(8, '\x01'));
    // The missing-key rows and the unsupported-type row expect this sentinel to survive, while a
    // missing value resets the result to empty text or 0.
    const QVariant sentinel = QStringLiteral("unchanged");
    const struct {
        const char* what;
        QString key;
        const char* name;
        int typeIn;
        bool result;
        int typeOut;
        QVariant value;
    } table[] = {
        {"empty value", kProduct, "Empty", REG_SZ, true, REG_SZ, QString()},
        {"text without NUL", kProduct, "NoNul", REG_SZ, true, REG_SZ, QStringLiteral("abc")},
        {"ANSI text", kProduct, "Ansi", REG_SZ, true, REG_SZ, QString::fromUtf16(u"\u20ac caf\u00e9")},
        {"binary as text keeps every byte", kProduct, "Binary", REG_BINARY, true, REG_BINARY, QString::fromUtf16(u"a\0b\0", 4)},
        {"another type read as text", kProduct, "Expand", REG_SZ, true, REG_EXPAND_SZ, QString::fromUtf16(u"%X%\0", 4)},
        {"dword", kProduct, "Dword", REG_DWORD, true, REG_DWORD, -2},
        {"short dword", kProduct, "ShortDword", REG_DWORD, true, REG_DWORD, 0x0201},
        {"dword longer than 4 bytes", kProduct, "LongDword", REG_DWORD, false, REG_DWORD, 0},
        {"missing key (text)", kProduct + "\\Missing", "x", REG_SZ, false, REG_SZ, sentinel},
        {"missing key (dword)", kProduct + "\\Missing", "x", REG_DWORD, false, REG_DWORD, sentinel},
        {"missing value (text)", kProduct, "Missing", REG_SZ, false, REG_SZ, QString()},
        {"missing value (binary)", kProduct, "Missing", REG_BINARY, false, REG_BINARY, QString()},
        {"missing value (dword)", kProduct, "Missing", REG_DWORD, false, REG_DWORD, 0},
        {"an unsupported type reads nothing", kProduct, "NoNul", REG_EXPAND_SZ, false, REG_EXPAND_SZ, sentinel},
    };
    for (const auto& row : table) {
        int type = row.typeIn;
        QVariant value = sentinel;
        EXPECT_EQ(QueryValue(HKEY_LOCAL_MACHINE, row.key, row.name, type, value), row.result) << row.what;
        EXPECT_EQ(type, row.typeOut) << row.what;
        EXPECT_EQ(value, row.value) << row.what;
        // Comparing the type id as well checks that a DWORD comes back as an int variant and that
        // a failed text read comes back as a QString.
        EXPECT_EQ(value.typeId(), row.value.typeId()) << row.what;
    }
}

TEST_F(UniversalFunctionsTest, SetValueWritesIntoExistingKeysOnly)
{
    store(kProduct, "Seed", REG_SZ, "x");
    const struct {
        const char* what;
        QString key;
        const char* name;
        int type;
        QVariant value;
        bool result;
        std::pair<std::uint32_t, QByteArray> stored;
    } table[] = {
        {"text without NUL", kProduct, "Text", REG_SZ, QString::fromUtf16(u"\u20ac caf\u00e9"), true, {REG_SZ, QByteArray("\x80 caf\xe9")}},
        {"binary text", kProduct, "Bin", REG_BINARY, QString::fromUtf16(u"a\0b", 3), true, {REG_BINARY, QByteArray("a\0b", 3)}},
        {"empty text", kProduct, "Empty", REG_SZ, QString(), true, {REG_SZ, QByteArray()}},
        {"number", kProduct, "Number", REG_DWORD, 42, true, {REG_DWORD, QByteArray("\x2a\0\0\0", 4)}},
        {"negative number", kProduct, "Negative", REG_DWORD, -1, true, {REG_DWORD, QByteArray("\xff\xff\xff\xff", 4)}},
        {"number as text", kProduct, "FromText", REG_DWORD, QStringLiteral(" 7 "), true, {REG_DWORD, QByteArray("\x07\0\0\0", 4)}},
        {"halves round to even", kProduct, "Half", REG_DWORD, 2.5, true, {REG_DWORD, QByteArray("\x02\0\0\0", 4)}},
        {"text that is no number", kProduct, "Bad", REG_DWORD, QStringLiteral("abc"), false, {0, "(missing)"}},
        {"number out of range", kProduct, "Big", REG_DWORD, 4294967296.0, false, {0, "(missing)"}},
        {"missing key", kProduct + "\\Missing", "x", REG_SZ, QStringLiteral("v"), false, {0, "(missing)"}},
        {"an unsupported type", kProduct, "Expand", REG_EXPAND_SZ, QStringLiteral("v"), false, {0, "(missing)"}},
    };
    for (const auto& row : table) {
        EXPECT_EQ(SetValue(HKEY_LOCAL_MACHINE, row.key, row.name, row.type, row.value), row.result) << row.what;
        EXPECT_EQ(stored(row.key, row.name), row.stored) << row.what;
    }
    // Even after a failed SetValue on it, the Missing key has not been created.
    EXPECT_EQ(OpenKey(HKEY_LOCAL_MACHINE, kProduct + "\\Missing", KEY_READ).status(), ERROR_FILE_NOT_FOUND);
}

TEST_F(UniversalFunctionsTest, TextWrittenBySetValueReadsBackTheSame)
{
    store(kProduct, "Seed", REG_SZ, "x");
    for (const QString& text : {QString(), QStringLiteral("C:\\Tandrel\\Velmora\\"), QString::fromUtf16(u"\u0178\u00ff\u20ac\u0081"),
                                QString(1024, u'z')}) {
        int type = REG_SZ;
        QVariant value;
        // QString(1024, 'z') is written without a NUL as exactly 1024 bytes, which is still within
        // QueryValue's limit.
        ASSERT_TRUE(SetValue(HKEY_LOCAL_MACHINE, kProduct, "RoundTrip", REG_SZ, text));
        EXPECT_TRUE(QueryValue(HKEY_LOCAL_MACHINE, kProduct, "RoundTrip", type, value));
        EXPECT_EQ(value.toString(), text);
    }
}

struct ForeignText {
    const char* name;
    QChar letter;
};

// Each letter stands for one that the code page lacks, so its raw bytes show a question mark while
// the registry keeps the letter itself.
class ForeignTextTest : public UniversalFunctionsTest, public ::testing::WithParamInterface<ForeignText> {};

// Every character is kept, with the lengths of the code page: one byte a character, 1024 at most.
TEST_P(ForeignTextTest, SetValueAndQueryValueKeepEveryCharacter)
{
    store(kProduct, "Seed", REG_SZ, "x");
    // 1023 letters plus '!' make 1024 characters and so 1024 code-page bytes, exactly the read
    // limit.
    const QString fits = QString(1023, GetParam().letter) + u'!';
    for (const int type : {int(REG_SZ), int(REG_BINARY)}) {
        ASSERT_TRUE(SetValue(HKEY_LOCAL_MACHINE, kProduct, "Text", type, fits));
        int readType = type;
        QVariant value;
        EXPECT_TRUE(QueryValue(HKEY_LOCAL_MACHINE, kProduct, "Text", readType, value));
        EXPECT_EQ(readType, type);
        EXPECT_EQ(value.toString(), fits);
        // In the raw bytes every letter is a question mark, yet the line before expects QueryValue
        // to return the letters unchanged.
        EXPECT_EQ(stored(kProduct, "Text").second, QByteArray(1023, '?') + '!');
    }
    // Writing 1025 characters succeeds, because only QueryValue enforces the limit; the read then
    // fails and empties the value.
    ASSERT_TRUE(SetValue(HKEY_LOCAL_MACHINE, kProduct, "TooLong", REG_SZ, fits + u'!'));
    int type = REG_SZ;
    QVariant value = QStringLiteral("before");
    EXPECT_FALSE(QueryValue(HKEY_LOCAL_MACHINE, kProduct, "TooLong", type, value));
    EXPECT_EQ(value.toString(), QString());
}

TEST_P(ForeignTextTest, GetAppPathKeepsEveryCharacter)
{
    const QString folder = QStringLiteral("C:\\") + QString(3, GetParam().letter);
    // storeText adds a trailing backslash and a NUL, and GetAppPath removes both.
    testing_support::storeText(HKEY_LOCAL_MACHINE, kProduct, "ApplicationPath", REG_SZ, folder + QStringLiteral("\\") + QChar(u'\0'));
    EXPECT_EQ(appPathOnNewThread(), folder);
}

// The name generator makes the instance names end in Cyrillic and Cjk instead of indexes.
INSTANTIATE_TEST_SUITE_P(Letters, ForeignTextTest,
                         ::testing::Values(ForeignText{"Cyrillic", QChar(0x0416)}, ForeignText{"Cjk", QChar(0x7A0B)}),
                         [](const ::testing::TestParamInfo<ForeignText>& info) { return std::string(info.param.name); });

}  // namespace
