/*
 * Tests CBriskParser with a table of scripts. Each script is checked against the instructions it
 * appends (opcode and first parameter), the macro table it leaves and the error boxes shown.
 * Single tests then cover the handler flags, AddMacro, errors thrown at parse time and the
 * creation of the tokenizer. In the cases, Note appends opcode 100 and SHELL appends opcode 27.
 */
#include "script_engine/CommandTable.h"
#include "script_engine/Opcodes.h"
#include "script_engine/tests/Printing.h"
#include "script_engine/tests/ScriptFixture.h"

namespace {

struct ParseCase {
    const char* name;
    const char* script;
    QStringList instructions;   // "opcode:Param1"
    QStringList macros;         // "NAME=text", in table order
    QStringList messages;       // parse error boxes, "Line n: message"
    // Names the case in gtest output.
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

QStringList macrosOf(const CBriskParser& parser)
{
    QStringList list;
    const CMacroManager& macros = parser.MacroTable();
    // Lists macros by index, so the expected order is the table's. A reassigned macro keeps its
    // first place, as Y does in expansion_at_assignment.
    for (qint32 i = 0; i < macros.Count(); ++i)
        list << macros.GetMacroByIndex(i)->MacroName + u'=' + macros.GetMacroByIndex(i)->MacroText;
    return list;
}

QStringList parseErrors(QStringList boxes)
{
    // Every parse error box starts with this caption. It is checked and stripped, so the cases
    // list only "Line n: message".
    const QString prefix = QStringLiteral("Tandrel Script Language: ");
    for (QString& box : boxes) {
        EXPECT_TRUE(box.startsWith(prefix)) << box.toStdString();
        box.remove(0, prefix.size());
    }
    return boxes;
}

class Parse : public ScriptFixture, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(Parse, Script)
{
    const auto parser = parse(GetParam().script);
    EXPECT_EQ(instructions(*parser), GetParam().instructions);
    EXPECT_EQ(macrosOf(*parser), GetParam().macros);
    EXPECT_EQ(parseErrors(messages()), GetParam().messages);
}

// In expansion_at_assignment, X takes a1b when it is assigned, so setting Y to 2 later leaves it
// unchanged, and $(none) expands to nothing. Conditions fold from left to right with no
// precedence. In or_then_and, (T == 1 OR T == 0) gives true, then AND T == 0 gives false, so ELSE
// runs. A parameter error inside a command does not end the parse, but the statement errors shown
// here do. The expected line numbers count blank lines.
INSTANTIATE_TEST_SUITE_P(Table, Parse, ::testing::Values(
    ParseCase{"empty", "", {}, {}, {}},
    ParseCase{"expansion_at_assignment",
              "Y = \"1\"\nX = \"a$(Y)b\"\nZ = $(X)\nY = \"2\"\nNote \"$(X)/$(Z)/$(Y)/$(none)\"",
              {"100:a1b/a1b/2/"}, {"Y=2", "X=a1b", "Z=a1b"}, {}},
    ParseCase{"reference_to_undefined_macro", "X = $(U)", {}, {"X="}, {}},
    ParseCase{"undefined_macro_against_text",
              "IF ($(U) == \"x\") THEN\n Note \"then\"\nELSE\n Note \"else\"\nENDIF", {"100:else"}, {}, {}},
    ParseCase{"undefined_macro_against_empty_text",
              "IF ($(U) == \"\") THEN\n Note \"then\"\nELSE\n Note \"else\"\nENDIF", {"100:then"}, {}, {}},
    ParseCase{"quoted_right_side_loses_its_quotes",
              "A = \"x\"\nIF ($(A) == \"\"\"x\"\"\") THEN\n Note \"then\"\nENDIF", {"100:then"}, {"A=x"}, {}},
    ParseCase{"right_side_is_not_expanded",
              "B = \"\"\nIF ($(A) == \"$(B)\") THEN\n Note \"then\"\nELSE\n Note \"else\"\nENDIF",
              {"100:else"}, {"B="}, {}},
    ParseCase{"macro_on_the_right",
              "A = \"v\"\nB = \"v\"\nIF ($(A) == $(B)) THEN\n Note \"then\"\nENDIF", {"100:then"}, {"A=v", "B=v"}, {}},
    ParseCase{"comparison_with_case", "A = \"x\"\nIF ($(A) == \"X\") THEN\n Note \"then\"\nENDIF", {}, {"A=x"}, {}},
    ParseCase{"not_equal_both_spellings",
              "A = \"1\"\nIF ($(A) != \"2\" AND $(A) <> \"3\") THEN\n Note \"then\"\nENDIF", {"100:then"}, {"A=1"}, {}},
    ParseCase{"or_then_and_from_left_to_right",
              "T = \"1\"\nIF ($(T) == \"1\" OR $(T) == \"0\" AND $(T) == \"0\") THEN\n Note \"then\"\nELSE\n Note \"else\"\nENDIF",
              {"100:else"}, {"T=1"}, {}},
    ParseCase{"and_then_or_from_left_to_right",
              "T = \"1\"\nIF ($(T) == \"0\" AND $(T) == \"0\" OR $(T) == \"1\") THEN\n Note \"then\"\nENDIF",
              {"100:then"}, {"T=1"}, {}},
    ParseCase{"operator_missing_asks_for_empty",
              "IF ($(U) x) THEN\n Note \"then\"\nENDIF", {"100:then"}, {}, {}},
    ParseCase{"false_branch_takes_no_effect",
              "IF ($(U) == \"x\") THEN\n A = \"1\"\n Note \"no\"\n IF ($(U) == \"\") THEN\n  Note \"inner\"\n"
              "  B = \"2\"\n ELSE\n  Note \"inner else\"\n ENDIF\nENDIF\nNote \"after\"",
              {"100:after"}, {}, {}},
    ParseCase{"nested_true_branches",
              "IF ($(U) == \"\") THEN\n IF ($(U) == \"\") THEN\n  Note \"inner\"\n ENDIF\n Note \"outer\"\nENDIF",
              {"100:inner", "100:outer"}, {}, {}},
    ParseCase{"stray_endif_and_else_at_top_level",
              "Note \"1\"\nENDIF\nNote \"2\"\nELSE\nNote \"3\"", {"100:1", "100:2", "100:3"}, {}, {}},
    ParseCase{"if_without_endif",
              "IF ($(U) == \"\") THEN\n Note \"then\"", {"100:then"}, {}, {}},
    ParseCase{"stray_tokens_at_statement_start_are_skipped",
              "\"s\" , == $(X) 12 )\nNote \"after\"", {"100:after"}, {}, {}},
    ParseCase{"command_in_assignment_runs_now",
              "R = Note \"p$(Q)\"\nQ = \"q\"\nS = Note \"$(Q)\"", {}, {"R=note:p", "Q=q", "S=note:q"}, {}},
    ParseCase{"command_in_false_branch_keeps_the_macro",
              "R = \"old\"\nIF ($(U) == \"x\") THEN\n R = Note \"new\"\nENDIF", {}, {"R=old"}, {}},
    ParseCase{"parameters_expanded_when_read",
              "A = \"1\"\nNote \"$(A)\"\nA = \"2\"", {"100:1"}, {"A=2"}, {}},
    ParseCase{"command_without_handler_does_nothing",
              "UnregDLLDir \"x\"\nR = UnregDLLDir\nNote \"after\"", {"100:after"}, {"R="}, {}},
    ParseCase{"shell_statement",
              "A = \"x\"\nSHELL \"dir $(A)\"\nIF ($(U) == \"x\") THEN\n shell \"no\"\nENDIF",
              {"27:dir x"}, {"A=x"}, {}},
    ParseCase{"shell_without_string_ends_the_parse",
              "Note \"1\"\nSHELL\nNote \"2\"", {"100:1"}, {}, {"Line 3: Expecting string parameter"}},
    ParseCase{"expecting_assign_ends_the_parse",
              "Note \"1\"\nX\nNote \"2\"", {"100:1"}, {}, {"Line 3: Expecting ="}},
    ParseCase{"unknown_rvalue_ends_the_parse",
              "Note \"1\"\n\nX = ,\nNote \"2\"", {"100:1"}, {}, {"Line 3: Unknown rvalue for assignment"}},
    ParseCase{"expecting_a_macro",
              "IF (\"a\" == \"a\") THEN\n Note \"x\"\nENDIF\nNote \"after\"", {"100:after"}, {},
              {"Line 1: Expecting a macro"}},
    ParseCase{"if_rvalue_problem",
              "IF ($(U) == ,) THEN\n Note \"then\"\nELSE\n Note \"else\"\nENDIF", {"100:else"}, {},
              {"Line 1: IF rValue problem"}},
    ParseCase{"expecting_opening_parenthesis",
              "A = \"\"\nIF $(A) == \"\") THEN\n Note \"then\"\nENDIF\nNote \"after\"", {"100:after"}, {"A="},
              {"Line 2: Expecting (", "Line 2: Expecting a macro"}},
    ParseCase{"errors_reported_in_false_branch_too",
              "IF ($(U) == \"x\") THEN\n IF (, == \"\") THEN\n ENDIF\nENDIF\nNote \"after\"", {"100:after"}, {},
              {"Line 2: Expecting a macro"}},
    ParseCase{"error_in_true_branch_ends_the_parse",
              "IF ($(U) == \"\") THEN\n Note \"in\"\n X \"1\"\n Note \"in after\"\nENDIF\nNote \"after\"",
              {"100:in"}, {}, {"Line 3: Expecting ="}},
    ParseCase{"error_in_false_branch_ends_the_parse",
              "IF ($(U) == \"x\") THEN\n X = ,\nELSE\n Note \"else\"\nENDIF\nNote \"after\"", {}, {},
              {"Line 2: Unknown rvalue for assignment"}},
    ParseCase{"error_in_else_branch_ends_the_parse",
              "IF ($(U) == \"\") THEN\n Note \"then\"\nELSE\n SHELL ,\nENDIF\nNote \"after\"", {"100:then"}, {},
              {"Line 4: Expecting string parameter"}}),
    testing_support::ByName());

TEST_F(ScriptFixture, HandlersSeeTheFlags)
{
    // Handlers are called even inside a false branch. Of the two digits, the first tells a taken
    // branch from an untaken one, and the second tells an assignment from a statement.
    parse("Note \"a\"\nR = Note \"b\"\nIF ($(U) == \"x\") THEN\n Note \"c\"\n R = Note \"d\"\nENDIF");
    EXPECT_EQ(handlerCalls, QStringList({"Note 1 0", "Note 1 1", "Note 0 0", "Note 0 1"}));
}

TEST_F(ScriptFixture, AddMacroStoresTheExpandedValue)
{
    const auto parser = parse("B = \"2\"");
    // AddMacro expands its text before storing it: with B = 2, "1$(B)" is stored as 12.
    parser->AddMacro(QStringLiteral("A"), QStringLiteral("1$(B)"));
    EXPECT_EQ(parser->MacroTable().GetString(QStringLiteral("A")), QStringLiteral("12"));
}

TEST_F(ScriptFixture, CommandParameterErrorDoesNotEndTheBlock)
{
    // A command's parameter error is reported and the command is dropped, and parsing goes on with
    // the next line.
    const auto parser = parse("Note ,\nNote \"after\"");
    EXPECT_EQ(instructions(*parser), QStringList({"100:after"}));
    EXPECT_EQ(parseErrors(messages()), QStringList({"Line 1: Expecting string parameter"}));
}

TEST_F(ScriptFixture, RunTimeErrorOfACommandAtParseTimeEndsTheParse)
{
    auto parser = std::make_unique<CBriskParser>();
    const QString path = writeScript("Note \"1\"\nR = Fail \"broken\"\nNote \"2\"");
    try {
        // An error thrown while a command runs at parse time leaves Parse. The Note before it
        // stays appended and the one after it is never read.
        parser->Parse(path);
        FAIL() << "no error";
    } catch (const rt::RuntimeError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("broken"));
    }
    EXPECT_EQ(instructions(*parser), QStringList({"100:1"}));
}

TEST_F(ScriptFixture, TokenizerThatCannotBeCreated)
{
    // With the tokenizer's built-in class unregistered, constructing the parser throws
    // CantCreateObject.
    com::unregisterBuiltinClass(QStringLiteral("{EDD35D64-869E-4663-9FD4-988CA7955A47}"));
    try {
        CBriskParser parser;
        FAIL() << "created";
    } catch (const rt::RuntimeError& error) {
        EXPECT_EQ(error.number(), rt::err::CantCreateObject);
    }
}

TEST_F(ScriptFixture, ObjectWithoutTheTokenizerInterface)
{
    // Registering a plain QObject under the tokenizer's names lets the object be created, but the
    // parser constructor still throws.
    com::registerBuiltinClass({QStringLiteral("Brisk.ScriptTokenizer"),
                               QStringLiteral("{EDD35D64-869E-4663-9FD4-988CA7955A47}"), [] { return new QObject; }});
    EXPECT_THROW(CBriskParser(), rt::RuntimeError);
}

TEST_F(ScriptFixture, ManyInstructions)
{
    QByteArray script;
    // All 1200 instructions are kept in order; the first and the last are checked.
    for (int i = 0; i < 1200; ++i)
        script += "Note \"" + QByteArray::number(i) + "\"\n";
    const auto parser = parse(script);
    const QStringList list = instructions(*parser);
    ASSERT_EQ(list.size(), 1200);
    EXPECT_EQ(list.first(), QStringLiteral("100:0"));
    EXPECT_EQ(list.last(), QStringLiteral("100:1199"));
}

}  // namespace
