#pragma once
// The run log's last line when SIGTERM, SIGINT or SIGHUP ends a run: it names the signal and the
// case in progress, and the process then ends by that signal as it would have anyway. Nothing
// else is done on the way out: a report or case file being written is a save file that replaces
// its target only once whole, so every output stays whole.

#include <QString>

namespace RunSignals {

// From now on the three signals write the line (when a log is open) before they end the process.
// A signal that the process was started to ignore stays ignored.
void install();
// The open run log's file descriptor, or -1 when no log is open.
void setLog(int fd);
// The work in progress that the line names ("case 3 of batch - Cases, Policy=P3"); empty text
// when no case is in progress.
void setWork(const QString& work);

}  // namespace RunSignals
