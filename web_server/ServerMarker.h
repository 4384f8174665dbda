#pragma once
// The machine-wide mark that a web server process has started a server: the named semaphore
// "QUORWebServer_PLOCK" (count 0, at most 1). The process that creates it keeps it until the
// process ends; a process that finds it already there leaves it alone. Nobody waits on it.

namespace web {

inline constexpr const char* ServerMarkName = "/QUORWebServer_PLOCK";

// Creates the mark unless it exists; a process makes at most one. Failures change nothing.
// Another name serves tests only.
void markServerProcess(const char* name = ServerMarkName);

// Whether the mark exists on this machine.
bool serverProcessMarked(const char* name = ServerMarkName);

}  // namespace web
