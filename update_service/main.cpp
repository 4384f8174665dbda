// SysRefresh: see SysRefreshMain.h.

#include "platform/fs/TransientFiles.h"
#include "platform/http/HttpGet.h"
#include "platform/ui/Dialogs.h"
#include "update_service/SysRefreshMain.h"

int main(int argc, char** argv)
{
    http::keepReadBuffersInTheHeap();   // the setup player and its packages are downloaded here
    fs::deleteTransientFilesOnSignals();  // a package copy in TEMP goes with a run that is ended
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    ui::initApplication(argc, argv);
    return sysrefresh::SysRefreshMain(arguments);
}
