#pragma once
// The interface of the Brisk script tokenizer component, as the script parser uses it: open a
// script, then read its tokens one by one. Every operation raises rt::RuntimeError on failure.

#include <QObject>
#include <QString>
#include <QStringList>

// Token kinds that NextToken gives.
enum TokenKind : qint32 {
    TK_EOF = 0,
    TK_IDENT = 1,
    TK_LPAREN = 2,
    TK_RPAREN = 3,
    TK_IF = 4,
    TK_ELSE = 5,
    TK_THEN = 6,
    TK_ENDIF = 7,
    TK_STRING = 8,
    TK_AND = 9,
    TK_OR = 10,
    TK_MACRO = 11,
    TK_EQ = 12,
    TK_ASSIGN = 13,
    TK_COMMA = 14,
    TK_NE = 15,
    TK_COMMAND = 16,
    TK_SHELL = 17,
    TK_OTHER = 18,   // a number or a stray character
};

// The largest script that OpenScript reads: 64 MiB. A larger one is refused with error 7.
inline constexpr qint64 MaxScriptBytes = qint64(64) << 20;

class IScriptTokenizer {
public:
    virtual ~IScriptTokenizer() = default;

    // The text of the current token (the one the last NextToken gave).
    virtual QString GetTokenText() = 0;
    // The line (from 1) where the current token starts.
    virtual qint32 GetLineNumber() = 0;
    // Moves to the next token and gives its kind; TK_EOF on every call after the end.
    virtual qint32 NextToken() = 0;
    // Opens the script at a Windows-style path; call once before reading tokens. Raises 53 for
    // a missing script, 75 for one that cannot be read, 7 naming it for one over MaxScriptBytes.
    virtual void OpenScript(const QString& file) = 0;
    // The words that are commands (TK_COMMAND), compared with their case; the parser passes
    // the names of its command table before it opens the script.
    virtual void SetCommandNames(const QStringList& names) = 0;
};

#define IScriptTokenizer_iid "{E663150D-6CBD-46F6-B879-6B6D71ACB151}"
Q_DECLARE_INTERFACE(IScriptTokenizer, IScriptTokenizer_iid)
