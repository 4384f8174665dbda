#pragma once
// How a Brisk command reads its parameters and takes effect: strings separated by commas, each
// macro-expanded as it is read; then, when every enclosing condition holds, a statement appends
// its instruction and an assignment carries the command out at once and gives back its text.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class CBriskParser;

// The messages of the two parameter errors (after "Line " and the line number).
struct ParameterErrors {
    QString missingComma;
    QString missingString;
};
// The messages of every command that has no wording of its own, and of the shell statement.
const ParameterErrors& standardParameterErrors();

// Reads `count` parameters, a comma before each but the first. After the first error it
// reports it and gives nothing; the tokens read so far, the offending one included, stay read.
std::optional<QStringList> readParameters(CBriskParser& parser, int count,
                                          const ParameterErrors& errors = standardParameterErrors());

// What a command does in an assignment, with its parameters; gives the assignment's text.
using ParseTimeAction = std::function<QString(const QStringList& parameters)>;

// A command in effect: a statement appends an instruction with the opcode and the parameters
// (the rest empty) and gives ""; an assignment runs the action now and gives its text.
QString appendOrRun(CBriskParser& parser, bool bExecAtParseTime, qint32 opcode, const QStringList& parameters,
                    const ParseTimeAction& action);

// A whole command: reads its parameters, then, when bExec holds, appendOrRun.
QString runCommand(CBriskParser& parser, bool bExec, bool bExecAtParseTime, qint32 opcode, int parameterCount,
                   const ParseTimeAction& action, const ParameterErrors& errors = standardParameterErrors());
