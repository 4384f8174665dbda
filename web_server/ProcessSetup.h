#pragma once
// What a program that runs web servers sets for its whole process, once, at its start. The
// server's classes change nothing process-wide themselves: a program that uses them decides.

namespace web {

// SIGPIPE is ignored, unless something in the process handles it already. Files larger than the
// server keeps in memory are sent with sendfile, which, unlike send, takes no flag that keeps the
// signal away: without this, a client that leaves while such a file is sent to it ends the whole
// process rather than its own connection. Child processes started afterwards inherit it.
void ignoreBrokenPipes();

// The soft limit on open descriptors is raised to the hard limit (2^20 when that is unlimited):
// each connection takes one, and the common soft limit of 1024 would cap a server far below
// what it can serve.
void raiseDescriptorLimit();

}  // namespace web
