#pragma once
// Component registration and program start for the script commands RegDLL, UnregDLL, RegTLB,
// RegEXE, UnregEXE, Run and DelComDLL and the shell statement. Each creates a system-tasks
// instance for its one call; a creation failure or a failing call raises, except in RegisterTlb.

#include <QString>

// True when the file exists (quotes ignored) and the component registered it (result 0). The
// file name goes to the component as given, quotes included.
bool RegisterDllFile(const QString& fileName);
// True when the file exists and the component unregistered it (result not 0).
bool UnregisterDllFile(const QString& fileName);
// True when the file exists and was registered as a type library; every failure gives false.
bool RegisterTlb(const QString& fileName);
// Runs an existing program with "/RegServer"; true when it existed.
bool RegisterExe(const QString& programFile);
// Runs an existing program with "/UnregServer"; always false.
bool UnregisterExe(const QString& programFile);
// Runs the program with the arguments, both without surrounding quotes; always false.
bool RunProgramNow(const QString& program, const QString& arguments);
// Runs the command (quotes stripped) through the command interpreter of the Windows folder.
void RunShellCommand(const QString& command);
