/*
 * Tests the tokenizer through its interface calls. Each table row writes bytes as a script on test
 * drive C, opens it with four command names, and records line, kind and text after each NextToken
 * up to the first TK_EOF. The rows cover comments, line-break styles, strings, macros, operators
 * and parenthesis depth, keyword and command case, numbers, and the three encodings. Separate
 * tests cover a missing file, reading before opening, reopening, and creating the class by its
 * class id through platform/com to call its methods by name.
 */
#include "components/script_tokenizer/ScriptTokenizer.h"
#include "platform/fs/Drives.h"
#include "platform/testing/CaseName.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace {

// One token as the tests record it. The defaulted == compares all three fields, and PrintTo shows
// line:kind:text when a row fails.
struct Token {
    qint32 line;
    qint32 kind;
    QString text;
    bool operator==(const Token&) const = default;
    friend void PrintTo(const Token& t, std::ostream* os)
    {
        *os << t.line << ':' << t.kind << ':' << t.text.toStdString();
    }
};

struct Case {
    const char* name;
    QByteArray script;
    std::vector<Token> tokens;   // up to and including the first TK_EOF
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<Token> tokensOf(ScriptTokenizer& tokenizer)
{
    std::vector<Token> tokens;
    // Stops after 1000 tokens, so a tokenizer that stops advancing fails the comparison instead of
    // looping. The first TK_EOF is kept so its line is checked too.
    for (int guard = 0; guard < 1000; ++guard) {
        const qint32 kind = tokenizer.NextToken();
        tokens.push_back({tokenizer.GetLineNumber(), kind, tokenizer.GetTokenText()});
        if (kind == TK_EOF)
            break;
    }
    return tokens;
}

class Tokenizer : public ::testing::Test {
protected:
    void SetUp() override { fs::resetDrives(); }

    // Opens a script with these bytes as C:\Scripts\test.brs.
    void open(ScriptTokenizer& tokenizer, const QByteArray& script)
    {
        // Writes the bytes under the folder that drive C maps to, so the Windows path
        // C:\Scripts\test.brs opens them.
        env.writeFile(QDir(env.drive(u'C')).filePath(QStringLiteral("Scripts/test.brs")), script);
        // Set before opening, as the parser does. md is lower case so that the MD and Md rows show
        // commands are matched with their case.
        tokenizer.SetCommandNames({QStringLiteral("md"), QStringLiteral("RegWriteString"),
                                   QStringLiteral("IsDirExists"), QStringLiteral("UnregDLLDir")});
        tokenizer.OpenScript(QStringLiteral("C:\\Scripts\\test.brs"));
    }

