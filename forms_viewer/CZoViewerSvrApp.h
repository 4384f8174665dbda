#pragma once
// The viewer program: the desktop's one instance, which later starts hand their file names and
// the shell's requests to; its document template, main frame, recent files and registration.

#include "forms_viewer/CRegCommandLineInfo.h"
#include "forms_viewer/InstanceChannel.h"
#include "forms_viewer/framework/COleTemplateServer.h"
#include "forms_viewer/framework/CWinApp.h"

#include <QStringList>
#include <memory>
#include <vector>

class ExitSignals;


class CZoViewerSvrApp : public CWinApp {
public:
    // The program's parameters, without the program name.
    explicit CZoViewerSvrApp(QStringList parameters);
    // The parameters of the command line, each a name the program can open: a file name that is
    // not UTF-8 becomes a link named as Qt decodes it, in the user's private runtime folder.
    static QStringList ParametersFrom(int argc, char** argv);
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
    // The start itself: InitInstance less the requests that came meanwhile.
    bool StartUp();
    // The command line's last parameter is the registration switch: register, show, end.
    bool RegistersOnly();
    // The start goes on running after InitInstance (else it ends and serves no later start).
    bool GoesOnRunning();
    // A request from a later start, on the instance's main thread: answered once the start is
    // over.
    void OnInstanceRequest(const instance::Request& request, const instance::Server::Reply& reply);
    // A later start handed over a file while this one ran its course.
    bool FileHandedOver() const;
    instance::Answer Serve(const instance::Request& request);
    // Ends InitInstance without running the program.
    bool EndWith(int exitCode);

    QStringList m_parameters;
    std::unique_ptr<instance::Lock> m_lock;
    std::unique_ptr<instance::Server> m_instanceServer;
    struct PendingRequest {
        instance::Request request;
        instance::Server::Reply reply;
    };
    bool m_bStartingUp = false;
    std::vector<PendingRequest> m_pendingRequests;
    bool m_endOnExitSignals = false;
    std::unique_ptr<ExitSignals> m_exitSignals;
};
