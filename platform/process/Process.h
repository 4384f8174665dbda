#pragma once
// Starting programs named by Windows-style paths.

#include <QString>
#include <QStringList>

namespace proc {

// Splits an argument text by the Windows command-line rules (blanks separate; double quotes
// group; backslashes before a quote escape it in pairs).
QStringList splitCommandLine(const QString& text);

// Starts `program` (a Windows-style or host path) with `arguments` (one text, split as above)
// in the current folder, waits for it to end and gives its exit status. A command interpreter
// ("...\system32\cmd.exe /c TEXT", "C:\COMMAND.COM /c TEXT") runs TEXT through /bin/sh -c.
// Raises rt::RuntimeError 53 naming the program when it cannot be started.
int runAndWait(const QString& program, const QString& arguments);

// The same for one command line: the program is its first item (quoted or not), the rest are
// its arguments.
int runCommandLine(const QString& commandLine);

}  // namespace proc
