/*
 * Tests the registry actions against HKEY_LOCAL_MACHINE. Fixture helpers write and read raw value
 * types and bytes through testing_support, so a test can set up exact, even malformed, values and
 * inspect the bytes an action writes. The tests cover string and DWORD reads of each value type
 * and length, and code-page writes of foreign text. They also cover the 512-level key path limit,
 * DWORD writes that need an existing key, the answers of value and tree deletion, and sub-key
 * counts. Most actions answer in text: empty when the key cannot be used, otherwise a word or a
 * number as each test spells out.
 */
#include "script_engine/RegistryActions.h"

#include "platform/testing/RegistryFixture.h"
#include "platform/testing/TestEnvironment.h"
#include "script_engine/tests/Printing.h"

#include <QtEndian>
#include <string>
#include <tuple>
#include <gtest/gtest.h>

using namespace registry;

namespace {

// Most tests build their keys under this path.
const QString Base = QStringLiteral("SOFTWARE\\Tandrel\\Test");

class RegistryActions : public ::testing::Test {
protected:
    // Writes a value's type and bytes exactly, making the key.
    static void store(const QString& key, const QString& name, std::uint32_t type, const QByteArray& data)
    {
        // The type and bytes are written as given, so rows can store text without its zero, no
        // bytes at all, or an eight-byte DWORD.
        testing_support::storeValue(HKEY_LOCAL_MACHINE, key, name, type, data);
    }
    static void makeKey(const QString& key)
    {
        testing_support::makeKey(HKEY_LOCAL_MACHINE, key);
    }
    static bool keyExists(const QString& key)
    {
        return testing_support::keyExists(HKEY_LOCAL_MACHINE, key);
    }
    static bool fetch(const QString& key, const QString& name, std::uint32_t* type, QByteArray* data)
    {
        // storedValue yields an optional pair of type and bytes. When it is absent, fetch returns
        // false and leaves *type and *data untouched.
        const auto value = testing_support::storedValue(HKEY_LOCAL_MACHINE, key, name);
        if (!value)
            return false;
        std::tie(*type, *data) = *value;
        return true;
    }
    static QByteArray dword(std::uint32_t value)
    {
        // Four bytes, little-endian: 12 becomes 0c 00 00 00, the same form as the table's fromHex
        // rows.
        QByteArray data(4, '\0');
        qToLittleEndian(value, data.data());
        return data;
    }

    testing_support::TestEnvironment env;
};

struct ReadCase {
    const char* name;
    std::uint32_t type;
    QByteArray data;
    // An empty expected text means the read gives nothing for this value.
    const char16_t* asString;  // what ReadRegString gives
    const char16_t* asDword;   // what ReadRegDword gives
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class RegistryReads : public RegistryActions, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(RegistryReads, GiveTheValueOrNothing)
{
    const ReadCase& c = GetParam();
    store(Base, QStringLiteral("Value"), c.type, c.data);
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, Base, QStringLiteral("Value")), QString::fromUtf16(c.asString));
    // The value is stored as "Value" but read as "value", so the DWORD read matches names
    // regardless of case.
    EXPECT_EQ(ReadRegDword(HKEY_LOCAL_MACHINE, Base, QStringLiteral("value")), QString::fromUtf16(c.asDword));
}

// 255 characters is the longest text a string read returns, and 256 gives nothing; the table below
// uses these three.
const std::u16string Chars255(255, u'x');
const QByteArray Text255(255, 'x');
const QByteArray Text256(256, 'y');

