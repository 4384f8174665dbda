#pragma once
// The opcode table: the action that the run loop carries out for each opcode. An action
// completes or raises rt::RuntimeError. OP_EXIT has no entry: the run loop ends the run itself.

#include "script_engine/Instruction.h"

#include <QHash>
#include <functional>
#include <initializer_list>
#include <utility>

using OpAction = std::function<void(const Instruction& instruction)>;

class OpcodeTable {
public:
    OpcodeTable(std::initializer_list<std::pair<qint32, OpAction>> entries);

    // Adds or replaces the action of an opcode.
    void add(qint32 opcode, OpAction action);
    // The action of an opcode, or null when the table has none.
    const OpAction* find(qint32 opcode) const;

private:
    QHash<qint32, OpAction> actions_;
};

// The process's opcode table, filled with the script engine's actions.
OpcodeTable& opcodeTable();
