#pragma once
// The exit statuses of the program nalto.

enum ExitStatus : int {
    ExitNormal = 0,          // the run ended normally, by Exit (also in an assignment) or by Cancel
    ExitError = 1,           // start-up's error path showed the "Error " box, or the parse was abandoned
    ExitActionFailed = 2,    // a failing action ended the run
    ExitNoScript = 3,        // the script file does not exist
    ExitEndedAtOnce = 4,     // a failed single-file copy ended the program at once
};
