/*
 * Tests that text scrambled by cEncription's Encript comes back through Decript, and the rules of
 * the scrambled form. The fixture wraps both calls with defaults: key 7, no client code and no
 * envelope. Each test covers one rule: fixed expected texts, the six-unit salt trailer, the client
 * prefix and marker, the optional envelope tag, units passed through unchanged, and errors on
 * texts too short to read. saltsOf reads the trailer of a one-character text, so tests can check
 * the salts without knowing how they are made. A seeded random round trip ends the file.
 */
#include "batch/cEncription.h"

#include "platform/testing/ErrorNumber.h"
#include "platform/testing/TestEnvironment.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using testing_support::errorOf;

namespace {

// The error number that errorOf reports when Decript is given a text too short to hold the salts
// and a body.
constexpr int kSubscriptOutOfRange = 9;
const QString kHello = QStringLiteral("Hello, World!");

class cEncriptionTest : public ::testing::Test {
protected:
    // Declared before scrambler, so the language constructs it first and destroys it last around
    // each test case.
    testing_support::TestEnvironment env;
    cEncription scrambler;

    // With the defaults, a bare call scrambles with key 7, no client code and no envelope. Tests
    // that compare two calls rely on both sides using these same defaults.
    QString scramble(const QString& text, std::int16_t key = 7, const QString& code = {}, bool envelope = false)
    {
        return scrambler.Encript(text, key, code, envelope);
    }
    // An empty code skips the client check. ClientPrefixRulesOnReading shows what a non-empty code
    // does.
    QString unscramble(const QString& text, const QString& code = {}) { return scrambler.Decript(text, code); }

