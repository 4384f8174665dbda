#include "forms_viewer/CZoViewerSvrApp.h"

#include "forms_viewer/CAboutBox.h"
#include "forms_viewer/CChildFrame.h"
#include "forms_viewer/CInPlaceFrame.h"
#include "forms_viewer/CMainFrame.h"
#include "forms_viewer/CZoViewerSvrDoc.h"
#include "forms_viewer/CZoViewerSvrView.h"
#include "forms_viewer/ExitSignals.h"
#include "forms_viewer/InstanceChannel.h"
#include "forms_viewer/Resources.h"
#include "forms_viewer/framework/CMultiDocTemplate.h"
#include "forms_viewer/framework/CommandIds.h"
#include "forms_viewer/framework/ModalScope.h"
#include "platform/fs/HostNames.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

void reportFailure(const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(res::appTitle()), qPrintable(text));
}

// The shell's request as the instance receives it: the verb, the file, and for "printto" the
// printer, driver and port, each ended by NUL.
QByteArray encodeShellRequest(const CCommandLineInfo& info)
{
    QList<QByteArray> fields;
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FilePrint:
        fields = {"print", QFile::encodeName(info.m_strFileName)};
        break;
    case CCommandLineInfo::FilePrintTo:
        fields = {"printto", QFile::encodeName(info.m_strFileName), QFile::encodeName(info.m_strPrinterName),
                  QFile::encodeName(info.m_strDriverName), QFile::encodeName(info.m_strPortName)};
        break;
    default:
        fields = {"open", QFile::encodeName(info.m_strFileName)};
        break;
    }
    QByteArray bytes;
    for (const QByteArray& field : fields)
        bytes += field + '\0';
    return bytes;
}

// False when the bytes are no request of the shell.
bool decodeShellRequest(const QByteArray& bytes, CCommandLineInfo* info)
{
    if (!bytes.endsWith('\0'))
        return false;
    const QList<QByteArray> fields = bytes.chopped(1).split('\0');
    if (fields.size() < 2 || fields[1].isEmpty())
        return false;
    info->m_strFileName = QFile::decodeName(fields[1]);
    if (fields[0] == "open" && fields.size() == 2) {
        info->m_nShellCommand = CCommandLineInfo::FileOpen;
    } else if (fields[0] == "print" && fields.size() == 2) {
        info->m_nShellCommand = CCommandLineInfo::FilePrint;
    } else if (fields[0] == "printto" && fields.size() == 5) {
        info->m_nShellCommand = CCommandLineInfo::FilePrintTo;
        info->m_strPrinterName = QFile::decodeName(fields[2]);
        info->m_strDriverName = QFile::decodeName(fields[3]);
        info->m_strPortName = QFile::decodeName(fields[4]);
    } else {
        return false;
    }
    return true;
}

QByteArray readResource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

