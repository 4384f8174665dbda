/*
 * Picks a done script's status: a failed statement outranks a refused registry write.
 */
#include "script_engine/ExitStatus.h"

#include "script_engine/FailedStatements.h"
#include "script_engine/RefusedWrites.h"

int ExitStatusOfADoneScript()
{
    if (StatementsFailed())
        return ExitStatementsFailed;
    return WriteWasRefused() ? ExitWriteRefused : ExitNormal;
}
