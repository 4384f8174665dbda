#pragma once
// tandrel-runonce: runs, at boot, the commands left in the machine's RunOnce key. Each
// value is deleted before its command runs, so a command runs once even if the machine stops
// under it; a value that cannot be deleted is not run.

#include <QStringList>
#include <chrono>
#include <optional>

namespace runonce {

// How long one entry may run unless told otherwise; the whole run may take RunBoundFactor times
// an entry's bound.
inline constexpr std::chrono::seconds DefaultEntryBound {300};
inline constexpr int RunBoundFactor = 3;

// The entry bound that the arguments (--timeout SECONDS) or else the environment
// (TANDREL_RUNONCE_TIMEOUT) give, else the default; nothing when either is not a whole number of
// seconds from 1 up, or an argument is unknown.
std::optional<std::chrono::seconds> entryBound(const QStringList& arguments);

// The values present when it starts, in name order: delete, then run the command line and wait,
// at most `bound`; a command still running then is ended with what it started. Once the whole
// run has taken RunBoundFactor times `bound`, no further entry is started: those stay for the
// next run. Gives 0 when every command started and ended within its bound (also when there is
// nothing to run or no key), 1 otherwise; each failure is one line on standard error.
int run(std::chrono::seconds bound = DefaultEntryBound);

}  // namespace runonce