// Only REG_SZ is read as text, so expandable text and binary give nothing, and digits stored as
// text are not a DWORD. A DWORD is read as signed 32 bits: ffffffff gives -1 and ffffff7f
// little-endian gives 2147483647. Data that is not exactly four bytes gives nothing. Text bytes
// are decoded with the system code page, as the code-page row expects.
INSTANTIATE_TEST_SUITE_P(Table, RegistryReads, ::testing::Values(
    ReadCase{"text with its zero", REG_SZ, QByteArray("Tandrel\0", 8), u"Tandrel", u""},
    ReadCase{"text without a zero", REG_SZ, QByteArray("Tandrel"), u"Tandrel", u""},
    ReadCase{"system code page text", REG_SZ, QByteArray("caf\xe9 \x80\0", 7), u"caf\u00e9 \u20ac", u""},
    ReadCase{"empty text", REG_SZ, QByteArray("\0", 1), u"", u""},
    ReadCase{"zero bytes", REG_SZ, QByteArray(), u"", u""},
    ReadCase{"255 characters", REG_SZ, Text255 + QByteArray(1, '\0'), Chars255.c_str(), u""},
    ReadCase{"256 characters", REG_SZ, Text256 + QByteArray(1, '\0'), u"", u""},
    ReadCase{"expandable text", REG_EXPAND_SZ, QByteArray("%TEMP%\0", 7), u"", u""},
    ReadCase{"digits as text", REG_SZ, QByteArray("12\0", 3), u"12", u""},
    ReadCase{"number", REG_DWORD, QByteArray::fromHex("0c000000"), u"", u"12"},
    ReadCase{"all bits set", REG_DWORD, QByteArray::fromHex("ffffffff"), u"", u"-1"},
    ReadCase{"largest positive", REG_DWORD, QByteArray::fromHex("ffffff7f"), u"", u"2147483647"},
    ReadCase{"eight bytes", REG_DWORD, QByteArray::fromHex("0100000000000000"), u"", u""},
    ReadCase{"binary", REG_BINARY, QByteArray::fromHex("0c000000"), u"", u""}),
    testing_support::ByName());

TEST_F(RegistryActions, ReadsOfMissingKeysAndValuesAreEmpty)
{
    makeKey(Base);
    // A missing key and a missing value both give an empty string, for either kind of read.
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Missing"), QStringLiteral("x")), QString());
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, Base, QStringLiteral("missing")), QString());
    EXPECT_EQ(ReadRegDword(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Missing"), QStringLiteral("x")), QString());
    EXPECT_EQ(ReadRegDword(HKEY_LOCAL_MACHINE, Base, QStringLiteral("missing")), QString());
}

TEST_F(RegistryActions, ReadRegStringReadsTheDefaultValue)
{
    // An empty name stands for the key's default value, both when storing and when reading.
    store(Base, QString(), REG_SZ, QByteArray("default\0", 8));
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, Base, QString()), QStringLiteral("default"));
}

TEST_F(RegistryActions, WriteRegStringMakesEveryKeyOfThePath)
{
    const QString text = QStringLiteral("caf\u00e9");
    // The keys A and B do not exist yet and are made. The bytes are the code page's plus a zero: é
    // is one byte, so there are 5 bytes.
    EXPECT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, Base + QStringLiteral("\\A\\B"), QStringLiteral("Name"), text));
    std::uint32_t type = 0;
    QByteArray data;
    ASSERT_TRUE(fetch(Base + QStringLiteral("\\A\\B"), QStringLiteral("Name"), &type, &data));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(data, QByteArray("caf\xe9\0", 5));
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, Base + QStringLiteral("\\A\\B"), QStringLiteral("Name")), text);
}

struct ForeignText {
    const char* name;
    QChar letter;
    friend void PrintTo(const ForeignText& c, std::ostream* os) { *os << c.name; }
};

class RegistryTexts : public RegistryActions, public ::testing::WithParamInterface<ForeignText> {};

// Every character is kept; the value's bytes are the code page's, one a character, so that 255
// characters still fit the read buffer and 256 do not.
TEST_P(RegistryTexts, KeepEveryCharacterWithTheLengthsOfTheCodePage)
{
    // 254 foreign letters plus x makes 255 characters. Each letter is stored as a single '?' byte,
    // yet the read returns the letters themselves, so the read does not come from these bytes
    // alone.
    const QString fits = QString(254, GetParam().letter) + u'x';
    const QString tooLong = fits + u'y';
    EXPECT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, Base, QStringLiteral("Fits"), fits));
    EXPECT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, Base, QStringLiteral("TooLong"), tooLong));
    std::uint32_t type = 0;
    QByteArray data;
    ASSERT_TRUE(fetch(Base, QStringLiteral("Fits"), &type, &data));
    EXPECT_EQ(data, QByteArray(254, '?') + "x" + '\0');
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, Base, QStringLiteral("Fits")), fits);
    // The 256-character write succeeds, but its 256 code-page bytes exceed the read buffer, so
    // reading gives nothing.
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, Base, QStringLiteral("TooLong")), QString());
}

