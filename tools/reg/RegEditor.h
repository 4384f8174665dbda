#pragma once
// tandrel-reg, the registry editor for people and test fixtures: query, add, delete, export
// and import, with the command shapes of the reg command that Windows administrators know.

#include <QStringList>
#include <QTextStream>

namespace regtool {

// Runs one command line (the arguments after the program name); gives the exit code.
int run(const QStringList& arguments, QTextStream& out, QTextStream& err);

}  // namespace regtool
