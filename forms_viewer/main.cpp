// ZoViewerSvr [FILE]: the forms viewer. Exit status 0, or 1 when the file did not open.

#include "forms_viewer/CZoViewerSvrApp.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>

int main(int argc, char** argv)
{
    ui::initApplication(argc, argv);
    QStringList parameters = QCoreApplication::arguments();
    parameters.removeFirst();
    CZoViewerSvrApp app(parameters);
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    QApplication::exec();
    return app.ExitInstance();
}
