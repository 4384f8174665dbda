#pragma once
// The switch that every program and tool answers with its usage: "--help" (also "-h" and "/?")
// as the first argument. The usage then goes to standard output and the exit status is 0; a
// command line that is not understood gets it on standard error with the program's own status.

#include <QStringList>

namespace proc {

// `arguments` are those after the program's name.
bool asksForUsage(const QStringList& arguments);

}  // namespace proc
