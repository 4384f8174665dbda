/*
 * Keeps one process-wide record, made on first use, of the statement in hand and of whether any
 * statement failed; telling a failure sets the flag and writes the notice, and forgetting resets
 * both.
 */
#include "script_engine/FailedStatements.h"

#include "script_engine/Notices.h"

namespace {

struct Record {
    InstructionSource inHand;
    bool failed = false;
};

Record& record()
{
    static Record value;
    return value;
}

}  // namespace

void NoteStatementInHand(const InstructionSource& source)
{
    record().inHand = source;
}

const InstructionSource& StatementInHand()
{
    return record().inHand;
}

void TellFailedStatement(const QString& text)
{
    record().failed = true;
    WriteNotice(text);
}

void CheckStatementResult(const Instruction& statement, bool succeeded)
{
    if (succeeded)
        return;
    TellFailedStatement(QStringLiteral("Line %1: %2 failed: %3; the statements after it ran")
                            .arg(statement.source.line)
                            .arg(statement.source.command, statement.Param1));
}

bool StatementsFailed()
{
    return record().failed;
}

void ForgetFailedStatements()
{
    // Assigning a default Record empties the statement in hand and clears the flag.
    record() = {};
}
