/*
 * Table-driven tests of StripMacroBrackets and ReplaceText, with each case written as
 * null-terminated UTF-16 literals. Each table is instantiated with a name generator built from
 * textName, and a PrintTo that shows the input text when a case fails.
 */
#include "script_engine/TextRoutines.h"
#include "script_engine/tests/Printing.h"

#include <gtest/gtest.h>

namespace {

struct BracketCase {
    const char16_t* reference;
    const char16_t* name;
    // Only the reference is printed, which is enough to identify a failing case.
    friend void PrintTo(const BracketCase& c, std::ostream* os) { printText(c.reference, os); }
};

class MacroBrackets : public ::testing::TestWithParam<BracketCase> {};

TEST_P(MacroBrackets, Strip)
{
    EXPECT_EQ(StripMacroBrackets(QString::fromUtf16(GetParam().reference)), QString::fromUtf16(GetParam().name));
}

// The expected results keep the inner text whether or not there is a closing bracket, except that
// the one-letter "$(A" gives "". Only one final ")" is removed, and an inner "$(" stays.
INSTANTIATE_TEST_SUITE_P(Table, MacroBrackets, ::testing::Values(
    BracketCase{u"$(NAME)", u"NAME"},
    BracketCase{u"$(NAME", u"NAME"},
    BracketCase{u"$()", u""},
    BracketCase{u"$(A", u""},
    BracketCase{u"$(", u""},
    BracketCase{u"$(AB", u"AB"},
    BracketCase{u"$(A)", u"A"},
    BracketCase{u"$(A $(B)", u"A $(B"},
    BracketCase{u"$(A))", u"A)"}),
    [](const auto& info) { return textName(info.param.reference); });

struct ReplaceCase {
    const char16_t* text;
    const char16_t* find;
    const char16_t* replacement;
    const char16_t* result;
    // The find text comes first, then the text searched, so a failure reads as "X in Y".
    friend void PrintTo(const ReplaceCase& c, std::ostream* os)
    {
        printText(c.find, os);
        *os << " in ";
        printText(c.text, os);
    }
};

class Replace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(Replace, Text)
{
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(ReplaceText(QString::fromUtf16(c.text), QString::fromUtf16(c.find), QString::fromUtf16(c.replacement)),
              QString::fromUtf16(c.result));
}

// The cases also show that matching ignores case for non-ASCII letters, consumes matches left to
// right without overlap ("xXxX" with "xx" gives "--"), and deletes a match when the replacement is
// empty.
INSTANTIATE_TEST_SUITE_P(Table, Replace, ::testing::Values(
    // Case-blind: both spellings of the reference go.
    ReplaceCase{u"a$(X)b$(x)", u"$(X)", u"1", u"a1b1"},
    // Text brought in by a replacement is not searched again.
    ReplaceCase{u"A", u"A", u"AA", u"AA"},
    ReplaceCase{u"aaa", u"a", u"aa", u"aaaaaa"},
    ReplaceCase{u"$(A)$(A)", u"$(a)", u"$(A)", u"$(A)$(A)"},
    ReplaceCase{u"none here", u"$(X)", u"1", u"none here"},
    ReplaceCase{u"", u"$(X)", u"1", u""},
    ReplaceCase{u"$(X)", u"$(X)", u"", u""},
    ReplaceCase{u"xXxX", u"xx", u"-", u"--"},
    ReplaceCase{u"\u00c4$(\u00e4)", u"$(\u00c4)", u"v", u"\u00c4v"}),
    [](const auto& info) { return textName(info.param.find) + "_in_" + textName(info.param.text); });

}  // namespace
