#pragma once
// The program SysRefresh. Its command line plays the COM client: it creates the class by ProgID,
// calls StartService and runs the event loop until the helper form ends the service.
//
//   SysRefresh SysRefresh.CSysRefresh CLIENT VERSION DOCUMENT [AUTORUN]
//   SysRefresh /RegServer | /UnregServer
//
// DOCUMENT is the version-check document's text, @FILE or - (standard input); AUTORUN is the
// auto-run text ("NAME||COMMAND"), empty when left out.

#include <QStringList>

namespace sysrefresh {

// `arguments` starts with the program's name. Gives the exit status (RunEnd.h's ExitStatus);
// what keeps a run from starting is written to standard error.
int SysRefreshMain(const QStringList& arguments);

}  // namespace sysrefresh