    testing_support::TestEnvironment env;
};

class TokenStreams : public Tokenizer, public ::testing::WithParamInterface<Case> {};

TEST_P(TokenStreams, Match)
{
    ScriptTokenizer tokenizer;
    open(tokenizer, GetParam().script);
    EXPECT_EQ(tokensOf(tokenizer), GetParam().tokens);
    // The end stays the end.
    EXPECT_EQ(tokenizer.NextToken(), TK_EOF);
    EXPECT_EQ(tokenizer.NextToken(), TK_EOF);
    EXPECT_EQ(tokenizer.GetTokenText(), QString());
}

QString u(const char16_t* text)
{
    // Builds a QString from a UTF-16 literal, so rows can give characters outside Latin-1.
    return QString::fromUtf16(text);
}

// In the strings row a backslash is plain text, so "a\" ends at the quote right after the
// backslash. line_ends shows \r\r counting two lines and \n\r\n two. nested_parentheses shows = as
// TK_EQ only while the depth is above zero, with the final unmatched ) leaving it at zero. The
// windows_1252 bytes are invalid UTF-8, so the whole script is read as Windows-1252. The UTF-16
// row gives its length, 14, because it holds zero bytes at which a C string would end.
INSTANTIATE_TEST_SUITE_P(Table, TokenStreams, ::testing::Values(
    Case{"empty", "", {{1, TK_EOF, {}}}},
    Case{"blank_lines_only", " \t\n\n", {{3, TK_EOF, {}}}},
    Case{"example",
         "# Install the product folder\n"
         "APPDIR = \"C:\\Tandrel\\Velmora\"\n"
         "HAVE = IsDirExists \"$(APPDIR)\"\n"
         "IF ($(HAVE) == \"False\") THEN\n"
         "    md \"$(APPDIR)\"\n"
         "ENDIF\n"
         "RegWriteString \"SOFTWARE\\Tandrel\\DE2000\", \"ApplicationPath\", \"$(APPDIR)\"\n",
         {{2, TK_IDENT, "APPDIR"}, {2, TK_ASSIGN, "="}, {2, TK_STRING, "C:\\Tandrel\\Velmora"},
          {3, TK_IDENT, "HAVE"}, {3, TK_ASSIGN, "="}, {3, TK_COMMAND, "IsDirExists"}, {3, TK_STRING, "$(APPDIR)"},
          {4, TK_IF, "IF"}, {4, TK_LPAREN, "("}, {4, TK_MACRO, "$(HAVE)"}, {4, TK_EQ, "=="},
          {4, TK_STRING, "False"}, {4, TK_RPAREN, ")"}, {4, TK_THEN, "THEN"},
          {5, TK_COMMAND, "md"}, {5, TK_STRING, "$(APPDIR)"},
          {6, TK_ENDIF, "ENDIF"},
          {7, TK_COMMAND, "RegWriteString"}, {7, TK_STRING, "SOFTWARE\\Tandrel\\DE2000"}, {7, TK_COMMA, ","},
          {7, TK_STRING, "ApplicationPath"}, {7, TK_COMMA, ","}, {7, TK_STRING, "$(APPDIR)"},
          {8, TK_EOF, {}}}},
    Case{"strings",
         "\"a\"\"b\" \"\"\"C:\\Program Files\\x.exe\"\"\" \"\" \"a\\\" \"x\"y",
         {{1, TK_STRING, "a\"b"}, {1, TK_STRING, "\"C:\\Program Files\\x.exe\""}, {1, TK_STRING, ""},
          {1, TK_STRING, "a\\"}, {1, TK_STRING, "x"}, {1, TK_IDENT, "y"}, {1, TK_EOF, {}}}},
    Case{"unclosed_string_ends_at_line_end", "\"abc # no comment\nX\r\n\"",
         {{1, TK_STRING, "abc # no comment"}, {2, TK_IDENT, "X"}, {3, TK_STRING, ""}, {3, TK_EOF, {}}}},
    Case{"comments", "# one\nX // two \"s\"\n\"#in\" \"//in\" # three\n/x",
         {{2, TK_IDENT, "X"}, {3, TK_STRING, "#in"}, {3, TK_STRING, "//in"}, {4, TK_OTHER, "/"},
          {4, TK_IDENT, "x"}, {4, TK_EOF, {}}}},
    Case{"line_ends", "A\r\nB\rC\nD\r\rE\n\r\nF",
         {{1, TK_IDENT, "A"}, {2, TK_IDENT, "B"}, {3, TK_IDENT, "C"}, {4, TK_IDENT, "D"},
          {6, TK_IDENT, "E"}, {8, TK_IDENT, "F"}, {8, TK_EOF, {}}}},
    Case{"macros", "$(NAME) $(A $(B) x$(Y)z $(open\n$() $x",
         {{1, TK_MACRO, "$(NAME)"}, {1, TK_MACRO, "$(A $(B)"}, {1, TK_IDENT, "x"}, {1, TK_MACRO, "$(Y)"},
          {1, TK_IDENT, "z"}, {1, TK_MACRO, "$(open"}, {2, TK_MACRO, "$()"}, {2, TK_OTHER, "$"},
          {2, TK_IDENT, "x"}, {2, TK_EOF, {}}}},
    Case{"operators", "X = ( = == != <> ) = , ! < >",
         {{1, TK_IDENT, "X"}, {1, TK_ASSIGN, "="}, {1, TK_LPAREN, "("}, {1, TK_EQ, "="}, {1, TK_EQ, "=="},
          {1, TK_NE, "!="}, {1, TK_NE, "<>"}, {1, TK_RPAREN, ")"}, {1, TK_ASSIGN, "="}, {1, TK_COMMA, ","},
          {1, TK_OTHER, "!"}, {1, TK_OTHER, "<"}, {1, TK_OTHER, ">"}, {1, TK_EOF, {}}}},
    Case{"nested_parentheses", "((=)=)=)=",
         {{1, TK_LPAREN, "("}, {1, TK_LPAREN, "("}, {1, TK_EQ, "="}, {1, TK_RPAREN, ")"}, {1, TK_EQ, "="},
          {1, TK_RPAREN, ")"}, {1, TK_ASSIGN, "="}, {1, TK_RPAREN, ")"}, {1, TK_ASSIGN, "="}, {1, TK_EOF, {}}}},
    Case{"keywords_in_any_case", "if Then eLse ENDIF and Or shell IFX",
         {{1, TK_IF, "if"}, {1, TK_THEN, "Then"}, {1, TK_ELSE, "eLse"}, {1, TK_ENDIF, "ENDIF"},
          {1, TK_AND, "and"}, {1, TK_OR, "Or"}, {1, TK_SHELL, "shell"}, {1, TK_IDENT, "IFX"}, {1, TK_EOF, {}}}},
    Case{"commands_with_their_case", "md MD Md md.x _a1 a.b UnregDLLDir",
         {{1, TK_COMMAND, "md"}, {1, TK_IDENT, "MD"}, {1, TK_IDENT, "Md"}, {1, TK_IDENT, "md.x"},
          {1, TK_IDENT, "_a1"}, {1, TK_IDENT, "a.b"}, {1, TK_COMMAND, "UnregDLLDir"}, {1, TK_EOF, {}}}},
    Case{"numbers_and_stray_characters", "12 12ab 3.5 @ ;x",
         {{1, TK_OTHER, "12"}, {1, TK_OTHER, "12ab"}, {1, TK_OTHER, "3.5"}, {1, TK_OTHER, "@"},
          {1, TK_OTHER, ";"}, {1, TK_IDENT, "x"}, {1, TK_EOF, {}}}},
    Case{"utf8_with_mark", "\xEF\xBB\xBFX = \"\xC3\x84\xE2\x82\xAC\"",
         {{1, TK_IDENT, "X"}, {1, TK_ASSIGN, "="}, {1, TK_STRING, u(u"\u00c4\u20ac")}, {1, TK_EOF, {}}}},
    Case{"utf8_without_mark", "\xC3\x84rger = \"\xF0\x9F\x98\x80\"",
         {{1, TK_IDENT, u(u"\u00c4rger")}, {1, TK_ASSIGN, "="}, {1, TK_STRING, u(u"\U0001F600")}, {1, TK_EOF, {}}}},
    Case{"windows_1252", "\xC4rger = \"\x80\x81\"",
         {{1, TK_IDENT, u(u"\u00c4rger")}, {1, TK_ASSIGN, "="}, {1, TK_STRING, u(u"\u20ac\u0081")}, {1, TK_EOF, {}}}},
    Case{"utf16le_with_mark", QByteArray("\xFF\xFE" "A\0\r\0\n\0\"\0\xC4\0\"\0", 14),
         {{1, TK_IDENT, "A"}, {2, TK_STRING, u(u"\u00c4")}, {2, TK_EOF, {}}}},
    Case{"stray_character_outside_the_basic_plane", "\xF0\x9F\x98\x80x",
         {{1, TK_OTHER, u(u"\U0001F600")}, {1, TK_IDENT, "x"}, {1, TK_EOF, {}}}}),
    testing_support::ByName());

TEST_F(Tokenizer, MissingScriptRaisesFileNotFound)
{
    ScriptTokenizer tokenizer;
    try {
        // The call must raise; returning at all fails the test. The error number must be
        // FileNotFound.
        tokenizer.OpenScript(QStringLiteral("C:\\nowhere.brs"));
        FAIL() << "no error";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), rt::err::FileNotFound);
    }
}

