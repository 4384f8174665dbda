/*
 * Maps command names to handlers in a hash built from an initializer list and kept for the life of
 * the process. The parser looks a command word up with find and calls the handler it gets. names()
 * hands every word, with or without a handler, to the tokenizer so that it recognises them as
 * commands.
 */
#include "script_engine/CommandTable.h"

#include "script_engine/CBriskParser.h"
#include "script_engine/commands/CommandHandlers.h"

CommandTable::CommandTable(std::initializer_list<std::pair<QString, CommandHandler>> entries)
    : handlers_(entries)
{
}

void CommandTable::add(const QString& name, CommandHandler handler)
{
    // QHash::insert replaces the handler of an existing name.
    handlers_.insert(name, std::move(handler));
}

const CommandHandler* CommandTable::find(const QString& name) const
{
    const auto it = handlers_.constFind(name);
    // An entry that exists but holds an empty handler is reported as null, the same as an unknown
    // name.
    return it == handlers_.cend() || !*it ? nullptr : &it.value();
}

QStringList CommandTable::names() const
{
    // QHash keeps no order, so the names come back in no set order.
    return handlers_.keys();
}

// The table is built on the first call as a function-local static. A name need not match its
// handler's name: GetTempWorkDir is handled by DoCreateTemp.
CommandTable& commandTable()
{
    // One entry per command, {name, handler}; a name without a handler reads nothing and does
    // nothing.
    static CommandTable table{
        {QStringLiteral("Exit"), DoExit},
        {QStringLiteral("DelFile"), DoDelFile},
        {QStringLiteral("DelComDLL"), DoDelComDLL},
        {QStringLiteral("DelDir"), DoDelDir},
        {QStringLiteral("UnregDLL"), DoUnregDLL},
        {QStringLiteral("RegDLL"), DoRegDLL},
        {QStringLiteral("RegTLB"), DoRegTLB},
        {QStringLiteral("RegReadString"), DoRegReadString},
        {QStringLiteral("RegReadValue"), DoRegReadValue},
        {QStringLiteral("RegWriteString"), DoRegWriteString},
        {QStringLiteral("RegWriteValue"), DoRegWriteValue},
        {QStringLiteral("RegDelKey"), DoRegDelKey},
        {QStringLiteral("IsRegKeyExists"), DoIsRegKeyExists},
        {QStringLiteral("RegDelString"), DoRegDelString},
        {QStringLiteral("RegCountSubNode"), DoRegCountSubNode},
        {QStringLiteral("rd"), DoRd},
        {QStringLiteral("cd"), DoCd},
        {QStringLiteral("md"), DoMd},
        {QStringLiteral("IsFileExists"), DoIsFileExists},
        {QStringLiteral("IsDirExists"), DoIsDirExists},
        {QStringLiteral("MsgBox"), DoMsgBox},
        {QStringLiteral("XCopy"), DoXCopy},
        {QStringLiteral("Copy"), DoCopy},
        {QStringLiteral("AskYesNoDlg"), DoAskYesNoDlg},
        {QStringLiteral("AskStringDlg"), DoAskStringDlg},
        {QStringLiteral("AskOKDlg"), DoAskOKDlg},
        {QStringLiteral("UnregEXE"), DoUnregEXE},
        {QStringLiteral("RegEXE"), DoRegEXE},
        {QStringLiteral("Run"), DoRun},
        {QStringLiteral("GetTempWorkDir"), DoCreateTemp},
        {QStringLiteral("WriteFile"), DoWriteFile},
        {QStringLiteral("GetWinDir"), DoGetWinDir},
        {QStringLiteral("IsFileWritable"), DoIsFileWritable},
        {QStringLiteral("UnregDLLDir"), nullptr},
        {QStringLiteral("ChkDelDir"), nullptr},
    };
    return table;
}
