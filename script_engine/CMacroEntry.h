#pragma once
// One macro of the macro table: its name and its text.

#include <QString>

struct CMacroEntry {
    QString MacroName;
    QString MacroText;
};
