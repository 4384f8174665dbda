/*
 * Holds the instructions that the parse appends in a list that grows 500 slots at a time, then
 * runs them in order, passing each opcode to the opcode table while the status dialog shows
 * progress and offers Cancel. Each run first sets lastRunEnd_ to Completed, and a cancel, an
 * OP_EXIT or a raised runtime error overwrites it. After a raise, lastFailure_ holds the failing
 * instruction's source and the error text.
 */
#include "script_engine/CCodeGen.h"

#include "platform/error/RuntimeError.h"
#include "platform/ui/Dialogs.h"
#include "script_engine/FailedStatements.h"
#include "script_engine/OpcodeTable.h"
#include "script_engine/Opcodes.h"
#include "script_engine/frmStatusDlg.h"

CCodeGen::CCodeGen()
{
    // With upperBound_ at 500, the list starts with 501 slots, indexes 0 to 500.
    records_.resize(upperBound_ + 1);
}

void CCodeGen::GrowList()
{
    upperBound_ += growBy_;
    records_.resize(upperBound_ + 1);
}

bool CCodeGen::HasRoom() const
{
    // count_ is the next free index, so there is room while it is at most upperBound_. For
    // example, the 502nd instruction finds count_ at 501, and the list grows to an upper bound of
    // 1000 with 1001 slots.
    return count_ <= upperBound_;
}

qint32 CCodeGen::AddInst(qint32 lOpCode, const QString& Param1, const QString& Param2, const QString& Param3,
                         const QString& Param4, const InstructionSource& source)
{
    if (!HasRoom())
        GrowList();
    records_[count_] = {lOpCode, Param1, Param2, Param3, Param4, source};
    ++count_;
    return -1;
}

qint32 CCodeGen::Execute(frmStatusDlg& oStatus)
{
    lastRunEnd_ = RunEnd::Completed;
    qint32 i = 0;
    try {
        oStatus.SetProgressMin(0);
        // The maximum is one past count_, and the loop sets at most count_ - 1, so the bar never
        // shows full while instructions run.
        oStatus.SetProgressMax(count_ + 1);
        oStatus.showPainted();
        for (; i < count_; ++i) {
            oStatus.SetProgressValue(i);
            if (oStatus.IsCancelled()) {
                lastRunEnd_ = RunEnd::Cancelled;
                break;
            }
            ui::processEvents();
            const Instruction record = records_.at(i);
            // The statement is noted before the OP_EXIT check and before its action runs.
            NoteStatementInHand(record.source);
            if (record.lOpCode == OP_EXIT) {
                lastRunEnd_ = RunEnd::Exited;
                break;
            }
            if (const OpAction* action = opcodeTable().find(record.lOpCode))
                (*action)(record);
            ui::processEvents();
        }
    } catch (const rt::RuntimeError& error) {
        lastRunEnd_ = RunEnd::ActionFailed;
        // i has not advanced past the failing instruction. It equals count_ only if the raise came
        // from the dialog calls when the list is empty, and then no source is recorded.
        lastFailure_ = {i < count_ ? records_.at(i).source : InstructionSource{}, error.description()};
    }
    return 0;
}

qint32 CCodeGen::Count() const
{
    return count_;
}

const Instruction& CCodeGen::InstructionAt(qint32 index) const
{
    return records_.at(index);
}

qint32 CCodeGen::UpperBound() const
{
    return upperBound_;
}

CCodeGen::RunEnd CCodeGen::LastRunEnd() const
{
    return lastRunEnd_;
}

const CCodeGen::ActionFailure& CCodeGen::LastFailure() const
{
    return lastFailure_;
}
