#pragma once
// The program QuorWebServer: its command line plays the outside client. It registers its
// classes for /RegServer and /UnregServer; otherwise it creates an httpServer, starts it, prints
// the port it listens on and serves until SIGINT or SIGTERM, which stop the server.
//
//   QuorWebServer --port N --root FOLDER [--client CODE] [--log-path FOLDER] [--log] [--bind ADDRESS]
//   QuorWebServer --help      (the usage on standard output)
//
// At its start it ignores SIGPIPE and raises its descriptor limit (ProcessSetup.h).

#include <QStringList>

namespace web {

// Gives the program's exit status. Messages go to standard error, the port to standard output.
int HttpServerMain(const QStringList& arguments);

}  // namespace web
