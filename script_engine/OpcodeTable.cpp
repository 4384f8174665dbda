/*
 * Maps each opcode to a lambda that calls its action with the instruction's parameters; the run
 * loop looks the action up by opcode and gets null for an opcode with no entry. The table is built
 * once from one initializer list, and add can replace entries later. Only the RegDLL, UnregDLL,
 * XCopy and RegTLB entries pass their action's result to CheckStatementResult; every other entry
 * drops its result.
 */
#include "script_engine/OpcodeTable.h"

#include "platform/registry/Registry.h"
#include "platform/text/Numbers.h"
#include "script_engine/AskDialogs.h"
#include "script_engine/CopyActions.h"
#include "script_engine/FailedStatements.h"
#include "script_engine/FileActions.h"
#include "script_engine/FileRoutines.h"
#include "script_engine/FolderActions.h"
#include "script_engine/Opcodes.h"
#include "script_engine/RegistrationActions.h"
#include "script_engine/RegistryActions.h"
#include "script_engine/commands/CommandActions.h"

OpcodeTable::OpcodeTable(std::initializer_list<std::pair<qint32, OpAction>> entries)
    : actions_(entries)
{
}

void OpcodeTable::add(qint32 opcode, OpAction action)
{
    // QHash::insert overwrites the value of an existing key, so a second add for one opcode
    // replaces its action.
    actions_.insert(opcode, std::move(action));
}

const OpAction* OpcodeTable::find(qint32 opcode) const
{
    const auto it = actions_.constFind(opcode);
    // The pointer addresses the value inside the hash, and a later add may rehash it away; use it
    // before the table changes.
    return it == actions_.cend() ? nullptr : &it.value();
}

// Registry entries all work under HKEY_LOCAL_MACHINE, except RegDelKey, which gets only the key
// path.
OpcodeTable& opcodeTable()
{
    using registry::HKEY_LOCAL_MACHINE;
    // One entry per opcode, {OP_..., action}. OP_EXIT, 11, 12, OP_GETTEMPWORKDIR, OP_GETWINDIR,
    // OP_ISREGKEYEXISTS and OP_ISFILEWRITABLE have none: their instructions do nothing.
    static OpcodeTable table{
        {OP_RD, [](const Instruction& i) { RemoveDir(i.Param1); }},
        {OP_CD, [](const Instruction& i) { ChangeDir(i.Param1); }},
        {OP_MD, [](const Instruction& i) { MakeDirRun(i.Param1); }},
        {OP_REGDLL, [](const Instruction& i) { CheckStatementResult(i, RegisterDllFile(i.Param1)); }},
        {OP_DELFILE, [](const Instruction& i) { KillFile(i.Param1); }},
        {OP_DELCOMDLL,
         [](const Instruction& i) {
             // Unregisters before deleting, so the registration step still finds the file; its
             // result is dropped and KillFile runs either way.
             UnregisterDllFile(i.Param1);
             KillFile(i.Param1);
         }},
        {OP_DELDIR, [](const Instruction& i) { DeleteFolderAtRunTime(i.Param1); }},
        {OP_UNREGDLL, [](const Instruction& i) { CheckStatementResult(i, UnregisterDllFile(i.Param1)); }},
        {OP_UNREGEXE, [](const Instruction& i) { UnregisterExe(i.Param1); }},
        {OP_REGCOUNTSUBNODE, [](const Instruction& i) { CountRegSubKeys(HKEY_LOCAL_MACHINE, i.Param1); }},
        {OP_ISFILEEXISTS, [](const Instruction& i) { FileExists(i.Param1); }},
        {OP_ISDIREXISTS, [](const Instruction& i) { DirExists(i.Param1); }},
        {OP_MSGBOX, [](const Instruction& i) { ShowScriptMessage(i.Param1); }},
        {OP_XCOPY, [](const Instruction& i) { CheckStatementResult(i, XCopyDir(i.Param1, i.Param2, false)); }},
        {OP_COPY, [](const Instruction& i) { CopyOneFile(i.Param1, i.Param2); }},
        {OP_REGREADSTRING, [](const Instruction& i) { ReadRegString(HKEY_LOCAL_MACHINE, i.Param1, i.Param2); }},
        {OP_REGDELKEY, [](const Instruction& i) { DeleteOneRegKey(i.Param1); }},
        {OP_REGDELSTRING, [](const Instruction& i) { DeleteRegValue(HKEY_LOCAL_MACHINE, i.Param1, i.Param2); }},
        {OP_REGWRITESTRING,
         [](const Instruction& i) { WriteRegString(HKEY_LOCAL_MACHINE, i.Param1, i.Param2, i.Param3); }},
        {OP_REGWRITEVALUE,
         [](const Instruction& i) {
             // The third parameter arrives as text; text::toScriptInt32 turns it into the 32-bit
             // number that is written.
             WriteRegDword(HKEY_LOCAL_MACHINE, i.Param1, i.Param2, text::toScriptInt32(i.Param3));
         }},
        {OP_ASKYESNODLG, [](const Instruction& i) { AskYesNo(i.Param1); }},
        {OP_ASKSTRINGDLG, [](const Instruction& i) { AskForString(i.Param1, i.Param2); }},
        {OP_ASKOKDLG, [](const Instruction& i) { AskOK(i.Param1, i.Param2); }},
        {OP_SHELL, [](const Instruction& i) { RunShellCommand(i.Param1); }},
        {OP_REGREADVALUE, [](const Instruction& i) { ReadRegDword(HKEY_LOCAL_MACHINE, i.Param1, i.Param2); }},
        {OP_REGEXE, [](const Instruction& i) { RegisterExe(i.Param1); }},
        {OP_RUN, [](const Instruction& i) { RunProgramNow(i.Param1, i.Param2); }},
        {OP_WRITEFILE, [](const Instruction& i) { WriteFileNow(i.Param1, i.Param2); }},
        {OP_REGTLB, [](const Instruction& i) { CheckStatementResult(i, RegisterTlb(i.Param1)); }},
    };
    return table;
}
