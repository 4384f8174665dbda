// nalto: runs the Brisk script that its command line names.

#include "components/script_tokenizer/ScriptTokenizer.h"
#include "components/system_tasks/SystemTasks.h"
#include "platform/com/Com.h"
#include "platform/fs/TransientFiles.h"
#include "platform/ui/Dialogs.h"
#include "script_engine/MainModule.h"

int main(int argc, char** argv)
{
    // Ended by a signal, nalto leaves neither the plain text of an encoded script nor a copy in
    // progress behind.
    fs::deleteTransientFilesOnSignals();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    ui::initApplication(argc, argv);
    com::registerBuiltinClass(ScriptTokenizer::classInfo());
    com::registerBuiltinClass(SystemTasks::classInfo());
    return Main(arguments);
}
