#pragma once
// Start-up of the script engine: one script per start, named by the command line.

#include "script_engine/ExitStatus.h"

#include <QStringList>

// Runs the script that the arguments (everything after the program name) name and gives the
// exit status. The arguments are joined with single blanks; one pair of double quotes around
// the whole is removed; a relative name is taken in the process's working folder.
int Main(const QStringList& arguments);
// Unloads (closes) every top-level window.
void UnloadAllForms();
