#pragma once
// The program SysRefresh. Its command line plays the COM client: it creates the class by ProgID,
// calls StartService and runs the event loop until the helper form ends the service.
//
//   SysRefresh SysRefresh.CSysRefresh CLIENT VERSION DOCUMENT [AUTORUN]
//   SysRefresh SysRefresh.CBatchSysRefresh DOCUMENT AUTORUN LOGFOLDER CLIENT
//   SysRefresh /RegServer | /UnregServer    (both classes)
//   SysRefresh --help                       (the usage, on standard output)
//
// DOCUMENT is the version-check (or batch update) document's text, @FILE or - (standard input);
// AUTORUN is the auto-run text ("NAME||COMMAND"), empty when left out; LOGFOLDER is the update
// log's folder and CLIENT the client code whose LatestLog may name the log.

#include <QStringList>

namespace sysrefresh {

// `arguments` starts with the program's name. Gives the exit status (RunEnd.h's ExitStatus);
// what keeps a run from starting is written to standard error.
int SysRefreshMain(const QStringList& arguments);

}  // namespace sysrefresh
