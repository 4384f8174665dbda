#pragma once
// For tests: the program's event loop, run until the code under test ends it with
// QCoreApplication::exit, and bounded in time. The bound is a timer owned by the call, so it
// goes with it and can never end an event loop of a later test.

#include <chrono>

namespace testing_support {

// The status given when the bound passed before the code under test ended the loop.
inline constexpr int EventLoopTimedOut = -99;

// Runs QCoreApplication::exec(); gives the status the code under test passed to exit(), or
// EventLoopTimedOut.
int execUntilExit(std::chrono::milliseconds bound = std::chrono::seconds(60));

}  // namespace testing_support
