/*
 * Checks how text is kept in registry values: setText stores the characters together with ANSI
 * bytes, so queryText gives back the original characters while queryValue gives the bytes, even
 * after reconnect reads the store again from its file. Other tests show that writing bytes over
 * such a value drops its characters, that setString adds one NUL which queryString leaves out, and
 * how textOf chooses between stored characters and bytes read as ANSI or as a host path.
 */
#include "platform/registry/TextValues.h"

#include "platform/testing/TestEnvironment.h"
#include "platform/text/Ansi.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace registry;

namespace {

const QString kProduct = QStringLiteral("SOFTWARE\\Tandrel\\DE2000");

struct TextCase {
    const char* name;
    QString text;
};

class TextValues : public ::testing::TestWithParam<TextCase> {
protected:
    testing_support::TestEnvironment env;
};

TEST_P(TextValues, KeepEveryCharacterWithTheAnsiBytesBeside)
{
    const QString text = GetParam().text;
    // Each text is written twice, plain and with one trailing NUL, and both forms must come back
    // unchanged.
    for (const QString& written : {text, text + QChar(u'\0')}) {
        {
            // The scope closes the writing handle before reconnect.
            const OpenKey key(HKEY_LOCAL_MACHINE, kProduct, KEY_ALL_ACCESS, OpenKey::Create);
            ASSERT_EQ(setText(key.handle(), "Value", REG_SZ, written), ERROR_SUCCESS);
        }
        reconnect();   // read back as another program would, from the file
        const OpenKey key(HKEY_LOCAL_MACHINE, kProduct, KEY_READ);
        std::uint32_t type = 0;
        QString readBack;
        // The lower-case name still finds "Value".
        ASSERT_EQ(queryText(key.handle(), "value", &type, &readBack), ERROR_SUCCESS);
        EXPECT_EQ(type, REG_SZ);
        EXPECT_EQ(readBack, written);
        QByteArray bytes;
        ASSERT_EQ(queryValue(key.handle(), "Value", &type, &bytes), ERROR_SUCCESS);
        EXPECT_EQ(bytes, text::toAnsi(written));
        // One ANSI byte per UTF-16 unit, so a character beyond the basic plane takes two bytes.
        EXPECT_EQ(bytes.size(), written.size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextValues,
    ::testing::Values(TextCase{"CodePage", QStringLiteral(u"C:\\Programme\\Jos\u00e9 \u20ac")},
                      TextCase{"Cyrillic", QStringLiteral(u"C:\\\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b\\\u0416\u043b\u0438\u0431")},
                      TextCase{"Cjk", QStringLiteral(u"C:\\\u7a0b\u5e8f\\\u66f4\u65b0")},
                      TextCase{"BeyondTheBasicPlane", QString::fromUcs4(U"\U00020000\U0001F600")},
                      TextCase{"Empty", QString()}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(TextValueWrites, AValueWrittenAsBytesHasNoCharactersOfItsOwn)
{
    testing_support::TestEnvironment env;
    const OpenKey key(HKEY_LOCAL_MACHINE, kProduct, KEY_ALL_ACCESS, OpenKey::Create);
    ASSERT_EQ(setText(key.handle(), "Value", REG_SZ, QStringLiteral(u"\u4e2d")), ERROR_SUCCESS);
    // Plain bytes written over a text value leave it with no characters, so queryStoredValue
    // resets characters to nullopt and queryText falls back to the bytes read as ANSI.
    ASSERT_EQ(setValue(key.handle(), "Value", REG_SZ, QByteArray("Jos\xe9", 4)), ERROR_SUCCESS);
    std::optional<QString> characters = QStringLiteral("stale");
    QByteArray bytes;
    ASSERT_EQ(queryStoredValue(key.handle(), "Value", nullptr, &bytes, &characters), ERROR_SUCCESS);
    EXPECT_EQ(characters, std::nullopt);
    QString text;
    ASSERT_EQ(queryText(key.handle(), "Value", nullptr, &text), ERROR_SUCCESS);
    EXPECT_EQ(text, QStringLiteral(u"Jos\u00e9"));
}

TEST(TextValueWrites, StringsEndInOneNulAndReadWithoutIt)
{
    testing_support::TestEnvironment env;
    const OpenKey key(HKEY_CURRENT_USER, "Software\\Tandrel", KEY_ALL_ACCESS, OpenKey::Create);
    const QString cyrillic = QStringLiteral(u"\u0418\u0432\u0430\u043d");
    ASSERT_EQ(setString(key.handle(), "Name", REG_EXPAND_SZ, cyrillic), ERROR_SUCCESS);
    QByteArray bytes;
    ASSERT_EQ(queryValue(key.handle(), "Name", nullptr, &bytes), ERROR_SUCCESS);
    // The Cyrillic letters become '?' in the ANSI bytes, followed by the one NUL.
    EXPECT_EQ(bytes, QByteArray("????\0", 5));
    std::uint32_t type = 0;
    QString text;
    ASSERT_EQ(queryString(key.handle(), "Name", &type, &text), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_EXPAND_SZ);
    EXPECT_EQ(text, cyrillic);
    EXPECT_EQ(queryString(key.handle(), "Missing", &type, &text), ERROR_FILE_NOT_FOUND);
}

// Bytes without characters: ANSI text, or a host path in the file system's encoding.
TEST(TextValueReads, BytesAloneAreReadAsTheCallerSays)
{
    const QString path = QStringLiteral(u"/opt/\u0416\u043b\u0438\u0431/lib.so");
    // Without characters, HostPath reads the bytes in QFile's file-name encoding and the default
    // reads them as ANSI; when characters are given, they win either way.
    EXPECT_EQ(textOf(QFile::encodeName(path), std::nullopt, StoredBytes::HostPath), path);
    EXPECT_EQ(textOf(QByteArray("Jos\xe9"), std::nullopt), QStringLiteral(u"Jos\u00e9"));
    EXPECT_EQ(textOf(QByteArray("????"), path, StoredBytes::HostPath), path);
    EXPECT_EQ(textOf(QByteArray("????"), path, StoredBytes::Ansi), path);
}

}  // namespace
