#include "script_engine/MainModule.h"

#include "platform/error/RuntimeError.h"
#include "platform/fs/Drives.h"
#include "platform/registry/Registry.h"
#include "platform/text/Quotes.h"
#include "platform/text/VbString.h"
#include "platform/ui/Dialogs.h"
#include "script_engine/CBriskParser.h"
#include "script_engine/CFileEncoder.h"
#include "script_engine/FailedStatements.h"
#include "script_engine/FileRoutines.h"
#include "script_engine/Notices.h"
#include "script_engine/ProgramEnd.h"
#include "script_engine/RefusedWrites.h"
#include "script_engine/frmStatusDlg.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <cmath>
#include <optional>

namespace {

// Centred horizontally, 200 twips above the vertical centre.
void placeFirstStatusDialog()
{
    const QSize screen = ui::screenSizeTwips();
    statusDialogPosition() = {
        static_cast<qint32>(std::nearbyint(screen.width() / 2.0 - frmStatusDlg::ClientWidth / 2.0)),
        static_cast<qint32>(std::nearbyint(screen.height() / 2.0 - frmStatusDlg::ClientHeight / 2.0 - 200)),
    };
}

// The script path that the command line names. A relative name ("ok.brs", "sub\ok.brs") names
// a file in the folder where the program was started, as on any command line, whether a drive
// covers that folder or not: it is completed before the drives are first used, which may move
// the process to a drive's root.
QString scriptPathOf(const QStringList& arguments)
{
    const QString text = text::withoutQuotes(arguments.join(u' '));
    if (text.isEmpty() || fs::startsWithDrive(text) || text.startsWith(u'/') || text.startsWith(u'\\'))
        return text;
    const QString relative = QString(text).replace(u'\\', u'/');
    return fs::toWindowsPath(QDir::cleanPath(QDir::current().absoluteFilePath(relative)));
}

bool isEncodedScript(const QString& path)
{
    return text::toUpper(text::right(path, 4)) == QLatin1StringView(".YRB");
}

// Only a plain file (or a link to one) is read as a script: a pipe or a device would keep the
// reading waiting, or never end.
bool isPlainFile(const QString& path)
{
    return QFileInfo(fs::toHostPath(path)).isFile();
}

// Why the command text names no script that can run.
QString whyNoScript(const QString& commandText)
{
    const QFileInfo file(fs::toHostPath(commandText));
    if (file.isDir())
        return QStringLiteral("is a folder");
    if (!file.exists())
        return QStringLiteral("no such file");
    if (file.fileName().startsWith(u'.'))
        return QStringLiteral("is a hidden file");
    return QStringLiteral("is not a plain file");
}

// How the script's reading and run ended: the end of the run first, then the end of the reading,
// then the statements that failed, then the writes that the registry store refused.
int exitStatusOf(const CBriskParser& parser)
{
    switch (parser.CodeGen().LastRunEnd()) {
    case CCodeGen::RunEnd::ActionFailed:
        return ExitActionFailed;
    case CCodeGen::RunEnd::Cancelled:
        return ExitCancelled;
    case CCodeGen::RunEnd::NotRun:
    case CCodeGen::RunEnd::Completed:
    case CCodeGen::RunEnd::Exited:
        break;
    }
    if (parser.ReadingStopped())
        return ExitReadingStopped;
    return ExitStatusOfADoneScript();
}

// Unattended, nobody sees the run end: the log learns which statement ended it.
void tellWhereTheRunEnded(const CCodeGen::ActionFailure& failure)
{
    WriteNotice(QStringLiteral("Line %1: %2 failed: %3; the statements after it did not run")
                    .arg(failure.source.line)
                    .arg(failure.source.command, failure.description));
}

// The error path: the error's description in the "Error " box, then every window unloaded.
int endWithError(const QString& description)
{
    ui::messageBox({QStringLiteral("Error "), description});
    UnloadAllForms();
    return ExitError;
}

}  // namespace

void UnloadAllForms()
{
    for (QWidget* form : QApplication::topLevelWidgets())
        form->close();
}

int Main(const QStringList& arguments)
{
    if (arguments == QStringList{QStringLiteral("--help")}) {
        WriteUsage();
        return ExitNoScript;
    }
    ForgetRefusedWrites();
    ForgetFailedStatements();
    try {
        placeFirstStatusDialog();
        const QString commandText = scriptPathOf(arguments);
        auto parser = std::make_unique<CBriskParser>();
        if (!FileExists(commandText) || !isPlainFile(commandText)) {
            if (commandText.isEmpty())
                WriteUsage();
            else
                WriteNotice(QStringLiteral("cannot run %1: %2").arg(commandText, whyNoScript(commandText)));
            parser.reset();
            UnloadAllForms();
            return ExitNoScript;
        }
        QString scriptPath = commandText;
        // Deleted on every way out, the error path and the ends at once included.
        std::optional<DecodedScriptCopy> decoded;
        if (isEncodedScript(commandText)) {
            QString whyNoTempFile;
            decoded.emplace(MakeTempFileName(&whyNoTempFile));
            // Without its private copy the script cannot be decoded: the error names the folder.
            if (decoded->path().isEmpty())
                throw rt::RuntimeError(rt::err::PathFileAccessError, whyNoTempFile);
            scriptPath = decoded->path();
            CFileEncoder().Decrypt(commandText, scriptPath);
        }
        if (FileExists(scriptPath)) {
            parser->OpenScript(scriptPath);
            // The tokenizer holds the text now: the plain copy goes before anything of it runs.
            decoded.reset();
            parser->Start();
            parser->Execute();
        }
        const int status = exitStatusOf(*parser);
        if (status == ExitActionFailed && ui::mode() == ui::Mode::Unattended)
            tellWhereTheRunEnded(parser->CodeGen().LastFailure());
        parser.reset();
        decoded.reset();
        UnloadAllForms();
        return status;
    } catch (const ParseAbandoned&) {
        // The parse error box has said why; the script did not run.
        UnloadAllForms();
        return ExitError;
    } catch (const rt::RuntimeError& error) {
        return endWithError(error.description());
    } catch (const registry::StoreError& error) {
        // A registry store that cannot be used fails every registry command: the script cannot
        // do its work, during the parse or the run, and the user is told which file it is.
        return endWithError(QString::fromUtf8(error.what()));
    }
}
