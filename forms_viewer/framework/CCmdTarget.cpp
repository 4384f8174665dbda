/*
 * Dispatches numbered commands from three maps that subclasses fill through OnCommand,
 * OnUpdateCommandUI and OnOleCommand. RouteCommand first asks OnCmdMsg whether the command is
 * enabled, and runs it only then. A command with no handler never runs, and neither does one that
 * its update handler leaves disabled.
 */
#include "forms_viewer/framework/CCmdTarget.h"

bool CCmdTarget::OnCmdMsg(unsigned id, CCmdUI* update)
{
    if (update) {
        if (const auto found = updates_.find(id); found != updates_.end()) {
            found->second(*update);
            return true;
        }
        if (commands_.count(id) != 0) {
            update->Enable(true);
            return true;
        }
        return false;
    }
    const auto found = commands_.find(id);
    if (found == commands_.end())
        return false;
    // A copy: the handler may replace the map's entries or end its own target's routing.
    const std::function<void()> handler = found->second;
    handler();
    return true;
}

unsigned CCmdTarget::OleCommandOf(std::uint32_t oleCommand) const
{
    const auto found = oleCommands_.find(oleCommand);
    return found == oleCommands_.end() ? 0 : found->second;
}

bool IsCommandEnabled(CCmdTarget& target, unsigned id)
{
    // Starts disabled, so an update handler that never calls Enable keeps the command off.
    CCmdUI update(id);
    return target.OnCmdMsg(id, &update) && update.IsEnabled();
}

bool RouteCommand(CCmdTarget& target, unsigned id)
{
    return IsCommandEnabled(target, id) && target.OnCmdMsg(id, nullptr);
}
