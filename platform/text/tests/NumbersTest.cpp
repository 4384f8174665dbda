/*
 * Table-driven checks of the number readers. Each row gives a text and either its value or the
 * run-time error expected: 13 for text that breaks the grammar, 6 for a number out of range.
 * Raising forms are checked through errorOf against the row's error number. The non-raising forms
 * (readInt64, int32Of and doubleOf) run on the same rows, so both forms must agree.
 */
#include "platform/text/Numbers.h"

#include "platform/testing/ErrorNumber.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using testing_support::errorOf;

// Builds a QString from a null-terminated UTF-16 literal, so rows can hold non-ASCII text.
QString q(const char16_t* s) { return QString::fromUtf16(s); }

// One text under each whole-number rule: the number, or the run-time error (13 or 6).
struct WholeCase {
    const char16_t* in;
    std::int64_t value;
    int error;  // 0: converts to value
};

TEST(Numbers, ToInt64)
{
    // Leading zeros are accepted even past 19 digits. The int64 bounds sit exactly at the edge, so
    // one past the maximum gives 6.
    const WholeCase table[] = {
        {u"0", 0, 0}, {u"  42  ", 42, 0}, {u"-17", -17, 0}, {u"+8", 8, 0}, {u"007", 7, 0},
        {u"00000000000000000000001", 1, 0},
        {u"9223372036854775807", std::numeric_limits<std::int64_t>::max(), 0},
        {u"-9223372036854775808", std::numeric_limits<std::int64_t>::min(), 0},
        {u"9223372036854775808", 0, 6}, {u"-99999999999999999999", 0, 6},
        {u"", 0, 13}, {u"   ", 0, 13}, {u"-", 0, 13}, {u"1 2", 0, 13}, {u"12a", 0, 13},
        {u"0x10", 0, 13}, {u"1.5", 0, 13}, {u"\t1", 0, 13}, {u"+-1", 0, 13}, {u"- 1", 0, 13},
        {u"\u0661", 0, 13},  // a digit of another script
    };
    for (const auto& row : table) {
        // Each failure names the text that caused it.
        SCOPED_TRACE(q(row.in).toStdString());
        const text::WholeNumber read = text::readInt64(q(row.in));
        EXPECT_EQ(read.error, row.error);
        // On error readInt64 also leaves value at 0, which the error rows check through their
        // value of 0.
        EXPECT_EQ(read.value, row.value);
        if (row.error == 0)
            EXPECT_EQ(text::toInt64(q(row.in)), row.value);
        else
            EXPECT_EQ(errorOf([&] { text::toInt64(q(row.in)); }), row.error);
    }
}

TEST(Numbers, ToInt32)
{
    // "99999999999999999999999" overflows even int64 and must still give 6, not 13.
    const WholeCase table[] = {
        {u" 2147483647", 2147483647, 0}, {u"-2147483648", std::numeric_limits<std::int32_t>::min(), 0},
        {u"2147483648", 0, 6}, {u"-2147483649", 0, 6}, {u"99999999999999999999999", 0, 6},
        {u"x", 0, 13}, {u"", 0, 13}, {u"\t42", 0, 13},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(q(row.in).toStdString());
        if (row.error == 0) {
            EXPECT_EQ(text::toInt32(q(row.in)), row.value);
            EXPECT_EQ(text::int32Of(q(row.in)), std::optional<std::int32_t>(row.value));
        } else {
            EXPECT_EQ(errorOf([&] { text::toInt32(q(row.in)); }), row.error);
            EXPECT_EQ(text::int32Of(q(row.in)), std::nullopt);
        }
    }
}

// A script's parameter: the system's rule, with tabs as blanks.
TEST(Numbers, ToScriptInt32)
{
    // "\t42\t" passes while "1\t2" fails, because tabs are blanks only at the ends. A newline is
    // never a blank.
    const WholeCase table[] = {
        {u"12", 12, 0}, {u"0", 0, 0}, {u"  -5 ", -5, 0}, {u"+7", 7, 0}, {u"\t42\t", 42, 0},
        {u" \t 9\t ", 9, 0}, {u"007", 7, 0}, {u"2147483647", 2147483647, 0},
        {u"-2147483648", -2147483648LL, 0}, {u"00000000000000000001", 1, 0},
        {u"2147483648", 0, 6}, {u"-2147483649", 0, 6}, {u"99999999999999999999999", 0, 6},
        {u"abc", 0, 13}, {u"", 0, 13}, {u" ", 0, 13}, {u"\t", 0, 13}, {u"1.5", 0, 13},
        {u"12abc", 0, 13}, {u"0x10", 0, 13}, {u"1 2", 0, 13}, {u"1\t2", 0, 13}, {u"+-1", 0, 13},
        {u"-", 0, 13}, {u"\n1", 0, 13},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(q(row.in).toStdString());
        if (row.error == 0)
            EXPECT_EQ(text::toScriptInt32(q(row.in)), row.value);
        else
            EXPECT_EQ(errorOf([&] { text::toScriptInt32(q(row.in)); }), row.error);
    }
}

TEST(Numbers, ToDouble)
{
    // "inf", "nan" and "1,5" fail on the grammar, before any conversion could accept them.
    const struct {
        const char16_t* in;
        double value;
        int error;
    } table[] = {
        {u"1", 1.0, 0}, {u" -2.5 ", -2.5, 0}, {u".5", 0.5, 0}, {u"3.", 3.0, 0},
        {u"1e3", 1000.0, 0}, {u"+1.5E-2", 0.015, 0},
        {u"1e999", 0, 6}, {u"-1e999", 0, 6},
        {u"", 0, 13}, {u".", 0, 13}, {u"1e", 0, 13}, {u"e5", 0, 13}, {u"1,5", 0, 13},
        {u"inf", 0, 13}, {u"nan", 0, 13}, {u"1.5x", 0, 13}, {u"- 1", 0, 13},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(q(row.in).toStdString());
        if (row.error == 0) {
            // EXPECT_DOUBLE_EQ allows for rounding in values such as 0.015.
            EXPECT_DOUBLE_EQ(text::toDouble(q(row.in)), row.value);
            ASSERT_TRUE(text::doubleOf(q(row.in)).has_value());
            EXPECT_DOUBLE_EQ(*text::doubleOf(q(row.in)), row.value);
        } else {
            EXPECT_EQ(errorOf([&] { text::toDouble(q(row.in)); }), row.error);
            EXPECT_EQ(text::doubleOf(q(row.in)), std::nullopt);
        }
    }
}

TEST(Numbers, FromInt)
{
    EXPECT_EQ(text::fromInt(0), QStringLiteral("0"));
    EXPECT_EQ(text::fromInt(-12), QStringLiteral("-12"));
    // The most negative int64, which has no positive counterpart, must come out whole.
    EXPECT_EQ(text::fromInt(std::numeric_limits<std::int64_t>::min()), QStringLiteral("-9223372036854775808"));
}

}  // namespace
