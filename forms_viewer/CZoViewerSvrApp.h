#pragma once
// The viewer program: the desktop's one instance, which later starts hand their file names and
// the shell's requests to; its document template, main frame, recent files and registration.

#include "forms_viewer/CRegCommandLineInfo.h"
#include "forms_viewer/framework/COleTemplateServer.h"
#include "forms_viewer/framework/CWinApp.h"

#include <QStringList>
#include <memory>

class ExitSignals;

namespace instance {
class Lock;
class Server;
struct Request;
}  // namespace instance

class CZoViewerSvrApp : public CWinApp {
public:
    // The program's parameters, without the program name.
    explicit CZoViewerSvrApp(QStringList parameters);
    ~CZoViewerSvrApp() override;

    // False ends the program with `m_nExitCode`: a later start that handed its request over,
    // an instance that could not be claimed, a file that did not open, a print, a registration
    // switch, a start to serve objects.
    bool InitInstance() override;
    // Stops taking requests and gives the instance up; the exit code.
    int ExitInstance() override;
    // Removes the file type and the server's class; false when not all could be removed.
    bool Unregister() override;
    QString LoadString(unsigned stringId) const override;
    void OnAppAbout();
    // From InitInstance on, SIGTERM and SIGINT end the instance as File Exit does. The program
    // asks for it; a test process that holds an instance keeps its own signals' actions.
    void EndOnExitSignals() { m_endOnExitSignals = true; }

    // What the program registers with the desktop, from the document template.
    shellreg::FileType FileType() const;

    CRegCommandLineInfo m_cmdInfo;
    COleTemplateServer m_server;

private:
    // A later start: hands the file name, or the shell's request, to the running instance.
    int HandOver() const;
    // A request from a later start, on the instance's main thread; its answer.
    bool OnInstanceRequest(const instance::Request& request);
    // Ends InitInstance without running the program.
    bool EndWith(int exitCode);

    QStringList m_parameters;
    std::unique_ptr<instance::Lock> m_lock;
    std::unique_ptr<instance::Server> m_instanceServer;
    bool m_endOnExitSignals = false;
    std::unique_ptr<ExitSignals> m_exitSignals;
};
