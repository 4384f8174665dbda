/*
 * Table-driven checks of the string helpers. Casing keeps every length, including for ß and a
 * letter outside the BMP. Comparison ignores case, trimming removes U+0020 only, and Left, Right
 * and Mid count UTF-16 units, with Mid counting from 1. Bad arguments raise error 5.
 */
#include "platform/text/VbString.h"

#include "platform/testing/ErrorNumber.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

using testing_support::errorOf;

// Builds a QString from a null-terminated UTF-16 literal, so rows can hold non-ASCII text and
// surrogates.
QString q(const char16_t* s) { return QString::fromUtf16(s); }

TEST(VbString, CasingKeepsLength)
{
    // Each row gives a text with its expected upper-case and lower-case forms.
    const struct {
        const char16_t* in;
        const char16_t* upper;
        const char16_t* lower;
    } table[] = {
        {u"", u"", u""},
        {u"Abc xyZ 09", u"ABC XYZ 09", u"abc xyz 09"},
        {u"\u00e9t\u00c9", u"\u00c9T\u00c9", u"\u00e9t\u00e9"},  // é É
        {u"stra\u00dfe", u"STRA\u00dfE", u"stra\u00dfe"},        // ß has no one-unit capital
        {u"\u0161\u0178", u"\u0160\u0178", u"\u0161\u00ff"},     // š Ÿ
        {u"\U00010428x", u"\U00010400X", u"\U00010428x"},         // a letter outside the BMP
    };
    for (const auto& row : table) {
        SCOPED_TRACE(q(row.in).toStdString());
        EXPECT_EQ(text::toUpper(q(row.in)), q(row.upper));
        EXPECT_EQ(text::toLower(q(row.in)), q(row.lower));
        // The two casings of one text must compare equal, which needs both to keep the length and
        // to agree on every unit.
        EXPECT_TRUE(text::equalsNoCase(text::toUpper(q(row.in)), text::toLower(q(row.in))));
    }
}

TEST(VbString, ComparisonIgnoresCase)
{
    // "straße" against "STRASSE" gives 1 rather than 0: ß is kept when upper-cased and compares
    // above S.
    const struct {
        const char16_t* a;
        const char16_t* b;
        int sign;
    } table[] = {
        {u"Software", u"SOFTWARE", 0}, {u"\u00c4pfel", u"\u00e4PFEL", 0}, {u"a", u"B", -1},
        {u"b", u"A", 1}, {u"ab", u"AB ", -1}, {u"", u"", 0}, {u"stra\u00dfe", u"STRASSE", 1},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(q(row.a).toStdString() + " / " + q(row.b).toStdString());
        const int c = text::compareNoCase(q(row.a), q(row.b));
        // (c > 0) - (c < 0) reduces any comparison result to -1, 0 or 1, to match sign.
        EXPECT_EQ((c > 0) - (c < 0), row.sign);
        EXPECT_EQ(text::equalsNoCase(q(row.a), q(row.b)), row.sign == 0);
    }
}

TEST(VbString, IndexOfNoCase)
{
    EXPECT_EQ(text::indexOfNoCase(u"Hello World", u"WORLD"), 6);
    // Searching from 1 skips the match at 0 and finds the upper-case one at 3.
    EXPECT_EQ(text::indexOfNoCase(u"abcABC", u"abc", 1), 3);
    EXPECT_EQ(text::indexOfNoCase(u"abc", u"d"), -1);
    EXPECT_EQ(text::indexOfNoCase(u"\u00c9t\u00e9", u"\u00c9"), 0);
    EXPECT_EQ(text::indexOfNoCase(u"\u00c9t\u00e9", u"\u00c9", 1), 2);
}

TEST(VbString, TrimRemovesSpacesOnly)
{
    // Tabs, no-break spaces and newlines are not blanks, so they survive all three trims.
    const struct {
        const char16_t* in;
        const char16_t* both;
        const char16_t* leading;
        const char16_t* trailing;
    } table[] = {
        {u"", u"", u"", u""},
        {u"   ", u"", u"", u""},
        {u"  a b  ", u"a b", u"a b  ", u"  a b"},
        {u"\ta\t", u"\ta\t", u"\ta\t", u"\ta\t"},
        {u" \u00a0x\n ", u"\u00a0x\n", u"\u00a0x\n ", u" \u00a0x\n"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(q(row.in).toStdString());
        EXPECT_EQ(text::trimBlanks(q(row.in)), q(row.both));
        EXPECT_EQ(text::trimLeadingBlanks(q(row.in)), q(row.leading));
        EXPECT_EQ(text::trimTrailingBlanks(q(row.in)), q(row.trailing));
    }
}

TEST(VbString, LeftRightMid)
{
    const QString s = QStringLiteral("abcdef");
    // std::function lets each row hold a call with its own arguments. The last row shows that
    // lengths count UTF-16 units: one unit of a supplementary character is its high surrogate
    // alone.
    const struct {
        std::function<QString()> call;
        const char16_t* expected;
    } table[] = {
        {[&] { return text::left(s, 0); }, u""},
        {[&] { return text::left(s, 2); }, u"ab"},
        {[&] { return text::left(s, 99); }, u"abcdef"},
        {[&] { return text::right(s, 2); }, u"ef"},
        {[&] { return text::right(s, 99); }, u"abcdef"},
        {[&] { return text::mid(s, 1); }, u"abcdef"},
        {[&] { return text::mid(s, 3); }, u"cdef"},
        {[&] { return text::mid(s, 3, 2); }, u"cd"},
        {[&] { return text::mid(s, 5, 99); }, u"ef"},
        {[&] { return text::mid(s, 6, 0); }, u""},
        {[&] { return text::mid(s, 7); }, u""},
        {[&] { return text::mid(s, 99, 3); }, u""},
        {[&] { return text::left(QString::fromUcs4(U"\U0001F600"), 1); }, u"\xD83D"},
    };
    // The rows hold no text to name them, so the failure message gives the row's position.
    int rowNumber = 0;
    for (const auto& row : table)
        EXPECT_EQ(row.call(), q(row.expected)) << "row " << rowNumber++;
}

TEST(VbString, SliceWithBadArgumentsRaisesError5)
{
    EXPECT_EQ(errorOf([] { text::left(u"abc", -1); }), 5);
    EXPECT_EQ(errorOf([] { text::right(u"abc", -1); }), 5);
    // A start of 0 raises, since start is 1-based; a start past the end does not.
    EXPECT_EQ(errorOf([] { text::mid(u"abc", 0); }), 5);
}

}  // namespace