INSTANTIATE_TEST_SUITE_P(Letters, RegistryTexts,
                         ::testing::Values(ForeignText{"Cyrillic", QChar(0x0416)}, ForeignText{"Cjk", QChar(0x7A0B)}),
                         [](const ::testing::TestParamInfo<ForeignText>& info) { return std::string(info.param.name); });

// Keys nest 512 levels deep at most: a deeper path is a bad one, and nothing of it is made. The
// deepest chain is deleted again whole.
TEST_F(RegistryActions, KeyPathsDeeperThan512LevelsAreRefused)
{
    // path(n) joins n levels, L0\L1\...\L(n-1); for example, path(3) is L0\L1\L2.
    const auto path = [](int levels) {
        QStringList parts;
        for (int i = 0; i < levels; ++i)
            parts << QStringLiteral("L%1").arg(i);
        return parts.join(u'\\');
    };
    // 513 levels is refused and not even the first level is made. 512 levels is written and read
    // back, and a single DeleteRegKeyTree on L0 removes all 512 levels with "True".
    EXPECT_FALSE(WriteRegString(HKEY_LOCAL_MACHINE, path(513), QStringLiteral("v"), QStringLiteral("x")));
    EXPECT_FALSE(keyExists(QStringLiteral("L0")));
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, path(513), QStringLiteral("v")), QString());

    EXPECT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, path(512), QStringLiteral("v"), QStringLiteral("x")));
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, path(512), QStringLiteral("v")), QStringLiteral("x"));
    EXPECT_EQ(DeleteRegKeyTree(HKEY_LOCAL_MACHINE, QStringLiteral("L0")), QStringLiteral("True"));
    EXPECT_FALSE(keyExists(QStringLiteral("L0")));
}

TEST_F(RegistryActions, WriteRegDwordWritesUnderAnExistingKeyOnlyAndIsFalse)
{
    // WriteRegDword answers false every time. Before the key exists, nothing is written and the
    // key is not made. Once the key exists, the value is written. -1 is stored as ffffffff and
    // read back as "-1".
    EXPECT_FALSE(WriteRegDword(HKEY_LOCAL_MACHINE, Base, QStringLiteral("Count"), 12));
    EXPECT_FALSE(keyExists(Base));
    makeKey(Base);
    EXPECT_FALSE(WriteRegDword(HKEY_LOCAL_MACHINE, Base, QStringLiteral("Count"), 12));
    std::uint32_t type = 0;
    QByteArray data;
    ASSERT_TRUE(fetch(Base, QStringLiteral("Count"), &type, &data));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(data, dword(12));
    EXPECT_FALSE(WriteRegDword(HKEY_LOCAL_MACHINE, Base, QStringLiteral("Count"), -1));
    EXPECT_EQ(ReadRegDword(HKEY_LOCAL_MACHINE, Base, QStringLiteral("Count")), QStringLiteral("-1"));
}

TEST_F(RegistryActions, DeleteRegValueAnswersInCapitals)
{
    store(Base, QStringLiteral("Name"), REG_SZ, QByteArray("x\0", 2));
    // A missing key gives an empty string, a missing value gives "FALSE", and a deleted value
    // gives "TRUE". The lower-case "name" deletes "Name", so names match regardless of case, and a
    // second delete gives "FALSE".
    EXPECT_EQ(DeleteRegValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Missing"), QStringLiteral("Name")), QString());
    EXPECT_EQ(DeleteRegValue(HKEY_LOCAL_MACHINE, Base, QStringLiteral("Missing")), QStringLiteral("FALSE"));
    EXPECT_EQ(DeleteRegValue(HKEY_LOCAL_MACHINE, Base, QStringLiteral("name")), QStringLiteral("TRUE"));
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, Base, QStringLiteral("Name")), QString());
    EXPECT_EQ(DeleteRegValue(HKEY_LOCAL_MACHINE, Base, QStringLiteral("Name")), QStringLiteral("FALSE"));
}

