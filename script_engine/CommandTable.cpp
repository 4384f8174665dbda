#include "script_engine/CommandTable.h"

#include "script_engine/CBriskParser.h"

CommandTable::CommandTable(std::initializer_list<std::pair<QString, CommandHandler>> entries)
    : handlers_(entries)
{
}

void CommandTable::add(const QString& name, CommandHandler handler)
{
    handlers_.insert(name, std::move(handler));
}

void CommandTable::remove(const QString& name)
{
    handlers_.remove(name);
}

const CommandHandler* CommandTable::find(const QString& name) const
{
    const auto it = handlers_.constFind(name);
    return it == handlers_.cend() || !*it ? nullptr : &it.value();
}

QStringList CommandTable::names() const
{
    return handlers_.keys();
}

CommandTable& commandTable()
{
    // One entry per command, {name, handler}; a name without a handler reads nothing and does
    // nothing.
    static CommandTable table{};
    return table;
}
