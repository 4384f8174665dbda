#pragma once
// Statements that failed while the script went on: a parse error that was shown, and an XCopy,
// RegDLL, UnregDLL or RegTLB statement whose action gave false. The reading and the run go on as
// before, but each failure is told in one line on standard error ("nalto: Line n: ...") and the
// run cannot count as done. The assignment forms give their result to the script, which handles
// it: they are no failed statements.

#include "script_engine/Instruction.h"

#include <QString>

// The statement that the parse or the run is at, so that a failure deep in an action can name it.
void NoteStatementInHand(const InstructionSource& source);
const InstructionSource& StatementInHand();

// Tells "nalto: " and `text` (which starts with "Line n") and counts the failure.
void TellFailedStatement(const QString& text);
// Tells and counts a statement whose action gave false: its line, command and first parameter.
void CheckStatementResult(const Instruction& statement, bool succeeded);
// Whether a statement failed since the last ForgetFailedStatements.
bool StatementsFailed();
// A new script starts with nothing failed and no statement in hand.
void ForgetFailedStatements();
