/*
 * Maps each script command to its parameter count, opcode and action, mostly through runCommand or
 * the two local shortcuts. Parameters are read and macro-expanded first. When bExec is false
 * nothing else happens. Otherwise the command is appended as an instruction, or at parse time it
 * is run and its text returned. Boolean results become text through CBriskParser::BoolToText.
 * DelDir and RegWriteValue read their own parameters so they can act before appendOrRun.
 */
#include "script_engine/commands/CommandHandlers.h"

#include "platform/fs/Drives.h"
#include "platform/registry/Registry.h"
#include "platform/text/Numbers.h"
#include "script_engine/AskDialogs.h"
#include "script_engine/CBriskParser.h"
#include "script_engine/CopyActions.h"
#include "script_engine/FileActions.h"
#include "script_engine/FileRoutines.h"
#include "script_engine/FolderActions.h"
#include "script_engine/ExitStatus.h"
#include "script_engine/Opcodes.h"
#include "script_engine/ProgramEnd.h"
#include "script_engine/RegistrationActions.h"
#include "script_engine/RegistryActions.h"
#include "script_engine/commands/CommandActions.h"
#include "script_engine/commands/CommandParameters.h"

namespace {

using registry::HKEY_LOCAL_MACHINE;

QString boolText(bool b)
{
    return CBriskParser::BoolToText(b);
}

// A command with one parameter whose action gives a Boolean.
QString runBoolCommand(CBriskParser& parser, bool bExec, bool bExecAtParseTime, qint32 opcode,
                       bool (*action)(const QString&), const ParameterErrors& errors = standardParameterErrors())
{
    // The lambda captures the plain function pointer, so one helper serves every one-parameter
    // Boolean command.
    return runCommand(
        parser, bExec, bExecAtParseTime, opcode, 1, [action](const QStringList& p) { return boolText(action(p[0])); },
        errors);
}

// A command without parameters.
QString runBareCommand(CBriskParser& parser, bool bExec, bool bExecAtParseTime, qint32 opcode,
                       const ParseTimeAction& action)
{
    // With zero parameters, readParameters reads no tokens, so bExec alone decides whether the
    // command runs or is appended.
    return runCommand(parser, bExec, bExecAtParseTime, opcode, 0, action);
}

}  // namespace

QString DoExit(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    // At parse time the action hands the exit status of a done script to EndProgramAtOnce. As a
    // statement, only OP_EXIT is appended.
    return runBareCommand(parser, bExec, bExecAtParseTime, OP_EXIT, [](const QStringList&) -> QString {
        EndProgramAtOnce(ExitStatusOfADoneScript());
    });
}

QString DoDelFile(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runBoolCommand(parser, bExec, bExecAtParseTime, OP_DELFILE, KillFile);
}

QString DoDelComDLL(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    // Only the missing-string message is set. The empty comma message never shows, because with
    // one parameter no comma is read.
    static const ParameterErrors errors{QString(), QStringLiteral(": expecting string parameter")};
    return runBoolCommand(
        parser, bExec, bExecAtParseTime, OP_DELCOMDLL,
        [](const QString& file) {
            // Both calls are made before the results are combined, so the file is deleted even
            // when unregistering fails.
            const bool unregistered = UnregisterDllFile(file);
            const bool deleted = KillFile(file);
            return unregistered && deleted;
        },
        errors);
}

// The folder's drive is current while the command takes effect, also when it only appends its
// instruction; the drive and folder that were current come back afterwards.
QString DoDelDir(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    const std::optional<QStringList> parameters = readParameters(parser, 1);
    // As in runCommand, a parse error or a false bExec gives "" with no change of drive.
    if (!parameters || !bExec)
        return {};
    const QString& folder = parameters->at(0);
    // Noted before the drive changes, so it can be restored after both the append and the
    // parse-time run.
    const QString noted = fs::currentFolder();
    // A folder without a drive letter leaves the current drive as it is.
    if (HasDriveLetter(folder))
        fs::changeDrive(folder.at(0));
    const QString result = appendOrRun(parser, bExecAtParseTime, OP_DELDIR, *parameters,
                                       [](const QStringList& p) { return boolText(DeleteTree(p[0])); });
    if (HasDriveLetter(noted))
        fs::changeDrive(noted.at(0));
    // The folder is restored even when the drive was not changed.
    fs::changeFolder(noted);
    return result;
}

QString DoUnregDLL(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    // UnregDLL succeeds on a nonzero component result and RegDLL on a zero result, as the
    // registration wrappers define.
    return runBoolCommand(parser, bExec, bExecAtParseTime, OP_UNREGDLL, UnregisterDllFile);
}

QString DoRegDLL(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runBoolCommand(parser, bExec, bExecAtParseTime, OP_REGDLL, RegisterDllFile);
}

QString DoRegTLB(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runBoolCommand(parser, bExec, bExecAtParseTime, OP_REGTLB, RegisterTlb);
}

QString DoRegReadString(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runCommand(parser, bExec, bExecAtParseTime, OP_REGREADSTRING, 2,
                      [](const QStringList& p) { return ReadRegString(HKEY_LOCAL_MACHINE, p[0], p[1]); });
}

QString DoRegReadValue(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runCommand(parser, bExec, bExecAtParseTime, OP_REGREADVALUE, 2,
                      [](const QStringList& p) { return ReadRegDword(HKEY_LOCAL_MACHINE, p[0], p[1]); });
}

QString DoRegWriteString(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runCommand(parser, bExec, bExecAtParseTime, OP_REGWRITESTRING, 3, [](const QStringList& p) {
        // p[2] is the text written. WriteRegString creates any missing keys of the path.
        return boolText(WriteRegString(HKEY_LOCAL_MACHINE, p[0], p[1], p[2]));
    });
}

