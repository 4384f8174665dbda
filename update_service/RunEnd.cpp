/*
 * Stores the run's exit status in one process-wide variable, set by noteRunEnd and read by runEnd.
 */
#include "update_service/RunEnd.h"

namespace sysrefresh {

namespace {
ExitStatus ended = ExitRuntimeError;
}

void noteRunEnd(ExitStatus status) { ended = status; }

ExitStatus runEnd() { return ended; }

}  // namespace sysrefresh
