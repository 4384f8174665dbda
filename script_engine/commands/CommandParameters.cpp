/*
 * Reads a command's string parameters from the token stream. Then it either appends the command as
 * an instruction or runs it at once; runCommand chains the two steps. A parse error is reported
 * through the parser and stops before any action or instruction.
 */
#include "script_engine/commands/CommandParameters.h"

#include "components/script_tokenizer/IScriptTokenizer.h"
#include "script_engine/CBriskParser.h"

const ParameterErrors& standardParameterErrors()
{
    static const ParameterErrors errors{QStringLiteral(": Expecting , after parameter"),
                                        QStringLiteral(": Expecting string parameter")};
    return errors;
}

std::optional<QStringList> readParameters(CBriskParser& parser, int count, const ParameterErrors& errors)
{
    QStringList parameters;
    for (int i = 0; i < count; ++i) {
        // Parameters after the first need a comma token before them, and this NextToken consumes
        // that comma.
        if (i > 0 && parser.NextToken() != TK_COMMA) {
            parser.ReportParseError(errors.missingComma);
            return std::nullopt;
        }
        if (parser.NextToken() != TK_STRING) {
            parser.ReportParseError(errors.missingString);
            return std::nullopt;
        }
        // Each parameter is macro-expanded as it is read, so instructions carry the expanded text.
        parameters << parser.ExpandText(parser.GetTokenText());
    }
    return parameters;
}

QString appendOrRun(CBriskParser& parser, bool bExecAtParseTime, qint32 opcode, const QStringList& parameters,
                    const ParseTimeAction& action)
{
    if (bExecAtParseTime)
        return action(parameters);
    // The instruction has three text slots. value() gives an empty QString for a missing
    // parameter, so a one-parameter command fills only the first slot.
    parser.AddInst(opcode, parameters.value(0), parameters.value(1), parameters.value(2), QString());
    return {};
}

QString runCommand(CBriskParser& parser, bool bExec, bool bExecAtParseTime, qint32 opcode, int parameterCount,
                   const ParseTimeAction& action, const ParameterErrors& errors)
{
    const std::optional<QStringList> parameters = readParameters(parser, parameterCount, errors);
    if (!parameters || !bExec)
        return {};
    return appendOrRun(parser, bExecAtParseTime, opcode, *parameters, action);
}
