// ZoViewerSvr [FILE] [switches]: the forms viewer, one instance a user; a later start hands its
// file or the shell's request to it. Exit status 0, or 1 when what was asked did not happen.

#include "forms_viewer/CZoViewerSvrApp.h"
#include "forms_viewer/Resources.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    ui::initApplication(argc, argv);
    QCoreApplication::setApplicationVersion(res::version());
    QStringList parameters = QCoreApplication::arguments();
    parameters.removeFirst();
    CZoViewerSvrApp app(parameters);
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