CZoViewerSvrApp::CZoViewerSvrApp(QStringList parameters) : CWinApp(res::appTitle()), m_parameters(std::move(parameters))
{
    OnCommand(afx::ID_APP_ABOUT, [this] { OnAppAbout(); });
    // New opens nothing: a start without a file shows the empty main frame.
    OnCommand(afx::ID_FILE_NEW, [] {});
    OnCommand(afx::ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
}

QStringList CZoViewerSvrApp::ParametersFrom(int argc, char** argv)
{
    QString error;  // told by InitInstance, which needs the folder too
    const QString folder = instance::runtimeFolder(&error);
    const QString links = folder.isEmpty() ? QString() : folder + QStringLiteral("/ZoViewerSvr-names");
    QStringList parameters;
    for (int i = 1; i < argc; ++i)
        parameters.append(fs::nameOfHostFile(argv[i], links));
    return parameters;
}

CZoViewerSvrApp::~CZoViewerSvrApp()
{
    ExitInstance();
    CloseAllDocuments();
    delete m_pMainWnd;
}

bool CZoViewerSvrApp::EndWith(int exitCode)
{
    m_nExitCode = exitCode;
    return false;
}

bool CZoViewerSvrApp::InitInstance()
{
    m_bStartingUp = true;
    const bool running = StartUp();
    m_bStartingUp = false;
    // What later starts handed over while this one ran its course: served now, or refused.
    for (PendingRequest& pending : std::exchange(m_pendingRequests, {})) {
        if (running)
            pending.reply(Serve(pending.request));
        else
            pending.reply({false, QStringLiteral("the viewer ended as it started")});
    }
    return running;
}

bool CZoViewerSvrApp::RegistersOnly()
{
    return m_cmdInfo.GetRegSwitch().compare(QLatin1String("REG"), Qt::CaseInsensitive) == 0;
}

bool CZoViewerSvrApp::GoesOnRunning()
{
    if (m_cmdInfo.m_bRunEmbedded || m_cmdInfo.m_bRunAutomated || RegistersOnly())
        return false;
    return m_cmdInfo.m_nShellCommand == CCommandLineInfo::FileNew || m_cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen
        || m_cmdInfo.m_nShellCommand == CCommandLineInfo::FileDDE;
}

bool CZoViewerSvrApp::StartUp()
{
    ParseCommandLine(m_cmdInfo, m_parameters);
    if (m_cmdInfo.m_bShellRequest && m_cmdInfo.m_strFileName.isEmpty()) {
        reportFailure(QStringLiteral("/dde needs a file name"));
        return EndWith(1);
    }

    // One instance a user: whoever holds the lock serves the desktop.
    QString error;
    const QString folder = instance::runtimeFolder(&error);
    if (folder.isEmpty()) {
        reportFailure(error);
        return EndWith(1);
    }
    m_lock = std::make_unique<instance::Lock>(folder);
    switch (m_lock->take(&error)) {
    case instance::Lock::Outcome::HeldByAnother:
        return EndWith(HandOver());
    case instance::Lock::Outcome::Failed:
        reportFailure(error);
        return EndWith(1);
    case instance::Lock::Outcome::Taken:
        break;
    }
    // Before anyone can find the instance: a signal then waits for the event loop.
    if (m_endOnExitSignals) {
        m_exitSignals = std::make_unique<ExitSignals>([this] {
            // Once no dialog or print job runs: the command behind it goes on with the documents
            // and views that an exit destroys.
            ModalScope::RunOutside(m_exitSignals.get(), [this] {
                RouteCommand(*m_pMainWnd, afx::ID_APP_EXIT);
                // A hidden window's close ends no event loop by itself.
                if (!m_pMainWnd->isVisible())
                    QCoreApplication::exit(m_nExitCode);
            });
        });
    }
    if (GoesOnRunning()) {
        m_instanceServer = std::make_unique<instance::Server>(
            [this](const instance::Request& request, const instance::Server::Reply& reply) { OnInstanceRequest(request, reply); });
        if (!m_instanceServer->listen(m_lock->socketPath(), &error)) {
            reportFailure(error);
            return EndWith(1);
        }
    } else {
        // A start that prints, registers or unregisters and ends would open a later start's
        // file in a window about to go: the desktop is left to the next start.
        m_lock.reset();
    }

    SetRegistryKey(QStringLiteral("Local AppWizard-Generated Applications"));
    LoadStdProfileSettings(4);
    auto docTemplate = std::make_unique<CMultiDocTemplate>(
        res::IDR_ZOVIEWTYPE, res::docTemplate(), [] { return std::make_unique<CZoViewerSvrDoc>(); },
        [](CDocument* document) { return new CChildFrame(document); }, [] { return new CZoViewerSvrView; });
    docTemplate->SetServerInfo([] { return new CInPlaceFrame; });
    m_server.ConnectTemplate(res::documentClassId(), docTemplate.get(), false);
    AddDocTemplate(std::move(docTemplate));

    m_pMainWnd = new CMainFrame;
    if (!m_pMainWnd->LoadFrame())
        return EndWith(1);
    // Files dropped on the main frame open.
    m_pMainWnd->setAcceptDrops(true);
    // A store the user may not write (the machine's) leaves the desktop's own files.
    shellreg::registerFileType(FileType());

    if (m_cmdInfo.m_bRunEmbedded || m_cmdInfo.m_bRunAutomated) {
        // Nothing can reach a server here: the start ends.
        return EndWith(0);
    }
    m_server.UpdateRegistry(OAT_DOC_OBJECT_SERVER, FileType());

    const bool printOnly = m_cmdInfo.m_nShellCommand == CCommandLineInfo::FilePrint;
    if ((printOnly || m_cmdInfo.m_nShellCommand == CCommandLineInfo::FilePrintTo) && m_cmdInfo.m_strFileName.isEmpty()) {
        reportFailure(QStringLiteral("%1 needs a file name").arg(QLatin1String(printOnly ? "/p" : "/pt")));
        return EndWith(1);
    }
    // A file that did not open ends the start, unless a later start handed its own over while
    // the error was shown: the program goes on for that one, keeping the failure for its status.
    if (!ProcessShellCommand(m_cmdInfo) && !FileHandedOver())
        return false;
    if (m_nCmdShow == CmdShow::Normal)
        m_pMainWnd->show();
    if (RegistersOnly())
        return EndWith(0);
    if (m_cmdInfo.m_bShellRequest) {
        // The shell's request reaches this process as it would reach a running instance.
        QTimer::singleShot(0, m_pMainWnd, [this] { OnShellRequest(m_cmdInfo); });
    }
    return true;
}

int CZoViewerSvrApp::HandOver() const
{
    instance::Request request;
    // The instance runs in another folder: a relative name would open another file there.
    const QString file = m_cmdInfo.m_strFileName.isEmpty() ? QString() : QFileInfo(m_cmdInfo.m_strFileName).absoluteFilePath();
    if (m_cmdInfo.m_bShellRequest) {
        CCommandLineInfo shell = m_cmdInfo;
        shell.m_strFileName = file;
        request.kind = instance::Request::ShellRequest;
        request.bytes = encodeShellRequest(shell);
    } else {
        request.bytes = QFile::encodeName(file);
    }
    return instance::send(m_lock->socketPath(), request);
}

bool CZoViewerSvrApp::FileHandedOver() const
{
    return std::any_of(m_pendingRequests.cbegin(), m_pendingRequests.cend(), [](const PendingRequest& pending) {
        return pending.request.kind == instance::Request::CopyData && !pending.request.bytes.isEmpty();
    });
}

void CZoViewerSvrApp::OnInstanceRequest(const instance::Request& request, const instance::Server::Reply& reply)
{
    if (m_bStartingUp)
        m_pendingRequests.push_back({request, reply});
    else
        reply(Serve(request));
}

instance::Answer CZoViewerSvrApp::Serve(const instance::Request& request)
{
    auto* mainFrame = static_cast<CMainFrame*>(m_pMainWnd);
    if (!mainFrame)
        return {false, QStringLiteral("the viewer is not running")};
    if (request.kind == instance::Request::CopyData) {
        const QString file = QFile::decodeName(request.bytes);
        // A file opens in a window the user sees, as with the shell's open request.
        if (!file.isEmpty())
            mainFrame->show();
        mainFrame->RaiseInstance();
        if (mainFrame->OnCopyData({request.data, request.bytes}))
            return {true, {}};
        return {false, QStringLiteral("the running viewer did not open %1").arg(file)};
    }
    CCommandLineInfo shell;
    if (!decodeShellRequest(request.bytes, &shell))
        return {false, QStringLiteral("the running viewer did not understand the request")};
    if (OnShellRequest(shell))
        return {true, {}};
    const bool opening = shell.m_nShellCommand == CCommandLineInfo::FileOpen;
    return {false, QStringLiteral("the running viewer did not %1 %2").arg(QLatin1String(opening ? "open" : "print"), shell.m_strFileName)};
}

shellreg::FileType CZoViewerSvrApp::FileType() const
{
    const CMultiDocTemplate& templateStrings = *GetDocTemplates().front();
    shellreg::FileType type;
    type.program = QCoreApplication::applicationFilePath();
    type.appName = res::appTitle();
    type.fileTypeId = templateStrings.GetDocString(CMultiDocTemplate::regFileTypeId);
    type.fileTypeName = templateStrings.GetDocString(CMultiDocTemplate::regFileTypeName);
    type.extension = templateStrings.GetDocString(CMultiDocTemplate::filterExt);
    type.mimeType = res::documentMimeType();
    type.appIcon = readResource(res::iconPath(res::IDR_MAINFRAME));
    type.documentIcon = readResource(res::iconPath(res::IDR_ZOVIEWTYPE));
    return type;
}

QString CZoViewerSvrApp::LoadString(unsigned stringId) const
{
    const QString own = res::string(stringId);
    return own.isEmpty() ? CWinApp::LoadString(stringId) : own;
}

void CZoViewerSvrApp::OnAppAbout()
{
    CAboutBox box(m_pMainWnd);
    const ModalScope modal;
    ui::showModal(box);
}

bool CZoViewerSvrApp::Unregister()
{
    return m_server.Unregister(FileType());
}

int CZoViewerSvrApp::ExitInstance()
{
    m_exitSignals.reset();
    m_instanceServer.reset();
    m_lock.reset();
    return CWinApp::ExitInstance();
}
