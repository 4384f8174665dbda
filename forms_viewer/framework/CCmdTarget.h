#pragma once
// Commands by number: each target maps command ids to handlers and to update handlers that
// say whether a command is enabled. A command that no target handles is disabled. A target's
// OLE command map turns the command numbers of an OLE host into its own commands.

#include <cstdint>
#include <functional>
#include <unordered_map>

// What an update handler sets for one command.
class CCmdUI {
public:
    explicit CCmdUI(unsigned id) : m_nID(id) {}
    void Enable(bool enabled = true) { m_bEnabled = enabled; }
    bool IsEnabled() const { return m_bEnabled; }
    // A command shown as a check mark (a menu item, a toolbar button).
    void SetCheck(bool checked = true) { m_nCheck = checked ? 1 : 0; }
    // -1: the command is no check.
    int GetCheck() const { return m_nCheck; }

    const unsigned m_nID;

private:
    bool m_bEnabled = false;
    int m_nCheck = -1;
};

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // Runs the command (update null) or its update handler; false when this target and those
    // it routes to have neither. A command handler without an update handler is enabled.
    virtual bool OnCmdMsg(unsigned id, CCmdUI* update);
    // The command that an OLE command of the standard group stands for here; 0 when none.
    unsigned OleCommandOf(std::uint32_t oleCommand) const;

protected:
    void OnCommand(unsigned id, std::function<void()> handler) { commands_[id] = std::move(handler); }
    void OnUpdateCommandUI(unsigned id, std::function<void(CCmdUI&)> handler) { updates_[id] = std::move(handler); }
    void OnOleCommand(std::uint32_t oleCommand, unsigned commandId) { oleCommands_[oleCommand] = commandId; }

private:
    std::unordered_map<unsigned, std::function<void()>> commands_;
    std::unordered_map<unsigned, std::function<void(CCmdUI&)>> updates_;
    std::unordered_map<std::uint32_t, unsigned> oleCommands_;
};

// Runs a command through a target if it is enabled there; true when it ran.
bool RouteCommand(CCmdTarget& target, unsigned id);
// Whether a command is enabled through a target.
bool IsCommandEnabled(CCmdTarget& target, unsigned id);