TEST_F(Tokenizer, ReadingBeforeOpeningRaises)
{
    ScriptTokenizer tokenizer;
    // Raises because open_ is still false, with no script to read.
    EXPECT_THROW(tokenizer.NextToken(), rt::RuntimeError);
}

TEST_F(Tokenizer, OpeningAgainStartsOver)
{
    ScriptTokenizer tokenizer;
    // Reading ( raises the depth to 1, and reopening resets it. The = in the second script is
    // therefore an assignment, and the line count is back at 1.
    open(tokenizer, "(A B");
    tokenizer.NextToken();
    tokenizer.NextToken();
    open(tokenizer, "= C");
    EXPECT_EQ(tokenizer.NextToken(), TK_ASSIGN);
    EXPECT_EQ(tokenizer.GetLineNumber(), 1);
}

TEST_F(Tokenizer, CreatedByClassIdAndCalledByName)
{
    com::registerBuiltinClass(ScriptTokenizer::classInfo());
    const com::Object object = com::createObject(QStringLiteral("{EDD35D64-869E-4663-9FD4-988CA7955A47}"));
    ASSERT_TRUE(object);
    IScriptTokenizer* tokenizer = qobject_cast<IScriptTokenizer*>(object.get());
    ASSERT_NE(tokenizer, nullptr);
    env.writeFile(QDir(env.drive(u'C')).filePath(QStringLiteral("s.brs")), "\n  X");
    com::call(object.get(), QStringLiteral("OpenScript"), {QStringLiteral("C:\\s.brs")});
    EXPECT_EQ(com::call(object.get(), QStringLiteral("NextToken")).toInt(), TK_IDENT);
    EXPECT_EQ(tokenizer->GetTokenText(), QStringLiteral("X"));
    EXPECT_EQ(com::call(object.get(), QStringLiteral("GetLineNumber")).toInt(), 2);
}

TEST_F(Tokenizer, NotCreatedOnceUnregistered)
{
    com::registerBuiltinClass(ScriptTokenizer::classInfo());
    // After unregistering, createObject must raise CantCreateObject; returning an object fails the
    // test.
    com::unregisterBuiltinClass(ScriptTokenizer::ClassId);
    try {
        com::createObject(ScriptTokenizer::ClassId);
        FAIL() << "created";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), rt::err::CantCreateObject);
    }
}

}  // namespace
