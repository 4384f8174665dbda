#pragma once
// The program object: its documents' templates, the main frame, the recent-file list and
// settings in the user's registry, the file dialogs and the program's message boxes.

#include "forms_viewer/framework/CCmdTarget.h"
#include "platform/ui/Dialogs.h"

#include <QString>
#include <memory>
#include <vector>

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
    virtual int ExitInstance() { return 0; }

    // Settings live under HKEY_CURRENT_USER\Software\<key>\<application title>.
    void SetRegistryKey(const QString& key) { m_pszRegistryKey = key; }
    void LoadStdProfileSettings(int maxRecentFiles);
    void AddDocTemplate(std::unique_ptr<CMultiDocTemplate> docTemplate);
    const std::vector<std::unique_ptr<CMultiDocTemplate>>& GetDocTemplates() const { return m_templates; }

    // Opens a file (made absolute) in the first template; null when it does not open.
    CDocument* OpenDocumentFile(const QString& pathName);
    void AddToRecentFileList(const QString& pathName);
    // Asks for a file name with the template's filter through a dialog: an existing file to open,
    // or a name to save under (`name` proposes one). False when cancelled.
    bool DoPromptFileName(QString& name, bool save, CMultiDocTemplate* docTemplate);
    // Asks every modified document whether to save it; false when one answer was Cancel.
    bool SaveAllModified();
    void CloseAllDocuments();

    void OnFileOpen();

    QString m_pszAppName;
    QString m_pszRegistryKey;
    CMDIFrameWnd* m_pMainWnd = nullptr;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;

private:
    void OnOpenRecentFile(int index);

    std::vector<std::unique_ptr<CMultiDocTemplate>> m_templates;
};

// The one program object.
CWinApp* AfxGetApp();
// A message box titled with the application title.
ui::Button AfxMessageBox(const QString& text, ui::Buttons buttons = ui::Buttons::Ok, ui::Icon icon = ui::Icon::Exclamation);
// A framework string with its "%1" replaced once by `value`, taken literally.
QString AfxFormatString1(unsigned stringId, const QString& value);
