#pragma once
// Ending the program at once, with no message and no further clean-up: what a failed single-file
// copy (and the Exit command in an assignment) does. One place, so that tests can watch it from
// a child process.

[[noreturn]] void EndProgramAtOnce(int exitCode);
