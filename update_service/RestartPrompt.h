#pragma once
// The restart prompt at the end of an update run without failure. It offers to restart the
// computer only where the machine names a command for that (TANDREL_REBOOT_COMMAND); otherwise
// it tells the user to restart.

namespace sysrefresh {

// Shows the prompt and, when the user answers Yes, starts the restart command without waiting
// for it. A command that cannot start is reported on standard error.
void ShowRestartPrompt();

}  // namespace sysrefresh
