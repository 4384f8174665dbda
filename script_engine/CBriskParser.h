#pragma once
// The Brisk parser: reads a script in one pass from the tokenizer component, evaluates its
// conditions and macro assignments as it goes, hands each command to the command table, and
// afterwards runs the instructions that the commands appended.

#include "components/script_tokenizer/IScriptTokenizer.h"
#include "platform/com/Com.h"
#include "script_engine/CCodeGen.h"
#include "script_engine/CMacroManager.h"

#include <QString>
#include <memory>

// Thrown when the script cannot be read on: its IF statements nest deeper than
// CBriskParser::MaxIfNesting. The parse error box has been shown; nothing of the script runs.
struct ParseAbandoned {};

class CBriskParser {
public:
    // IF statements nest at most this deep: each level takes stack, and a deeper script would
    // exhaust it.
    static constexpr int MaxIfNesting = 10000;

    // Creates the tokenizer (by its class id; raises 429 when it cannot be created), the macro
    // table and the instruction list.
    CBriskParser();
    CBriskParser(const CBriskParser&) = delete;
    CBriskParser& operator=(const CBriskParser&) = delete;

    // Opens the script and parses all of it: OpenScript, then Start.
    void Parse(const QString& sFileName);
    // Hands the script to the tokenizer, which reads the whole file at once.
    void OpenScript(const QString& sFileName);
    // Runs the instructions behind a new status dialog, then unloads the dialog.
    void Execute();
    void Start();
    // Stores Value, expanded, under the name ID.
    void AddMacro(const QString& ID, const QString& Value);

    // What the command handlers use.
    qint32 NextToken();
    QString GetTokenText();
    qint32 GetLineNumber();
    QString ExpandText(const QString& s) const;
    static QString BoolToText(bool b);
    qint32 AddInst(qint32 lOpCode, const QString& Param1 = {}, const QString& Param2 = {},
                   const QString& Param3 = {}, const QString& Param4 = {});
    // The parse error box: "Line ", the current token's line and the message; the reading goes
    // on. The error is told on standard error too, and the run does not count as done.
    void ReportParseError(const QString& message);

    // Whether a malformed assignment or shell statement stopped the reading: the script's end
    // was never read, so the run, whatever it did, is not the whole script.
    bool ReadingStopped() const;

    const CMacroManager& MacroTable() const;
    const CCodeGen& CodeGen() const;

private:
    static bool IsBlockEnd(qint32 kind);
    static bool IsLogicalOp(qint32 kind);
    qint32 ParseBlock(bool bExec);
    qint32 ParseStatement(bool bExec);
    qint32 ParseIf(bool bExec);
    bool ParseCondition(bool bExec);
    bool ParseComparison(bool bExec);
    qint32 ParseAssignment(bool bExec);
    qint32 ParseCommand(bool bExec, bool bExecAtParseTime, QString& text);
    // The shell statement: SHELL followed by one string, run through the command interpreter.
    qint32 DoShellCommand(bool bExec);
    // The parse error box, and the line on standard error that says what followed the error.
    void ShowParseError(const QString& message, const QString& consequence);
    // Reports the parse error and stops the reading there.
    qint32 StopReading(const QString& message);

    com::Object tokenizerObject_;
    IScriptTokenizer* tokenizer_ = nullptr;
    std::unique_ptr<CMacroManager> macros_;
    std::unique_ptr<CCodeGen> codeGen_;
    int ifNesting_ = 0;
    bool readingStopped_ = false;
    InstructionSource statement_;   // the command statement being read
};
