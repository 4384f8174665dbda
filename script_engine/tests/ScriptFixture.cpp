/*
 * Sets up each script-engine test and gives it helpers for writing, parsing and inspecting
 * scripts. SetUp resets the drives, registers the tokenizer class, answers every dialog with
 * Button::None and adds three command handlers plus one word with no handler. Each handler records
 * its call in handlerCalls and then reads its string parameter. With bExec false it only parses;
 * at parse time it gives a value, throws or ends the program; otherwise it appends an instruction.
 * TearDown removes the dialog answerer that SetUp installed.
 */
#include "script_engine/tests/ScriptFixture.h"

#include "components/script_tokenizer/ScriptTokenizer.h"
#include "platform/fs/Drives.h"
#include "platform/ui/Dialogs.h"
#include "script_engine/CommandTable.h"
#include "script_engine/ExitStatus.h"
#include "script_engine/Opcodes.h"
#include "script_engine/ProgramEnd.h"

#include <QDir>

namespace {

// Reads one string parameter as the command handlers do; false after the parse error.
bool readParameter(CBriskParser& parser, QString& parameter)
{
    // Fails unless the next token is a string, so a missing or non-string argument is reported as
    // a parse error.
    if (parser.NextToken() != TK_STRING) {
        parser.ReportParseError(QStringLiteral(": Expecting string parameter"));
        return false;
    }
    // Macros in the string are expanded here, so the handlers receive the expanded text.
    parameter = parser.ExpandText(parser.GetTokenText());
    return true;
}

}  // namespace

void ScriptFixture::SetUp()
{
    // Resetting the drives keeps files written by an earlier test out of this one.
    fs::resetDrives();
    com::registerBuiltinClass(ScriptTokenizer::classInfo());
    // Because every dialog gets Button::None, no test waits on a message box.
    ui::installTestAnswerer([](const ui::DialogEvent&) { return ui::Button::None; });
    // The lambda captures this, so every handler writes to this fixture's handlerCalls.
    const auto log = [this](const char* name, bool bExec, bool bExecAtParseTime) {
        handlerCalls << QStringLiteral("%1 %2 %3").arg(QLatin1StringView(name)).arg(bExec).arg(bExecAtParseTime);
    };
    commandTable().add(QStringLiteral("Note"), [log](CBriskParser& parser, bool bExec, bool bExecAtParseTime) {
        log("Note", bExec, bExecAtParseTime);
        QString text;
        // Without a valid parameter, or when only parsing, the handler returns an empty result and
        // adds no instruction.
        if (!readParameter(parser, text) || !bExec)
            return QString();
        if (!bExecAtParseTime) {
            parser.AddInst(OP_NOTE, text);
            return QString();
        }
        return QStringLiteral("note:") + text;
    });
    commandTable().add(QStringLiteral("Fail"), [log](CBriskParser& parser, bool bExec, bool bExecAtParseTime) {
        log("Fail", bExec, bExecAtParseTime);
        QString text;
        if (!readParameter(parser, text) || !bExec)
            return QString();
        if (bExecAtParseTime)
            throw rt::RuntimeError(5, text);
        parser.AddInst(OP_FAIL, text);
        return QString();
    });
    commandTable().add(QStringLiteral("Quit"), [log](CBriskParser& parser, bool bExec, bool bExecAtParseTime) {
        log("Quit", bExec, bExecAtParseTime);
        // Quit reads no parameter, so its call is logged before any token is read.
        if (bExec && bExecAtParseTime)
            EndProgramAtOnce(ExitEndedAtOnce);
        if (bExec)
            parser.AddInst(OP_EXIT);
        return QString();
    });
    // A null handler puts the word in the table without anything to call.
    commandTable().add(QStringLiteral("UnregDLLDir"), nullptr);
}

void ScriptFixture::TearDown()
{
    ui::removeTestAnswerer();
}

QString ScriptFixture::writeScript(const QByteArray& text, const QString& name)
{
    env.writeFile(QDir(env.drive(u'C')).filePath(name), text);
    return QStringLiteral("C:\\") + name;
}

std::unique_ptr<CBriskParser> ScriptFixture::parse(const QByteArray& text)
{
    auto parser = std::make_unique<CBriskParser>();
    parser->Parse(writeScript(text));
    return parser;
}

QStringList ScriptFixture::instructions(const CBriskParser& parser)
{
    QStringList list;
    const CCodeGen& code = parser.CodeGen();
    for (qint32 i = 0; i < code.Count(); ++i) {
        const Instruction& record = code.InstructionAt(i);
        QStringList fields{QString::number(record.lOpCode), record.Param1, record.Param2, record.Param3, record.Param4};
        // Trailing empty parameters are dropped but the opcode and Param1 always stay:
        // {100,"hi","","",""} becomes "100:hi" and {101,"","","",""} becomes "101:".
        while (fields.size() > 2 && fields.back().isEmpty())
            fields.removeLast();
        list << fields.join(u':');
    }
    return list;
}

QStringList ScriptFixture::messages()
{
    QStringList list = ui::transcript();
    for (QString& line : list)
        line.chop(QStringLiteral(" -> OK").size());
    return list;
}
