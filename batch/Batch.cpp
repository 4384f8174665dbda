/*
 * Starts the program. KVBatchMain answers a usage request, registers the batch class and the
 * common dialog as built-ins, and lets the component system handle a server switch. It then
 * rejects any argument other than an Embedding switch and calls Main. Main installs the run
 * signals, runs one cBatch and turns its outcome into an exit status.
 */
#include "batch/Batch.h"

#include "batch/RunSignals.h"
#include "batch/cBatch.h"

#include "components/common_dialog/CommonDialog.h"
#include "platform/com/Com.h"
#include "platform/process/UsageSwitch.h"
#include "platform/text/Numbers.h"
#include "platform/ui/Dialogs.h"

#include <cstdio>

namespace Batch {

namespace {

const QString programTitle = QStringLiteral("KVBatch");
const char usage[] = "usage: KVBatch [/RegServer | /UnregServer]\n";

bool isEmbeddingSwitch(const QString& argument)
{
    return argument.compare(QLatin1String("-Embedding"), Qt::CaseInsensitive) == 0
        || argument.compare(QLatin1String("/Embedding"), Qt::CaseInsensitive) == 0;
}

}  // namespace

int Main()
{
    RunSignals::install();
    cBatch batch;
    try {
        batch.Process();
    } catch (const rt::RuntimeError& error) {
        ui::messageBox({programTitle,
                        QStringLiteral("Run-time error '%1':\n\n%2").arg(error.number()).arg(error.description()),
                        ui::Buttons::Ok, ui::Icon::Critical});
        return ExitRunEnded;
    }
    return batch.RunFailed() ? ExitBatchFailed : ExitSucceeded;
}

int KVBatchMain(const QStringList& arguments)
{
    // arguments.mid(1) drops the program's name, so every check sees only the switches.
    if (proc::asksForUsage(arguments.mid(1))) {
        std::fputs(usage, stdout);
        return ExitSucceeded;
    }
    com::registerBuiltinClass(cBatch::classInfo());
    CommonDialog::registerBuiltin();
    // A status of zero or more ends the program with that status; a negative one lets the start go
    // on to the argument check and the run.
    if (const int status = com::handleServerSwitch(arguments.mid(1), {cBatch::classInfo()}); status >= 0)
        return status;
    for (const QString& argument : arguments.mid(1)) {
        if (!isEmbeddingSwitch(argument)) {
            std::fprintf(stderr, "KVBatch: unknown argument %s\n%s", qPrintable(argument), usage);
            return ExitRunEnded;
        }
    }
    return Main();
}

qint32 ToLong(const QString& text)
{
    // A single blank counts as zero, as empty text does; any other text, even two blanks, goes to
    // toInt32.
    if (text.isEmpty() || text == QLatin1String(" "))
        return 0;
    return text::toInt32(text);
}

}  // namespace Batch
