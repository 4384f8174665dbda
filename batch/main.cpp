// KVBatch: see Batch.h.

#include "batch/Batch.h"

#include "platform/ui/Dialogs.h"

// Turns each command-line argument from the local 8-bit encoding into a string, sets up the UI
// application, and returns KVBatchMain's exit code.
int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    ui::initApplication(argc, argv);
    return Batch::KVBatchMain(arguments);
}
