#include "script_engine/OpcodeTable.h"

#include "script_engine/Opcodes.h"

OpcodeTable::OpcodeTable(std::initializer_list<std::pair<qint32, OpAction>> entries)
    : actions_(entries)
{
}

void OpcodeTable::add(qint32 opcode, OpAction action)
{
    actions_.insert(opcode, std::move(action));
}

void OpcodeTable::remove(qint32 opcode)
{
    actions_.remove(opcode);
}

const OpAction* OpcodeTable::find(qint32 opcode) const
{
    const auto it = actions_.constFind(opcode);
    return it == actions_.cend() ? nullptr : &it.value();
}

OpcodeTable& opcodeTable()
{
    // One entry per opcode, {OP_..., action}.
    static OpcodeTable table{};
    return table;
}
