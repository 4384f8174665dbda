// ZoViewerSvr [FILE] [switches]: the forms viewer, one instance a user; a later start hands its
// file or the shell's request to it. Exit status 0, or 1 when what was asked did not happen.

#include "forms_viewer/CZoViewerSvrApp.h"
#include "forms_viewer/Resources.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>

int main(int argc, char** argv)
{
    ui::initApplication(argc, argv);
    QCoreApplication::setApplicationVersion(res::version());
    QStringList parameters = QCoreApplication::arguments();
    parameters.removeFirst();
    CZoViewerSvrApp app(parameters);
    if (!app.InitInstance())
        return app.ExitInstance();
    return app.Run();
}