// The number is converted as soon as the command takes effect, so a text that is no number ends
// the parse also when the command stands as a statement.
QString DoRegWriteValue(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    const std::optional<QStringList> parameters = readParameters(parser, 3);
    if (!parameters || !bExec)
        return {};
    // Conversion happens once, before the append or run. The lambda captures the number, while
    // p[2] still goes into the instruction as text.
    const qint32 number = text::toScriptInt32(parameters->at(2));
    return appendOrRun(parser, bExecAtParseTime, OP_REGWRITEVALUE, *parameters, [number](const QStringList& p) {
        return boolText(WriteRegDword(HKEY_LOCAL_MACHINE, p[0], p[1], number));
    });
}

QString DoRegDelKey(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runCommand(parser, bExec, bExecAtParseTime, OP_REGDELKEY, 1,
                      [](const QStringList& p) { return DeleteRegKeyTree(HKEY_LOCAL_MACHINE, p[0]); });
}

QString DoIsRegKeyExists(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    // RegKeyExists takes the path only; its root is fixed inside it.
    return runBoolCommand(parser, bExec, bExecAtParseTime, OP_ISREGKEYEXISTS, RegKeyExists);
}

QString DoRegDelString(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    // Only the comma message differs from the standard set: it ends after the comma.
    static const ParameterErrors errors{QStringLiteral(": Expecting , "), QStringLiteral(": Expecting string parameter")};
    return runCommand(
        parser, bExec, bExecAtParseTime, OP_REGDELSTRING, 2,
        [](const QStringList& p) { return DeleteRegValue(HKEY_LOCAL_MACHINE, p[0], p[1]); }, errors);
}

QString DoRegCountSubNode(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runCommand(parser, bExec, bExecAtParseTime, OP_REGCOUNTSUBNODE, 1,
                      [](const QStringList& p) { return CountRegSubKeys(HKEY_LOCAL_MACHINE, p[0]); });
}

QString DoRd(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runBoolCommand(parser, bExec, bExecAtParseTime, OP_RD, RemoveDir);
}

QString DoCd(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runBoolCommand(parser, bExec, bExecAtParseTime, OP_CD, ChangeDir);
}

QString DoMd(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runBoolCommand(parser, bExec, bExecAtParseTime, OP_MD, MakeDirNow);
}

QString DoIsFileExists(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runBoolCommand(parser, bExec, bExecAtParseTime, OP_ISFILEEXISTS, FileExists);
}

QString DoIsDirExists(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runBoolCommand(parser, bExec, bExecAtParseTime, OP_ISDIREXISTS, DirExists);
}

QString DoMsgBox(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runCommand(parser, bExec, bExecAtParseTime, OP_MSGBOX, 1, [](const QStringList& p) {
        // MsgBox always gives the false text after the box is shown.
        ShowScriptMessage(p[0]);
        return boolText(false);
    });
}

QString DoXCopy(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runCommand(parser, bExec, bExecAtParseTime, OP_XCOPY, 2,
                      [](const QStringList& p) { return boolText(XCopyDir(p[0], p[1], false)); });
}

QString DoCopy(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runCommand(parser, bExec, bExecAtParseTime, OP_COPY, 2,
                      [](const QStringList& p) { return boolText(CopyOneFile(p[0], p[1])); });
}

QString DoAskYesNoDlg(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runBoolCommand(parser, bExec, bExecAtParseTime, OP_ASKYESNODLG, AskYesNo);
}

QString DoAskStringDlg(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    // AskStringDlg gives the entered text directly, not a Boolean.
    return runCommand(parser, bExec, bExecAtParseTime, OP_ASKSTRINGDLG, 2,
                      [](const QStringList& p) { return AskForString(p[0], p[1]); });
}

QString DoAskOKDlg(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runCommand(parser, bExec, bExecAtParseTime, OP_ASKOKDLG, 2,
                      [](const QStringList& p) { return boolText(AskOK(p[0], p[1])); });
}

QString DoUnregEXE(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runBoolCommand(parser, bExec, bExecAtParseTime, OP_UNREGEXE, UnregisterExe);
}

QString DoRegEXE(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runBoolCommand(parser, bExec, bExecAtParseTime, OP_REGEXE, RegisterExe);
}

QString DoRun(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    // Run always gives the false text, because RunProgramNow always returns false.
    return runCommand(parser, bExec, bExecAtParseTime, OP_RUN, 2,
                      [](const QStringList& p) { return boolText(RunProgramNow(p[0], p[1])); });
}

QString DoCreateTemp(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runBareCommand(parser, bExec, bExecAtParseTime, OP_GETTEMPWORKDIR,
                          [](const QStringList&) { return CreateTempWorkName(); });
}

QString DoWriteFile(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runCommand(parser, bExec, bExecAtParseTime, OP_WRITEFILE, 2,
                      [](const QStringList& p) { return WriteFileNow(p[0], p[1]); });
}

QString DoGetWinDir(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    return runBareCommand(parser, bExec, bExecAtParseTime, OP_GETWINDIR,
                          [](const QStringList&) { return GetWindowsDir(); });
}

QString DoIsFileWritable(CBriskParser& parser, bool bExec, bool bExecAtParseTime)
{
    // A custom missing-string message. The empty comma message is unused with one parameter.
    static const ParameterErrors errors{QString(), QStringLiteral(": Expecting File name as string parameter")};
    return runBoolCommand(parser, bExec, bExecAtParseTime, OP_ISFILEWRITABLE, CheckWritable, errors);
}
