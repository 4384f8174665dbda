// ZoViewerSvr [FILE] [switches]: the forms viewer, one instance a user; a later start hands its
// file or the shell's request to it. Exit status 0, or 1 when what was asked did not happen.

#include "forms_viewer/CZoViewerSvrApp.h"
#include "forms_viewer/Resources.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

namespace {

const char usage[] =
    "Usage: ZoViewerSvr [FILE] [switches]\n"
    "Opens FILE (a form .zdm, or rich text .rtf or report text .out) in the desktop's one viewer;\n"
    "a later start hands its file to the viewer that runs.\n"
    "\n"
    "  /p FILE                         print every page on the current printer and end\n"
    "  /pt FILE PRINTER DRIVER PORT    print on PRINTER (driver and port are not used) and end\n"
    "  /dde FILE, /dde /p FILE, /dde /pt FILE PRINTER DRIVER PORT\n"
    "                                  the desktop's open and print requests\n"
    "  /reg (last)                     register, show the empty window and end\n"
    "  /Unregister, /Unregserver       remove the registration and end\n"
    "  /Embedding, /Automation         register the file type and end\n"
    "  --help                          show this text\n"
    "\n"
    "Exit status: 0, or 1 when what was asked did not happen.\n";

bool asksForHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0)
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (asksForHelp(argc, argv)) {
        std::fputs(usage, stdout);
        return 0;
    }
    ui::initApplication(argc, argv);
    QCoreApplication::setApplicationVersion(res::version());
    CZoViewerSvrApp app(CZoViewerSvrApp::ParametersFrom(argc, argv));
    app.EndOnExitSignals();
    try {
        if (!app.InitInstance())
            return app.ExitInstance();
    } catch (const registry::StoreError& error) {
        // The start registers the program and reads its settings: without a usable store it
        // cannot start, and says which file it is.
        std::fprintf(stderr, "ZoViewerSvr: %s\n", error.what());
        return 1;
    }
    return app.Run();
}
