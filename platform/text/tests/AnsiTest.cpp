/*
 * Checks the code-page conversion from both sides. It covers that the 256 bytes map one-to-one
 * onto characters, a table of sample pairs, how units without a byte and surrogates come out, and
 * which texts isAnsi accepts and how toAnsiWithReferences writes them.
 */
#include "platform/text/Ansi.h"

#include <gtest/gtest.h>

namespace {

TEST(Ansi, EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = text::fromAnsi(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text::toAnsi(text), all);
    // Besides the round trip, the nested loop compares every pair of decoded characters, so two
    // bytes sharing one character fail the test.
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(text::toAnsiByte(text::fromAnsiByte(static_cast<unsigned char>(b))), char(b)) << b;
        for (int other = 0; other < b; ++other)
            ASSERT_NE(text[b], text[other]) << "bytes " << b << " and " << other << " share a character";
    }
}

TEST(Ansi, BytesAndCharacters)
{
    // Each row pairs a byte with the UTF-16 unit expected in both directions, including the five
    // bytes that map to C1 controls.
    const struct {
        unsigned char byte;
        char16_t unit;
    } table[] = {
        {0x00, 0x0000}, {0x41, u'A'}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081},
        {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x93, 0x201C},
        {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const auto& row : table) {
        EXPECT_EQ(text::fromAnsiByte(row.byte).unicode(), row.unit) << int(row.byte);
        EXPECT_EQ(static_cast<unsigned char>(text::toAnsiByte(QChar(row.unit))), row.byte) << int(row.byte);
    }
}

TEST(Ansi, UnencodableUnitsBecomeQuestionMarks)
{
    // U+0080 and U+009F have no byte: 0x80 and 0x9F carry the euro sign and Y with diaeresis.
    const QString text = QStringLiteral(u"a\u0080\u009F\u4E2D\u0100b") + QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(text::toAnsi(text), QByteArray("a????b??"));
}

struct ReferenceCase {
    const char* name;
    QString text;
    bool isAnsi;
    QByteArray bytes;
};

class AnsiReferences : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(AnsiReferences, OnlyCharactersWithoutAByteBecomeReferences)
{
    const ReferenceCase& c = GetParam();
    EXPECT_EQ(text::isAnsi(c.text), c.isAnsi);
    EXPECT_EQ(text::toAnsiWithReferences(c.text), c.bytes);
}

// The lambda names each instance after its case's name field, so a failure reports which text
// failed, such as Cyrillic.
INSTANTIATE_TEST_SUITE_P(
    Texts, AnsiReferences,
    ::testing::Values(
        ReferenceCase{"Empty", QString(), true, QByteArray()},
        ReferenceCase{"CodePageLettersAndQuestionMark", QStringLiteral(u"José €?"), true, QByteArray("Jos\xe9 \x80?")},
        ReferenceCase{"Cyrillic", QStringLiteral(u"<p>Привет"), false,
                      QByteArray("<p>&#x41F;&#x440;&#x438;&#x432;&#x435;&#x442;")},
        ReferenceCase{"Cjk", QStringLiteral(u"中文 ok"), false, QByteArray("&#x4E2D;&#x6587; ok")},
        ReferenceCase{"ControlWithoutAByte", QStringLiteral(u"ab"), false, QByteArray("a&#x80;b")},
        ReferenceCase{"BeyondTheBasicPlane", QString::fromUcs4(U"x𠀀y"), false, QByteArray("x&#x20000;y")},
        ReferenceCase{"HalfASurrogatePair", QString(QChar(0xD800)) + u'z', false, QByteArray("&#xFFFD;z")}),
    [](const ::testing::TestParamInfo<ReferenceCase>& info) { return std::string(info.param.name); });

TEST(Ansi, EmptyText)
{
    // Empty input gives empty output in both directions.
    EXPECT_TRUE(text::toAnsi(QString()).isEmpty());
    EXPECT_TRUE(text::fromAnsi(QByteArray()).isEmpty());
}

}  // namespace
