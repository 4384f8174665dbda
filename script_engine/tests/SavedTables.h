#pragma once
// For the script engine's tests: the process's command and opcode tables as they were when the
// object was made, given back when it goes, so that what a test added or replaced (with handlers
// that may point into the test) is gone before the next test of the same program.

#include "script_engine/CommandTable.h"
#include "script_engine/OpcodeTable.h"

class SavedTables {
public:
    SavedTables() : commands_(commandTable()), opcodes_(opcodeTable()) {}
    ~SavedTables()
    {
        commandTable() = commands_;
        opcodeTable() = opcodes_;
    }
    SavedTables(const SavedTables&) = delete;
    SavedTables& operator=(const SavedTables&) = delete;

private:
    CommandTable commands_;
    OpcodeTable opcodes_;
};
