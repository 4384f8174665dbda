// Names of parameterized cases: from a description, and spelled out from the text a case works on.

#include "platform/testing/CaseName.h"

#include <gtest/gtest.h>

namespace {

using testing_support::caseName;
using testing_support::spelledName;

TEST(CaseNameTest, ADescriptionKeepsItsWordsJoinedByUnderscores)
{
    EXPECT_EQ(caseName("page too narrow"), "page_too_narrow");
    EXPECT_EQ(caseName("already_a_name"), "already_a_name");
    // Each run of spaces, quotes, commas and brackets becomes one "_", and runs at either end
    // vanish.
    EXPECT_EQ(caseName(" \"quoted\",  then (more) "), "quoted_then_more");
    // "é" is not ASCII, so it separates "caf" from the digits instead of staying in the name.
    EXPECT_EQ(caseName(QStringLiteral("caf\u00e9 2.1")), "caf_2_1");
    EXPECT_EQ(caseName(""), "unnamed");
}

TEST(CaseNameTest, SpelledNamesTellPunctuationApart)
{
    EXPECT_EQ(spelledName(QString()), "empty");
    EXPECT_EQ(spelledName(QStringLiteral(".")), "dot");
    EXPECT_EQ(spelledName(QStringLiteral("..")), "dot_dot");
    EXPECT_EQ(spelledName(QStringLiteral("C:")), "C_colon");
    EXPECT_EQ(spelledName(QStringLiteral("C:\\")), "C_colon_backslash");
    EXPECT_EQ(spelledName(QStringLiteral("C:\\Work\\..")), "C_colon_backslash_Work_backslash_dot_dot");
    EXPECT_EQ(spelledName(QStringLiteral("setup.YRB")), "setup_dot_YRB");
    // The underscore is spelled out too, so "a_b" and "a b" get different names.
    EXPECT_EQ(spelledName(QStringLiteral("a_b c")), "a_underscore_b_space_c");
    EXPECT_EQ(spelledName(QStringLiteral(" TRUE\n")), "space_TRUE_newline");
    // Characters outside the table, accented or control, become their four-digit codes.
    EXPECT_EQ(spelledName(QStringLiteral("\u00e9\x01")), "U00E9_U0001");
}

}  // namespace
