#pragma once
// The program object: its documents' templates, the main frame, the recent-file list and
// settings in the user's registry, the file dialogs and the program's message boxes.

#include "forms_viewer/framework/CCmdTarget.h"
#include "platform/ui/Dialogs.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

class CCommandLineInfo;
class CDocument;
class CMDIFrameWnd;
class CMultiDocTemplate;
class CRecentFileList;

class CWinApp : public CCmdTarget {
public:
    // `appName`: the application title, also the title of every message box.
    explicit CWinApp(QString appName);
    ~CWinApp() override;

    virtual bool InitInstance() = 0;
    // The program's exit code.
    virtual int ExitInstance() { return m_nExitCode; }
    // Runs the event loop until the program ends; ExitInstance's result.
    int Run();

    // Settings live under HKEY_CURRENT_USER\Software\<key>\<application title>.
    void SetRegistryKey(const QString& key) { m_pszRegistryKey = key; }
    void LoadStdProfileSettings(int maxRecentFiles);
    void AddDocTemplate(std::unique_ptr<CMultiDocTemplate> docTemplate);
    const std::vector<std::unique_ptr<CMultiDocTemplate>>& GetDocTemplates() const { return m_templates; }

    // Opens a file (made absolute) in the first template, for viewing; null when it does not
    // open.
    CDocument* OpenDocumentFile(const QString& pathName);
    void AddToRecentFileList(const QString& pathName);
    // Asks for a file name with the template's filter through a dialog: an existing file to open,
    // or a name to save under (`name` proposes one). False when cancelled.
    bool DoPromptFileName(QString& name, bool save, CMultiDocTemplate* docTemplate);
    // Asks every modified document whether to save it, also one that opens while the questions
    // are asked; false when one answer was Cancel.
    bool SaveAllModified();
    void CloseAllDocuments();

    void OnFileOpen();
    // Print Setup: asks which printer later prints use (at start the default printer).
    void OnFilePrintSetup();

    // Carries out the command line's shell command; false ends the program: a file that did
    // not open, a print (`m_nCmdShow` becomes hidden), an unregistration. A shell request
    // ("dde") hides the main window and keeps the program running for the request.
    bool ProcessShellCommand(CCommandLineInfo& info);
    // A print request (FilePrint, or FilePrintTo with its printer, driver and port): opens the
    // file and sends ID_FILE_PRINT_DIRECT to its view, with `m_pCmdInfo` naming the request
    // while the command runs. False when the file did not open or nothing printed it.
    bool PrintDocumentFile(const CCommandLineInfo& request);
    // The shell's open or print request to the running program (FileOpen, FilePrint,
    // FilePrintTo). Open shows and raises the main window, then opens; print prints, closes the
    // document unless it was open before, and ends the program when its main window is hidden.
    // False when it failed.
    bool OnShellRequest(const CCommandLineInfo& request);
    // A string of the program's string table, else the framework's (empty when neither has it).
    // A command's string is its status-bar prompt and, after a line feed, its tooltip.
    virtual QString LoadString(unsigned stringId) const;
    // Removes what the program registered; false when not all of it could be removed.
    virtual bool Unregister() { return true; }

    // Shows or hides the main window as the command line asks.
    enum class CmdShow { Normal, Hide };
    CmdShow m_nCmdShow = CmdShow::Normal;
    // Set where the program ends: by InitInstance, ProcessShellCommand or the event loop.
    int m_nExitCode = 0;
    // The print request being carried out, else null.
    const CCommandLineInfo* m_pCmdInfo = nullptr;
    // Whether the last print delivered its job whole: a print request's outcome.
    bool m_bLastPrintDelivered = false;

    QString m_pszAppName;
    QString m_pszRegistryKey;
    CMDIFrameWnd* m_pMainWnd = nullptr;
    // The frame of a document active in place: the program's main window while it lasts.
    QPointer<QWidget> m_pActiveWnd;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;

private:
    void OnOpenRecentFile(int index);
    // Opens a file without taking it for viewing (a print for the shell may close it again).
    CDocument* OpenDocument(const QString& pathName);
    // Sends the document's view the print command for the request; true when the job went out.
    bool PrintDocument(CDocument& document, const CCommandLineInfo& request);
    // The open document of that file, or null.
    CDocument* FindOpenDocument(const QString& pathName) const;

    std::vector<std::unique_ptr<CMultiDocTemplate>> m_templates;
    // Documents opened only to print for the shell, closed once printed.
    std::vector<CDocument*> m_printOnlyDocuments;
};

// The one program object.
CWinApp* AfxGetApp();
// The program's current main window: the in-place frame while a document is active in place,
// else the main frame (null when there is neither).
QWidget* AfxGetMainWnd();
// A message box titled with the application title.
ui::Button AfxMessageBox(const QString& text, ui::Buttons buttons = ui::Buttons::Ok, ui::Icon icon = ui::Icon::Exclamation);
// A framework string by its number (empty when it is not the framework's).
QString AfxLoadString(unsigned stringId);
// A framework string with its "%1" replaced once by `value`, taken literally.
QString AfxFormatString1(unsigned stringId, const QString& value);