TEST_F(RegistryActions, DeleteRegKeyTreeRemovesEveryLevel)
{
    // Base gets a three-level branch and two more children. The sibling under Tandrel must
    // survive, so only Base and everything below it go.
    store(Base + QStringLiteral("\\A\\B\\C"), QStringLiteral("v"), REG_SZ, QByteArray("x\0", 2));
    makeKey(Base + QStringLiteral("\\A\\B2"));
    makeKey(Base + QStringLiteral("\\Z"));
    makeKey(QStringLiteral("SOFTWARE\\Tandrel\\Sibling"));
    EXPECT_EQ(DeleteRegKeyTree(HKEY_LOCAL_MACHINE, Base), QStringLiteral("True"));
    EXPECT_FALSE(keyExists(Base));
    EXPECT_TRUE(keyExists(QStringLiteral("SOFTWARE\\Tandrel\\Sibling")));
}

TEST_F(RegistryActions, DeleteRegKeyTreeOfAMissingKeyOrAnEmptyPath)
{
    makeKey(Base);
    // A missing key answers "False", capitalised differently from DeleteRegValue. An empty path
    // answers an empty string and deletes nothing.
    EXPECT_EQ(DeleteRegKeyTree(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Missing")), QStringLiteral("False"));
    EXPECT_EQ(DeleteRegKeyTree(HKEY_LOCAL_MACHINE, QString()), QString());
    EXPECT_TRUE(keyExists(Base));
}

TEST_F(RegistryActions, DeleteRegKeyTreeStopsAtASubKeyItCannotRemove)
{
    // A sub-key whose name does not fit the 255-character buffer cannot be named, so it stays.
    const QString longName(255, u'k');
    makeKey(Base + u'\\' + longName);
    // The deletion stops with an empty answer, and the long sub-key, and so Base, remain.
    EXPECT_EQ(DeleteRegKeyTree(HKEY_LOCAL_MACHINE, Base), QString());
    EXPECT_TRUE(keyExists(Base + u'\\' + longName));
}

TEST_F(RegistryActions, CountRegSubKeys)
{
    makeKey(Base + QStringLiteral("\\One"));
    makeKey(Base + QStringLiteral("\\Two\\Deeper"));
    makeKey(Base + QStringLiteral("\\Three"));
    makeKey(QStringLiteral("SOFTWARE\\Leaf"));
    // Only direct children are counted, so Two counts once despite Deeper: 3. A missing key
    // answers "255", and an empty path answers "0".
    EXPECT_EQ(CountRegSubKeys(HKEY_LOCAL_MACHINE, Base), QStringLiteral("3"));
    EXPECT_EQ(CountRegSubKeys(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Leaf")), QStringLiteral("0"));
    EXPECT_EQ(CountRegSubKeys(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Missing")), QStringLiteral("255"));
    EXPECT_EQ(CountRegSubKeys(HKEY_LOCAL_MACHINE, QString()), QStringLiteral("0"));
}

TEST_F(RegistryActions, CountRegSubKeysEndsAtANameTooLongForItsBuffer)
{
    makeKey(Base + QStringLiteral("\\A"));
    makeKey(Base + u'\\' + QString(255, u'k'));
    makeKey(Base + QStringLiteral("\\Z"));
    // Counting ends at the 255-character name instead of skipping it, so only one of the three
    // sub-keys is counted here.
    EXPECT_EQ(CountRegSubKeys(HKEY_LOCAL_MACHINE, Base), QStringLiteral("1"));
}

TEST_F(RegistryActions, RegKeyExists)
{
    makeKey(Base);
    // No root is passed, yet keys made under HKEY_LOCAL_MACHINE are found. A lower-case spelling
    // is found too, and an empty path counts as existing.
    EXPECT_TRUE(RegKeyExists(Base));
    EXPECT_TRUE(RegKeyExists(QStringLiteral("software\\tandrel")));
    EXPECT_TRUE(RegKeyExists(QString()));
    EXPECT_FALSE(RegKeyExists(QStringLiteral("SOFTWARE\\Missing")));
}

}  // namespace
