#pragma once
// Starting programs named by Windows-style paths.

#include <QString>
#include <QStringList>
#include <chrono>

namespace proc {

// Splits an argument text by the Windows command-line rules (blanks separate; double quotes
// group, and inside them a doubled quote is one quote; backslashes before a quote escape it in
// pairs; other backslashes are plain characters).
QStringList splitCommandLine(const QString& text);

// Starts `program` (a Windows-style or host path) with `arguments` (one text, split as above)
// in the current folder, waits for it to end and gives its exit status (-1 when it was killed).
// A bare name is looked for in the current folder, then on PATH. A command interpreter
// ("...\system32\cmd.exe /c TEXT", "C:\COMMAND.COM /c TEXT") runs TEXT through /bin/sh -c;
// without "/c" it runs /bin/sh on its own. Standard input, output and error are the caller's.
// Raises rt::RuntimeError naming the program when it cannot be started: 53 "File not found"
// when it is not there, 75 "Path/File access error" when it is there but cannot run.
int runAndWait(const QString& program, const QString& arguments);

// The same for one command line: the program is its first item (quoted or not), the rest are
// its arguments.
int runCommandLine(const QString& commandLine);

// How a bounded command ended: its exit status (-1 when killed), and whether it was ended
// because it ran longer than its bound.
struct Bounded {
    int status = -1;
    bool timedOut = false;
};
// How long an overdue command has to end on SIGTERM before it is killed.
inline constexpr std::chrono::milliseconds EndingGrace {5000};

// runCommandLine for a command that may run at most `limit`: it runs in a process group of its
// own, and when it is still running after `limit` the whole group is sent SIGTERM, then, after
// EndingGrace, SIGKILL. Raises as runAndWait does when it cannot start.
Bounded runCommandLineWithin(const QString& commandLine, std::chrono::milliseconds limit);

// The host path of a program that ships with the system: the one beside the running program,
// else the one on PATH; empty when there is neither.
QString companionProgram(const QString& name);

}  // namespace proc
