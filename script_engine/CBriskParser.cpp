/*
 * Reads a script through the tokenizer by recursive descent, statement by statement, and carries a
 * bExec flag down through IF and ELSE blocks so that only the branches taken record macros or emit
 * instructions. Macros are kept in the macro manager; commands run through the command table's
 * handlers, and each instruction goes to the code generator tagged with the statement in hand.
 * Parse opens the script and reads it to its end; Execute runs the generated code afterwards under
 * a status dialog. Errors are shown in a message box and reported as failed statements.
 */
#include "script_engine/CBriskParser.h"

#include "components/script_tokenizer/ScriptTokenizer.h"
#include "platform/text/Quotes.h"
#include "platform/ui/Dialogs.h"
#include "script_engine/CommandTable.h"
#include "script_engine/FailedStatements.h"
#include "script_engine/Opcodes.h"
#include "script_engine/ScriptTitle.h"
#include "script_engine/TextRoutines.h"
#include "script_engine/frmStatusDlg.h"

#include <QScopeGuard>

CBriskParser::CBriskParser()
    : tokenizerObject_(com::createObject(ScriptTokenizer::ClassId)),
      tokenizer_(qobject_cast<IScriptTokenizer*>(tokenizerObject_.get())),
      macros_(std::make_unique<CMacroManager>()),
      codeGen_(std::make_unique<CCodeGen>())
{
    // A tokenizer object that does not offer the expected interface raises an error, so every
    // other method may use tokenizer_ without checking it.
    if (!tokenizer_)
        rt::raise(rt::err::NoAutomationInterface);
}

void CBriskParser::Parse(const QString& sFileName)
{
    OpenScript(sFileName);
    Start();
}

void CBriskParser::OpenScript(const QString& sFileName)
{
    // The command names are handed over before the script is opened.
    tokenizer_->SetCommandNames(commandTable().names());
    tokenizer_->OpenScript(sFileName);
}

void CBriskParser::Execute()
{
    frmStatusDlg status;
    codeGen_->Execute(status);
    status.close();
}

void CBriskParser::Start()
{
    // A stray ENDIF or ELSE at top level ends only the current block, so reading goes on until
    // EOF.
    while (ParseBlock(true) != TK_EOF) {
    }
}

void CBriskParser::AddMacro(const QString& ID, const QString& Value)
{
    macros_->AddMacro(ID, Value);
}

qint32 CBriskParser::NextToken()
{
    return tokenizer_->NextToken();
}

QString CBriskParser::GetTokenText()
{
    return tokenizer_->GetTokenText();
}

qint32 CBriskParser::GetLineNumber()
{
    return tokenizer_->GetLineNumber();
}

QString CBriskParser::ExpandText(const QString& s) const
{
    return macros_->GetMacExpandedString(s);
}

QString CBriskParser::BoolToText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

qint32 CBriskParser::AddInst(qint32 lOpCode, const QString& Param1, const QString& Param2, const QString& Param3,
                             const QString& Param4)
{
    return codeGen_->AddInst(lOpCode, Param1, Param2, Param3, Param4, statement_);
}

void CBriskParser::ReportParseError(const QString& message)
{
    ShowParseError(message, QStringLiteral("the reading went on after it"));
}

void CBriskParser::ShowParseError(const QString& message, const QString& consequence)
{
    const QString text = QStringLiteral("Line ") + QString::number(GetLineNumber()) + message;
    ui::messageBox({ScriptTitle, text});
    TellFailedStatement(text.trimmed() + QStringLiteral("; ") + consequence);
}

bool CBriskParser::ReadingStopped() const
{
    return readingStopped_;
}

qint32 CBriskParser::StopReading(const QString& message)
{
    ShowParseError(message, QStringLiteral("the reading stopped there"));
    readingStopped_ = true;
    // TK_EOF is a block end, so it unwinds every enclosing block and IF and then ends Start's
    // loop.
    return TK_EOF;
}

const CMacroManager& CBriskParser::MacroTable() const
{
    return *macros_;
}

const CCodeGen& CBriskParser::CodeGen() const
{
    return *codeGen_;
}

bool CBriskParser::IsBlockEnd(qint32 kind)
{
    // ENDIF and ELSE end a block as well as EOF, and ParseIf tells them apart by the token that is
    // returned.
    return kind == TK_EOF || kind == TK_ENDIF || kind == TK_ELSE;
}

bool CBriskParser::IsLogicalOp(qint32 kind)
{
    return kind == TK_AND || kind == TK_OR;
}

qint32 CBriskParser::ParseBlock(bool bExec)
{
    qint32 end;
    do {
        end = ParseStatement(bExec);
    } while (!IsBlockEnd(end));
    return end;
}

qint32 CBriskParser::ParseStatement(bool bExec)
{
    const qint32 kind = NextToken();
    switch (kind) {
    case TK_IDENT:
        return ParseAssignment(bExec);
    case TK_IF:
        return ParseIf(bExec);
    case TK_COMMAND: {
        QString text;
        return ParseCommand(bExec, false, text);
    }
    case TK_SHELL:
        return DoShellCommand(bExec);
    default:
        // Any other token, including the block ends, goes back to ParseBlock; tokens that are not
        // block ends are passed over without effect.
        return kind;
    }
}

