#pragma once
// The command table: every Brisk command by its name (compared exactly, with case). A handler
// reads the command's parameters through the parser, then, when bExec holds, appends the
// command's instruction or, when bExecAtParseTime holds, carries it out now and gives back its
// text. A name may have no handler: it is a command word that does nothing.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <utility>

class CBriskParser;

using CommandHandler = std::function<QString(CBriskParser& parser, bool bExec, bool bExecAtParseTime)>;

class CommandTable {
public:
    CommandTable(std::initializer_list<std::pair<QString, CommandHandler>> entries);

    // Adds or replaces a command.
    void add(const QString& name, CommandHandler handler);
    // The handler of a command, or null when the table has no such name or the name has none.
    const CommandHandler* find(const QString& name) const;
    // Every name, for the tokenizer, which takes these words for commands.
    QStringList names() const;

private:
    QHash<QString, CommandHandler> handlers_;
};

// The process's command table, filled with the script engine's commands.
CommandTable& commandTable();
