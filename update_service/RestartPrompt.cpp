#include "update_service/RestartPrompt.h"

#include "platform/process/Process.h"
#include "platform/ui/Dialogs.h"

#include <QProcess>
#include <cstdio>

namespace sysrefresh {

void ShowRestartPrompt()
{
    // Split as Windows splits a command line, and started without a shell.
    const QStringList command = proc::splitCommandLine(qEnvironmentVariable("TANDREL_REBOOT_COMMAND"));
    ui::MessageBoxSpec box;
    box.title = QStringLiteral("System Restart");
    if (command.isEmpty()) {
        box.text = QStringLiteral("Restart the computer to finish the system update.");
        box.icon = ui::Icon::Information;
        ui::messageBox(box);
        return;
    }
    box.text = QStringLiteral("Restart the computer now to finish the system update?");
    box.buttons = ui::Buttons::YesNo;
    box.icon = ui::Icon::Question;
    box.defaultButton = 1;  // No: a run with nobody at the screen never restarts the machine
    if (ui::messageBox(box) != ui::Button::Yes)
        return;
    if (!QProcess::startDetached(command.first(), command.mid(1)))
        std::fprintf(stderr, "SysRefresh: cannot start the restart command %s\n", qPrintable(command.first()));
}

}  // namespace sysrefresh
