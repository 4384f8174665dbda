// QuorWebServer: see HttpServerMain.h.

#include "web_server/HttpServerMain.h"

#include <QCoreApplication>

// Qt's core application must exist before the server code uses Qt's event machinery.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return web::HttpServerMain(app.arguments());
}
