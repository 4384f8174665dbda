#pragma once
// One instruction of the instruction list: an opcode and its parameters, macro references
// already expanded. Unused parameters are empty.

#include <QString>

struct Instruction {
    qint32 lOpCode = 0;
    QString Param1;
    QString Param2;
    QString Param3;
    QString Param4;
};