    // The salts s0 to s5 that a key gives, read from the trailer (s0 is the last unit).
    std::vector<int> saltsOf(std::int16_t key)
    {
        // A one-unit text gives one body unit and then the six-unit trailer, seven units in all,
        // so the last six units are exactly the salts.
        const QString scrambled = scramble(QStringLiteral("x"), key);
        std::vector<int> salts;
        // Walks backwards from index 6 down to index 1, so the vector starts with s0. A salt of 1
        // to 93 means a trailer unit of 33 to 125.
        for (qsizetype i = scrambled.size() - 1; i >= scrambled.size() - 6; --i)
            salts.push_back(scrambled[i].unicode() - 32);
        return salts;
    }
};

TEST_F(cEncriptionTest, FixedTablesAndGeneratorGiveTheAgreedTexts)
{
    // Pinned outputs for key 7. Any change to the salt generator or the tables changes these
    // literals.
    EXPECT_EQ(saltsOf(7), (std::vector<int>{83, 1, 50, 73, 65, 10}));
    EXPECT_EQ(scramble(kHello, 7), QStringLiteral("L>e?e* rw wOa*aiR!s"));
    // The two-character code AB is padded to ABX in the tag.
    EXPECT_EQ(scramble(QStringLiteral("<DATA>A</DATA>"), 7, QStringLiteral("AB"), true),
              QStringLiteral("<QUORIMPORT DU=\"ABX\"><*-nA }2%IU;B_4Ch<U.^Ym*aiR!s</QUORIMPORT>"));
    EXPECT_EQ(unscramble(QStringLiteral("L>e?e* rw wOa*aiR!s")), kHello);
}

TEST_F(cEncriptionTest, SaltsLieBetween1And93AndRepeatForAKey)
{
    // Keys at both ends of the 16-bit range and on either side of zero. For each one, the salts
    // must stay in 1..93 and come out the same on a second call.
    for (const std::int16_t key : {std::int16_t(1), std::int16_t(-1), std::int16_t(32767), std::int16_t(-32768)}) {
        const std::vector<int> salts = saltsOf(key);
        for (const int salt : salts) {
            EXPECT_GE(salt, 1) << key;
            EXPECT_LE(salt, 93) << key;
        }
        EXPECT_EQ(saltsOf(key), salts) << key;
    }
    EXPECT_NE(saltsOf(1), saltsOf(2));
}

TEST_F(cEncriptionTest, EmptyTextStaysEmptyWhateverTheOptions)
{
    // Even with a code and an envelope asked for, empty input gets no prefix, no tag and no
    // trailer.
    EXPECT_EQ(scramble({}, 7, QStringLiteral("ABC"), true), QString());
    EXPECT_EQ(unscramble({}), QString());
    EXPECT_EQ(unscramble({}, QStringLiteral("ABC")), QString());
}

TEST_F(cEncriptionTest, ClientCodeIsMadeThreeCharactersAndPrefixedWithTheMarker)
{
    const struct {
        const char* code;
        const char* prefix;
    } table[] = {{"AB", "ABX&quor&"}, {"A", "AXX&quor&"}, {"ABCDE", "ABC&quor&"}, {"abc", "abc&quor&"}};
    for (const auto& row : table) {
        const QString code = QString::fromLatin1(row.code);
        EXPECT_EQ(scramble(kHello, 7, code), scramble(QString::fromLatin1(row.prefix) + kHello, 7)) << row.code;
        // Text plus nine prefix units plus six salt units: for kHello, 13 + 9 + 6 = 28.
        EXPECT_EQ(scramble(kHello, 7, code).size(), kHello.size() + 9 + 6) << row.code;
    }
}

TEST_F(cEncriptionTest, EnvelopeOnlyWithAClientCode)
{
    // Without a code, the envelope flag does nothing, so the result is the plain scramble of 13 +
    // 6 = 19 units.
    EXPECT_EQ(scramble(kHello, 7, {}, true), scramble(kHello, 7));
    EXPECT_EQ(scramble(kHello, 7).size(), kHello.size() + 6);
    const QString enveloped = scramble(kHello, 7, QStringLiteral("ABC"), true);
    EXPECT_TRUE(enveloped.startsWith(QStringLiteral("<QUORIMPORT DU=\"ABC\">")));
    EXPECT_TRUE(enveloped.endsWith(QStringLiteral("</QUORIMPORT>")));
    // Start tag of 21 units, then 13 + 9 units of body and prefix, 6 of trailer and 13 of end tag:
    // 62 in all.
    EXPECT_EQ(enveloped.size(), 21 + kHello.size() + 9 + 6 + 13);
}

TEST_F(cEncriptionTest, UnitsOutsideThePrintableRangePassAndLeaveTheSaltsAlone)
{
    // Positions 2, 3 and 4 hold CR, LF and tab, and position 7 holds U+00E9. Removing these from
    // the scrambled text must give the scramble of abcdef, which shows they use up no salt.
    const QString plain = QStringLiteral("ab\r\n\tcd\u00E9ef");
    const QString scrambled = scramble(plain);
    QString scrambledWithoutThem = scrambled;
    // Removed from the highest position down, so that no removal shifts a position still to be
    // removed.
    for (const int position : {7, 4, 3, 2})
        scrambledWithoutThem.remove(position, 1);
    EXPECT_EQ(scrambledWithoutThem, scramble(QStringLiteral("abcdef")));
    for (const int position : {2, 3, 4, 7})
        EXPECT_EQ(scrambled[position], plain[position]) << position;
    EXPECT_EQ(unscramble(scrambled), plain);
}

TEST_F(cEncriptionTest, HighByteIsKeptAndLowByteScrambled)
{
    // Only the low byte is scrambled. So a unit with low byte 0x41 scrambles like A in the same
    // place and keeps its high byte 0x01.
    const QString scrambled = scramble(QStringLiteral("\u0141"));   // low byte 0x41, "A"
    EXPECT_EQ(scrambled[0].unicode() >> 8, 0x01);
    EXPECT_EQ(scrambled[0].unicode() & 0xFF, scramble(QStringLiteral("A"))[0].unicode());
    EXPECT_EQ(unscramble(scrambled), QStringLiteral("\u0141"));
}

TEST_F(cEncriptionTest, ClockSeededSaltsDifferAndBothRead)
{
    // Key 0 seeds the salts from the clock, so two scrambles can differ. Up to 20 retries allow
    // for calls that get the same seed. Decript needs no key because the salts travel in the
    // trailer.
    const QString first = scramble(kHello, 0);
    QString other = first;
    for (int attempt = 0; attempt < 20 && other == first; ++attempt)
        other = scramble(kHello, 0);
    EXPECT_NE(other, first);
    EXPECT_EQ(unscramble(first), kHello);
    EXPECT_EQ(unscramble(other), kHello);
}

TEST_F(cEncriptionTest, ClientPrefixRulesOnReading)
{
    const QString withCode = scramble(kHello, 9, QStringLiteral("ABC"));
    const struct {
        const char* readCode;
        QString expected;
    } table[] = {
        {"ABC", kHello},
        {"abc", kHello},          // case of the code is ignored
        {"ABCDE", kHello},        // made three characters long
        {"", kHello},             // the marker test removes the prefix
        {"XYZ", QString()},       // another client's text
    };
    // A matching code, in any case or cut to three, gives the text back. A different client's code
    // gives an empty string, not garbled text.
    for (const auto& row : table)
        EXPECT_EQ(unscramble(withCode, QString::fromLatin1(row.readCode)), row.expected) << row.readCode;

    // A text without a prefix read with a code comes back whole.
    EXPECT_EQ(unscramble(scramble(kHello, 9), QStringLiteral("ABC")), kHello);
    // Without a code, a text whose fourth to ninth characters are the marker loses its first nine.
    EXPECT_EQ(unscramble(scramble(QStringLiteral("xyz&quor&rest"), 9)), QStringLiteral("rest"));
}

TEST_F(cEncriptionTest, EnvelopeRulesOnReading)
{
    const QString threeCharacters = scramble(kHello, 5, QStringLiteral("ABC"), true);
    EXPECT_EQ(unscramble(threeCharacters, QStringLiteral("ABC")), kHello);

    const QString twoCharacters = scramble(kHello, 5, QStringLiteral("AB"), true);
    EXPECT_EQ(unscramble(twoCharacters, QStringLiteral("AB")), QString());   // the tag names ABX
    EXPECT_EQ(unscramble(twoCharacters, QStringLiteral("ABX")), kHello);

    // Not unwrapped without a code: the tags are taken for scrambled text.
    const QString meaningless = unscramble(threeCharacters);
    EXPECT_NE(meaningless, kHello);
    // Only the six trailer units are dropped; the tag units stay in the result as if they were
    // body.
    EXPECT_EQ(meaningless.size(), threeCharacters.size() - 6);

    const struct {
        const char* text;
    } empty[] = {
        {"<QUORIMPORT DU=\"ABC\"></QUORIMPORT>"},            // nothing inside
        {"</QUORIMPORT><QUORIMPORT DU=\"ABC\">abcdefgh"},    // no end tag behind the start tag
        {"<QUORIMPORT DU=\"XYZ\">abcdefgh</QUORIMPORT>"},    // another client's envelope
    };
    // Each malformed or foreign envelope reads as empty instead of raising an error.
    for (const auto& row : empty)
        EXPECT_EQ(unscramble(QString::fromLatin1(row.text), QStringLiteral("ABC")), QString()) << row.text;
}

TEST_F(cEncriptionTest, LineEndAfterTheTrailerAddsTwoCharacters)
{
    // The trailing CR LF does not stop the salts being found at the end, and both units come back
    // after the text.
    const QString read = unscramble(scramble(kHello) + QStringLiteral("\r\n"));
    EXPECT_EQ(read.size(), kHello.size() + 2);
    EXPECT_TRUE(read.startsWith(kHello));
}

TEST_F(cEncriptionTest, TextsTooShortForSaltsAndBodyRaiseError9)
{
    // None of these has seven units besides CR and LF: six salts plus at least one body unit. The
    // last two show that line ends do not count toward the seven.
    const char* table[] = {"abcdef", "abc", "a", "ab\r\n\r\n\r\ncd", "\r\n\r\n\r\n\r\n"};
    for (const char* text : table)
        EXPECT_EQ(errorOf([&] { unscramble(QString::fromLatin1(text)); }), kSubscriptOutOfRange) << text;
    EXPECT_EQ(unscramble(QStringLiteral("abcdefg")).size(), 1);   // seven units: one of body
    // After the error, the same scrambler still completes a normal round trip.
    EXPECT_EQ(unscramble(scramble(kHello)), kHello);               // the object is still usable
}

TEST_F(cEncriptionTest, RandomTextsAndKeysRoundTrip)
{
    QRandomGenerator random(17);
    // The code written, and the code that the envelope then names.
    const std::pair<QString, QString> codes[] = {{QString(), QString()},
                                                 {QStringLiteral("AB"), QStringLiteral("ABX")},
                                                 {QStringLiteral("Jub"), QStringLiteral("Jub")},
                                                 {QStringLiteral("ABCDE"), QStringLiteral("ABC")}};
    for (int round = 0; round < 300; ++round) {
        QString plain;
        // Lengths of 1 to 60, never empty, so a scrambled text always has a body.
        const int length = 1 + random.bounded(60);
        for (int i = 0; i < length; ++i) {
            // Mostly printable, with line ends, Latin-1 letters and units of other pages.
            const int pick = random.bounded(10);
            // Seven in ten units are printable ASCII, one in ten CR or LF, one in ten from 0xA0 to
            // 0xFF, and one in ten from 0x100 up to but not including 0xD800, clear of surrogate
            // units.
            const char16_t unit = pick < 7 ? char16_t(32 + random.bounded(95))
                                  : pick == 7 ? char16_t(random.bounded(2) ? u'\r' : u'\n')
                                  : pick == 8 ? char16_t(0xA0 + random.bounded(0x60))
                                              : char16_t(0x100 + random.bounded(0xD700));
            plain += QChar(unit);
        }
        // The upper bound is exclusive, so every 16-bit key can come up, including 0, the
        // clock-seeded case.
        const auto key = static_cast<std::int16_t>(random.bounded(-32768, 32768));
        const auto& [code, envelopeCode] = codes[round % 4];
        // Every third round is enveloped. With codes cycling every four rounds, all code and
        // envelope pairings appear within twelve rounds.
        const bool envelope = round % 3 == 0;
        const QString scrambled = scramble(plain, key, code, envelope);
        // Without a code, a text whose units 3 to 8 are the marker would lose its first nine units
        // on reading, so such rounds are skipped.
        if (code.isEmpty() && plain.mid(3, 6) == QStringLiteral("&quor&"))
            continue;
        // An enveloped text must be read with the padded three-character code named in its tag.
        EXPECT_EQ(unscramble(scrambled, envelope ? envelopeCode : code), plain) << round;
        // A read with no code works for any text without an envelope. If the text has a prefix,
        // the marker test strips it.
        if (!envelope || code.isEmpty()) {
            EXPECT_EQ(unscramble(scrambled), plain) << round;
        }
    }
}

}  // namespace
