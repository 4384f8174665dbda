#pragma once
// The handlers of the Brisk commands, one per command name of the command table. Each reads
// the command's parameters through the parser and, when bExec holds, appends the command's
// instruction (a statement) or, when bExecAtParseTime holds too, carries it out at once and
// gives back its text (an assignment). Run-time errors of an action pass to the caller.

#include <QString>

class CBriskParser;

QString DoExit(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoDelFile(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoDelComDLL(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoDelDir(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoUnregDLL(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoRegDLL(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoRegTLB(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoRegReadString(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoRegReadValue(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoRegWriteString(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoRegWriteValue(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoRegDelKey(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoIsRegKeyExists(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoRegDelString(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoRegCountSubNode(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoRd(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoCd(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoMd(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoIsFileExists(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoIsDirExists(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoMsgBox(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoXCopy(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoCopy(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoAskYesNoDlg(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoAskStringDlg(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoAskOKDlg(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoUnregEXE(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoRegEXE(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoRun(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
// GetTempWorkDir.
QString DoCreateTemp(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoWriteFile(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoGetWinDir(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
QString DoIsFileWritable(CBriskParser& parser, bool bExec, bool bExecAtParseTime);
