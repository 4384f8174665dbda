#pragma once
// The exit statuses of the program nalto.

// Only 0 tells a caller (the setup player among them) that the whole script was read and run.
enum ExitStatus : int {
    ExitNormal = 0,            // the script was read and run to its end, or ended by Exit (also in an assignment)
    ExitError = 1,             // start-up's error path showed the "Error " box, or the parse was abandoned
    ExitActionFailed = 2,      // a failing action ended the run
    ExitNoScript = 3,          // no script to run (a missing file, a folder, a hidden file, no path, --help)
    ExitEndedAtOnce = 4,       // a failed single-file copy ended the program at once
    ExitReadingStopped = 5,    // a malformed assignment or shell statement stopped the reading
    ExitCancelled = 6,         // Cancel on the progress dialog ended the run
    ExitWriteRefused = 7,      // otherwise done, but the registry store refused a write for lack of rights
    ExitStatementsFailed = 8,  // read and run past a shown parse error or a statement that gave false
};

// The status of a script that was read and run to its end, or ended by Exit: 0 unless a
// statement failed on the way (8) or the registry store refused a write (7), in that order.
int ExitStatusOfADoneScript();