// A branch that ends the script, or that an error ended, ends the whole parse: nothing after
// such an error takes effect.
qint32 CBriskParser::ParseIf(bool bExec)
{
    // Too deep a nesting abandons the whole parse by throwing; the scope guard below undoes the
    // count even when an exception escapes.
    if (ifNesting_ == MaxIfNesting) {
        ShowParseError(QStringLiteral(": IF nested deeper than %1 levels").arg(MaxIfNesting),
                       QStringLiteral("nothing of the script ran"));
        throw ParseAbandoned{};
    }
    ++ifNesting_;
    const auto leave = qScopeGuard([this] { --ifNesting_; });
    const bool condition = ParseCondition(bExec);
    // The THEN token is read without being checked.
    NextToken();   // THEN
    // Inside a branch that is not taken, both branches get false, so nested IFs there have no
    // effect either.
    qint32 end = ParseBlock(bExec && condition);
    if (end == TK_ELSE)
        end = ParseBlock(bExec && !condition);
    // ENDIF becomes −1, which is no block end, so the enclosing block goes on; only EOF is passed
    // up.
    return end == TK_EOF ? TK_EOF : -1;
}

bool CBriskParser::ParseCondition(bool bExec)
{
    // A missing ( is reported, but the token is consumed anyway and reading goes on.
    if (NextToken() != TK_LPAREN)
        ReportParseError(QStringLiteral(": Expecting ("));
    bool result = ParseComparison(bExec);
    qint32 op = NextToken();
    // AND and OR are applied left to right without precedence: true OR false AND false gives
    // false. The token that ends the loop, normally ), is consumed here.
    while (IsLogicalOp(op)) {
        const bool next = ParseComparison(bExec);
        result = op == TK_AND ? (result && next) : (result || next);
        op = NextToken();
    }
    // A condition read while not executing is always false.
    return bExec && result;
}

bool CBriskParser::ParseComparison(bool /*bExec*/)
{
    if (NextToken() != TK_MACRO) {
        ReportParseError(QStringLiteral(": Expecting a macro"));
        return false;
    }
    const QString left = macros_->GetString(StripMacroBrackets(GetTokenText()));
    const qint32 op = NextToken();
    QString right;
    // With any other operator right stays empty, so the comparison tests whether the left macro's
    // value equals "".
    if (op == TK_EQ || op == TK_NE) {
        const qint32 kind = NextToken();
        if (kind == TK_MACRO) {
            right = macros_->GetString(StripMacroBrackets(GetTokenText()));
        } else if (kind == TK_STRING) {
            right = text::withoutQuotes(GetTokenText());
        } else {
            ReportParseError(QStringLiteral(": IF rValue problem"));
            return false;
        }
    }
    return op == TK_NE ? left != right : left == right;
}

qint32 CBriskParser::ParseAssignment(bool bExec)
{
    const QString name = GetTokenText();
    if (NextToken() != TK_ASSIGN)
        return StopReading(QStringLiteral(": Expecting ="));
    const qint32 kind = NextToken();
    switch (kind) {
    case TK_STRING: {
        // The text is expanded even when bExec is false; only the storing depends on it.
        const QString text = ExpandText(GetTokenText());
        if (bExec)
            AddMacro(name, text);
        return kind;
    }
    case TK_MACRO:
        // The macro token is stored as its raw text, brackets included, without being looked up.
        if (bExec)
            AddMacro(name, GetTokenText());
        return kind;
    case TK_COMMAND: {
        QString text;
        // With bExecAtParseTime set, the handler runs while the script is read, and its result
        // becomes the macro's value.
        ParseCommand(bExec, true, text);
        if (bExec)
            AddMacro(name, text);
        return TK_COMMAND;
    }
    default:
        return StopReading(QStringLiteral(": Unknown rvalue for assignment"));
    }
}

qint32 CBriskParser::ParseCommand(bool bExec, bool bExecAtParseTime, QString& text)
{
    // AddInst tags each instruction with statement_, so it must be set before the handler emits
    // any.
    statement_ = {GetLineNumber(), GetTokenText()};
    NoteStatementInHand(statement_);
    // An unknown command name runs nothing and leaves text untouched.
    if (const CommandHandler* handler = commandTable().find(GetTokenText()))
        text = (*handler)(*this, bExec, bExecAtParseTime);
    return TK_COMMAND;
}

qint32 CBriskParser::DoShellCommand(bool bExec)
{
    statement_ = {GetLineNumber(), GetTokenText()};
    if (NextToken() != TK_STRING)
        return StopReading(QStringLiteral(": Expecting string parameter"));
    // The command text is expanded when it is read; the instruction is emitted only in an
    // executing branch.
    const QString command = ExpandText(GetTokenText());
    if (bExec)
        AddInst(OP_SHELL, command);
    return TK_SHELL;
}
