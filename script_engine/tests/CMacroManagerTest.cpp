/*
 * Tests CMacroManager, a table of named texts. The tests cover how GetMacExpandedString replaces
 * $(name) references, how GetString and Replace match names, that AddMacro stores its text
 * expanded at the time it is added, and how the table grows and bounds its indexes.
 */
#include "platform/error/RuntimeError.h"
#include "script_engine/CMacroManager.h"
#include "script_engine/tests/Printing.h"

#include <gtest/gtest.h>

namespace {

// One expansion case: the name shown in test output, the macros added in order, the input text and
// the expected result.
struct ExpansionCase {
    const char* name;
    QList<std::pair<QString, QString>> macros;   // stored with Add, as given
    QString text;
    QString expanded;
    friend void PrintTo(const ExpansionCase& c, std::ostream* os) { *os << c.name; }
};

class Expansion : public ::testing::TestWithParam<ExpansionCase> {};

TEST_P(Expansion, Text)
{
    CMacroManager macros;
    for (const auto& [name, text] : GetParam().macros)
        macros.Add(name, text);
    EXPECT_EQ(macros.GetMacExpandedString(GetParam().text), GetParam().expanded);
}

// In these cases a reference ends at the first ")" after "$(", so "$(A $(B)" names "A $(B", which
// is undefined and removed. A name matches without regard to case, and the first entry wins.
// Expansion repeats on its own output: "$(P))" becomes "$(Q)" and then "!", while "$(X))" becomes
// "$(X)" and then "$(X", which holds no closed reference and stays.
INSTANTIATE_TEST_SUITE_P(Table, Expansion, ::testing::Values(
    ExpansionCase{"plain", {}, "no references", "no references"},
    ExpansionCase{"one", {{"A", "1"}}, "x$(A)y", "x1y"},
    ExpansionCase{"undefined_is_removed", {}, "x$(A)y", "xy"},
    ExpansionCase{"every_occurrence", {{"A", "1"}}, "$(A)$(A)-$(A)", "11-1"},
    ExpansionCase{"case_blind_replacement", {{"a", "1"}, {"A", "2"}}, "$(a) $(A)", "1 1"},
    ExpansionCase{"unclosed_reference_stays", {{"A", "1"}}, "x$(A", "x$(A"},
    ExpansionCase{"first_bracket_closes", {{"A", "1"}}, "$(A $(B)", ""},
    ExpansionCase{"empty_reference", {}, "a$()b", "ab"},
    ExpansionCase{"joined_reference_expands_later", {{"P", "$(Q"}, {"Q", "!"}}, "$(P))", "!"},
    ExpansionCase{"reference_formed_again_shrinks", {{"X", "$(X"}}, "$(X))", "$(X"},
    ExpansionCase{"first_entry_of_a_name_wins", {{"A", "1"}, {"A", "2"}}, "$(A)", "1"}),
    testing_support::ByName());

// Unlike expansion, GetString matches the name with case, and gives an empty string for any name
// it does not match.
TEST(MacroManager, GetStringComparesWithCase)
{
    CMacroManager macros;
    macros.Add(QStringLiteral("Name"), QStringLiteral("v"));
    EXPECT_EQ(macros.GetString(QStringLiteral("Name")), QStringLiteral("v"));
    EXPECT_EQ(macros.GetString(QStringLiteral("NAME")), QString());
    EXPECT_EQ(macros.GetString(QStringLiteral("Other")), QString());
}

// Replace adds a name not yet present and otherwise overwrites its text in place, so A keeps index
// 0 and the count stays 2.
TEST(MacroManager, ReplaceRedefinesInPlace)
{
    CMacroManager macros;
    macros.Replace(QStringLiteral("A"), QStringLiteral("1"));
    macros.Replace(QStringLiteral("B"), QStringLiteral("2"));
    macros.Replace(QStringLiteral("A"), QStringLiteral("3"));
    ASSERT_EQ(macros.Count(), 2);
    EXPECT_EQ(macros.GetMacroByIndex(0)->MacroName, QStringLiteral("A"));
    EXPECT_EQ(macros.GetMacroByIndex(0)->MacroText, QStringLiteral("3"));
    EXPECT_EQ(macros.GetMacroByIndex(1)->MacroText, QStringLiteral("2"));
}

// X is expanded when it is added, while Y is still 1, so changing Y afterwards leaves X as "a1b";
// the second AddMacro for Y adds no third entry.
TEST(MacroManager, AddMacroStoresTheExpandedText)
{
    CMacroManager macros;
    EXPECT_FALSE(macros.AddMacro(QStringLiteral("Y"), QStringLiteral("1")));
    macros.AddMacro(QStringLiteral("X"), QStringLiteral("a$(Y)b"));
    macros.AddMacro(QStringLiteral("Y"), QStringLiteral("2"));
    EXPECT_EQ(macros.GetString(QStringLiteral("X")), QStringLiteral("a1b"));
    EXPECT_EQ(macros.Count(), 2);
}

// A new table has indexes 0 to 50: index 50 gives null and index 51 raises. Adding 51 macros fills
// the table without growth; the 52nd extends the indexes to 100, and every macro stays readable by
// name.
TEST(MacroManager, TableGrowsAtThe52ndMacro)
{
    CMacroManager macros;
    EXPECT_EQ(macros.GetMacroByIndex(50), nullptr);
    EXPECT_THROW(macros.GetMacroByIndex(51), rt::RuntimeError);
    for (int i = 0; i < 51; ++i)
        macros.Add(QStringLiteral("M%1").arg(i), QString::number(i));
    EXPECT_THROW(macros.GetMacroByIndex(51), rt::RuntimeError);
    macros.Add(QStringLiteral("M51"), QStringLiteral("51"));
    EXPECT_EQ(macros.Count(), 52);
    EXPECT_EQ(macros.GetMacroByIndex(100), nullptr);
    EXPECT_THROW(macros.GetMacroByIndex(101), rt::RuntimeError);
    EXPECT_THROW(macros.GetMacroByIndex(-1), rt::RuntimeError);
    for (int i = 0; i < 52; ++i)
        EXPECT_EQ(macros.GetString(QStringLiteral("M%1").arg(i)), QString::number(i));
}

}  // namespace
