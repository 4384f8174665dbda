#pragma once
// One instruction of the instruction list: an opcode and its parameters, macro references
// already expanded, and where the script gave it. Unused parameters are empty.

#include <QString>

// Where an instruction was read: the line of its command word, and the command as written.
struct InstructionSource {
    qint32 line = 0;
    QString command;
};

struct Instruction {
    qint32 lOpCode = 0;
    QString Param1;
    QString Param2;
    QString Param3;
    QString Param4;
    InstructionSource source;
};
