#pragma once
// The instruction list that the parse fills, and the run loop that carries it out after the
// parse, behind the status dialog.

#include "script_engine/Instruction.h"

#include <QList>

class frmStatusDlg;

class CCodeGen {
public:
    // How the last run ended.
    enum class RunEnd { NotRun, Completed, Cancelled, Exited, ActionFailed };

    CCodeGen();

    // The first failure of a run: where the failing instruction was read, and the error's description.
    struct ActionFailure {
        InstructionSource source;
        QString description;
    };

    // Appends one instruction; gives true (-1).
    qint32 AddInst(qint32 lOpCode, const QString& Param1, const QString& Param2, const QString& Param3,
                   const QString& Param4, const InstructionSource& source = {});
    // Runs the list in order through the opcode table, showing progress on oStatus, until the
    // end, Cancel, OP_EXIT or the first action that raises. Gives 0.
    qint32 Execute(frmStatusDlg& oStatus);

    qint32 Count() const;
    const Instruction& InstructionAt(qint32 index) const;
    // The highest index the list has room for before it grows.
    qint32 UpperBound() const;
    RunEnd LastRunEnd() const;
    // What ended the last run when it ended by ActionFailed.
    const ActionFailure& LastFailure() const;

private:
    void GrowList();
    bool HasRoom() const;

    QList<Instruction> records_;   // indexes 0 to upperBound_
    qint32 count_ = 0;
    qint32 growBy_ = 500;
    qint32 upperBound_ = 500;
    RunEnd lastRunEnd_ = RunEnd::NotRun;
    ActionFailure lastFailure_;
};
