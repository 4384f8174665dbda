#pragma once
// How the update run ended, which the program SysRefresh gives as its exit status when the
// helper form ends the service.

namespace sysrefresh {

enum ExitStatus : int {
    ExitRestartPrompt = 0,   // the run ended with the restart prompt
    ExitInstallFailed = 1,   // an installation failed (the "Upgrade aborted." box), or a batch item was refused
    ExitRuntimeError = 2,    // a run-time error ended the run
    ExitNoRun = 3,           // the document could not be read, or StartService failed
    ExitUsage = 4,           // an unknown class, or the wrong number of arguments
};

// Kept by the run, read when the service ends; a run that never noted its end counts as ended
// by a run-time error.
void noteRunEnd(ExitStatus status);
ExitStatus runEnd();

}  // namespace sysrefresh
