#pragma once
// The machine-wide mark that a web server process has started a server: the named semaphore
// "QUORWebServer_PLOCK" (count 0, at most 1). The process that makes it keeps it until the
// process ends (std::exit or std::quick_exit), holding a lock on it all the while; a process that
// finds it locked leaves it alone. A mark that holds no lock was left by a process that ended
// without removing it (killed, crashed): the next start takes it over as its own. Nobody waits on
// it.

namespace web {

inline constexpr const char* ServerMarkName = "/QUORWebServer_PLOCK";

// Makes the mark, or takes over one whose maker has gone; a process holds each name at most
// once. Failures change nothing. Other names serve tests only.
void markServerProcess(const char* name = ServerMarkName);

// Whether the mark exists on this machine.
bool serverProcessMarked(const char* name = ServerMarkName);

}  // namespace web
