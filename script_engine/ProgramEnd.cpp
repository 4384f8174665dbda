#include "script_engine/ProgramEnd.h"

#include <cstdio>
#include <cstdlib>

void EndProgramAtOnce(int exitCode)
{
    // Whatever the program already wrote still reaches its reader; nothing else runs.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
