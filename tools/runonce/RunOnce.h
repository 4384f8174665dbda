#pragma once
// tandrel-runonce: runs, at boot, the commands left in the machine's RunOnce key. Each
// value is deleted before its command runs, so a command runs once even if the machine stops
// under it; a value that cannot be deleted is not run.

namespace runonce {

// The values present when it starts, in name order: delete, then run the command line and wait.
// Gives 0 when every command started (also when there is nothing to run or no key), 1 otherwise;
// each failure is one line on standard error.
int run();

}  // namespace runonce
