/*
 * Holds the one program object: the templates own the documents, and every open goes through the
 * first template. The constructor binds File Open and the sixteen recent-file commands. Shell
 * requests at start and later share OpenDocument and PrintDocument, which pass the request to the
 * view's print command in m_pCmdInfo and read back m_bLastPrintDelivered; documents opened only to
 * print stay listed until closed.
 */
#include "forms_viewer/framework/CWinApp.h"

#include "forms_viewer/framework/CCommandLineInfo.h"
#include "forms_viewer/framework/CDocument.h"
#include "forms_viewer/framework/CMultiDocTemplate.h"
#include "forms_viewer/framework/CommandIds.h"
#include "forms_viewer/framework/Frames.h"
#include "forms_viewer/framework/ModalScope.h"
#include "forms_viewer/framework/CView.h"
#include "forms_viewer/framework/RecentFileList.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>
#include <map>

namespace {
// Set by the newest CWinApp constructed and cleared by its destructor; the free Afx functions read
// it and cope with null.
CWinApp* theApp = nullptr;
}  // namespace

CWinApp* AfxGetApp()
{
    return theApp;
}

QWidget* AfxGetMainWnd()
{
    if (!theApp)
        return nullptr;
    // The QPointer turns null once the in-place frame is destroyed, so the main frame comes back
    // without any reset.
    return theApp->m_pActiveWnd ? theApp->m_pActiveWnd.data() : theApp->m_pMainWnd;
}

ui::Button AfxMessageBox(const QString& text, ui::Buttons buttons, ui::Icon icon)
{
    ui::MessageBoxSpec box;
    box.title = theApp ? theApp->m_pszAppName : QString();
    box.text = text;
    box.buttons = buttons;
    box.icon = icon;
    const ModalScope modal;
    return ui::messageBox(box);
}

QString AfxLoadString(unsigned stringId)
{
    // The standard commands' prompts: the status bar's text, then the tooltip.
    static const std::map<unsigned, const char*> prompts = {
        {afx::ID_FILE_NEW, "Make a new document\nNew"},
        {afx::ID_FILE_OPEN, "Open a document from a file\nOpen"},
        {afx::ID_FILE_CLOSE, "Close this document\nClose"},
        {afx::ID_FILE_SAVE, "Save this document in its file\nSave"},
        {afx::ID_FILE_SAVE_AS, "Save this document in a file of another name\nSave As"},
        {afx::ID_FILE_PRINT_SETUP, "Choose the printer and its options\nPrint Setup"},
        {afx::ID_FILE_PRINT, "Print this document\nPrint"},
        {afx::ID_FILE_PRINT_PREVIEW, "Show the pages as they will print\nPrint Preview"},
        {afx::ID_FILE_UPDATE, "Give the changes to the program that holds this document\nUpdate"},
        {afx::ID_FILE_SAVE_COPY_AS, "Save a copy of this document in a file\nSave Copy As"},
        {afx::ID_EDIT_CUT, "Move the selection to the clipboard\nCut"},
        {afx::ID_EDIT_COPY, "Copy the selection to the clipboard\nCopy"},
        {afx::ID_EDIT_PASTE, "Insert what the clipboard holds\nPaste"},
        {afx::ID_EDIT_UNDO, "Take back the last change\nUndo"},
        {afx::ID_WINDOW_NEW, "Open one more window on this document\nNew Window"},
        {afx::ID_WINDOW_ARRANGE, "Line up the minimised windows\nArrange Icons"},
        {afx::ID_WINDOW_CASCADE, "Stack the windows, each one offset\nCascade"},
        {afx::ID_WINDOW_TILE_HORZ, "Lay the windows side by side\nTile"},
        {afx::ID_APP_ABOUT, "Show the program's name and version\nAbout"},
        {afx::ID_APP_EXIT, "End the program, asking about unsaved documents\nExit"},
        {afx::ID_HELP_FINDER, "Show the help topics\nHelp Topics"},
        {afx::ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToolbar"},
        {afx::ID_VIEW_STATUS_BAR, "Show or hide the status bar\nStatus Bar"},
    };
    // Order: the prompts, then the sixteen recent-file ids (ID_FILE_MRU_FILE1 + 3 gets the recent
    // prompt, + 16 does not), then the messages below, else empty.
    if (const auto found = prompts.find(stringId); found != prompts.end())
        return QString::fromLatin1(found->second);
    if (stringId >= afx::ID_FILE_MRU_FILE1 && stringId < afx::ID_FILE_MRU_FILE1 + 16)
        return QStringLiteral("Open this recent document");
    switch (stringId) {
    case afx::AFX_IDP_ASK_TO_SAVE:
        return QStringLiteral("Save changes to %1?");
    case afx::AFX_IDS_UNREG_DONE:
        return QStringLiteral("System registry entries have been removed and the INI file (if any) was deleted.");
    case afx::AFX_IDS_UNREG_FAILURE:
        return QStringLiteral("Not all of the system registry entries (or INI file) were removed.");
    default:
        return {};
    }
}

QString AfxFormatString1(unsigned stringId, const QString& value)
{
    QString format = AfxLoadString(stringId);
    // Only the first "%1" is replaced, by position, so markers in value stay: "Save changes to
    // %1?" with "a%1.txt" gives "Save changes to a%1.txt?". An unknown id returns empty.
    const qsizetype at = format.indexOf(QLatin1String("%1"));
    return at < 0 ? format : format.replace(at, 2, value);
}

CWinApp::CWinApp(QString appName) : m_pszAppName(std::move(appName))
{
    theApp = this;
    OnCommand(afx::ID_FILE_OPEN, [this] { OnFileOpen(); });
    // All sixteen slots are bound whatever maxRecentFiles is; with three files listed, ids +0 to
    // +2 are enabled and +3 to +15 disabled.
    for (int i = 0; i < 16; ++i) {
        OnCommand(afx::ID_FILE_MRU_FILE1 + unsigned(i), [this, i] { OnOpenRecentFile(i); });
        OnUpdateCommandUI(afx::ID_FILE_MRU_FILE1 + unsigned(i), [this, i](CCmdUI& update) {
            update.Enable(m_pRecentFileList && i < m_pRecentFileList->GetSize());
        });
    }
}

CWinApp::~CWinApp()
{
    // Only when this object is still the current one, so destroying an older object leaves a newer
    // one in place.
    if (theApp == this)
        theApp = nullptr;
}

void CWinApp::LoadStdProfileSettings(int maxRecentFiles)
{
    // Replaces any earlier list; the key is Software\<registry key>\<application title>\Recent
    // File List, read at once.
    m_pRecentFileList = std::make_unique<CRecentFileList>(
        QStringLiteral("Software\\%1\\%2\\Recent File List").arg(m_pszRegistryKey, m_pszAppName), maxRecentFiles);
    m_pRecentFileList->ReadList();
}

void CWinApp::AddDocTemplate(std::unique_ptr<CMultiDocTemplate> docTemplate)
{
    m_templates.push_back(std::move(docTemplate));
}

CDocument* CWinApp::OpenDocumentFile(const QString& pathName)
{
    CDocument* document = OpenDocument(pathName);
    // Wanted for viewing: a print for the shell no longer closes it.
    std::erase(m_printOnlyDocuments, document);
    return document;
}

CDocument* CWinApp::OpenDocument(const QString& pathName)
{
    if (m_templates.empty())
        return nullptr;
    // Only the first template opens files here; the path is made absolute first, so relative names
    // resolve against the current directory.
    CDocument* document = m_templates.front()->OpenDocumentFile(QFileInfo(pathName).absoluteFilePath());
    if (m_pMainWnd)
        m_pMainWnd->RebuildMenu();
    return document;
}

void CWinApp::AddToRecentFileList(const QString& pathName)
{
    // Before LoadStdProfileSettings there is no list and nothing is recorded.
    if (!m_pRecentFileList)
        return;
    m_pRecentFileList->Add(pathName);
    if (m_pMainWnd)
        m_pMainWnd->RebuildMenu();
}

bool CWinApp::DoPromptFileName(QString& name, bool save, CMultiDocTemplate* docTemplate)
{
    const ModalScope modal;
    QString filter;
    if (docTemplate && !docTemplate->GetDocString(CMultiDocTemplate::filterName).isEmpty())
        filter = docTemplate->GetDocString(CMultiDocTemplate::filterName) + QLatin1String(";;");
    filter += QStringLiteral("All Files (*)");
    QFileDialog dialog(m_pMainWnd, save ? QStringLiteral("Save As") : QStringLiteral("Open"), QString(), filter);
    // Qt's own dialog, so that it goes through the program's dialog modes like every other.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) {
        // The dialog's own overwrite prompt is off; the Yes/No box below asks instead, titled like
        // the dialog.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (docTemplate)
            dialog.setDefaultSuffix(docTemplate->GetDocString(CMultiDocTemplate::filterExt).mid(1));
    }
    if (!name.isEmpty())
        dialog.selectFile(name);
    // Cancel, or an accept with no file, returns false and leaves name unchanged.
    if (ui::showModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString chosen = dialog.selectedFiles().constFirst();
    if (save && QFileInfo::exists(chosen)) {
        ui::MessageBoxSpec box;
        box.title = dialog.windowTitle();
        box.text = QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(chosen);
        box.buttons = ui::Buttons::YesNo;
        box.icon = ui::Icon::Exclamation;
        box.defaultButton = 1;
        if (ui::messageBox(box) != ui::Button::Yes)
            return false;
    }
    name = chosen;
    return true;
}

bool CWinApp::SaveAllModified()
{
    for (const std::unique_ptr<CMultiDocTemplate>& docTemplate : m_templates) {
        // By position, the list read afresh for each: while one question is up, a later start
        // may hand over a document, which joins the list and is asked about in its turn.
        const std::vector<std::unique_ptr<CDocument>>& documents = docTemplate->GetDocuments();
        for (std::size_t i = 0; i < documents.size(); ++i) {
            // The first false ends the walk: later documents and later templates are not asked.
            if (!documents[i]->SaveModified())
                return false;
        }
    }
    return true;
}

void CWinApp::CloseAllDocuments()
{
    for (const std::unique_ptr<CMultiDocTemplate>& docTemplate : m_templates) {
        // Each OnCloseDocument must take the document out of the template's list, since the loop
        // keeps closing the front until the list is empty.
        while (!docTemplate->GetDocuments().empty())
            docTemplate->GetDocuments().front()->OnCloseDocument();
    }
}

void CWinApp::OnFileOpen()
{
    QString name;
    // The first template's filter; with no template the dialog offers only all files, and
    // OpenDocument returns null.
    if (DoPromptFileName(name, false, m_templates.empty() ? nullptr : m_templates.front().get()))
        OpenDocumentFile(name);
}

void CWinApp::OnOpenRecentFile(int index)
{
    if (m_pRecentFileList && index < m_pRecentFileList->GetSize())
        OpenDocumentFile((*m_pRecentFileList)[index]);
}

QString CWinApp::LoadString(unsigned stringId) const
{
    return AfxLoadString(stringId);
}

int CWinApp::Run()
{
    // A failure seen before the loop ran (a file that did not open) still counts.
    m_nExitCode = std::max(m_nExitCode, QCoreApplication::exec());
    // ExitInstance is virtual, so a subclass may report another code than the one gathered above.
    return ExitInstance();
}

bool CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // New goes through the command routing, so whatever handler is bound to ID_FILE_NEW makes
        // the document.
        RouteCommand(*this, afx::ID_FILE_NEW);
        return true;
    case CCommandLineInfo::FileOpen:
        if (OpenDocumentFile(info.m_strFileName))
            return true;
        m_nExitCode = 1;
        return false;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        // The window is to stay hidden and the exit code reports whether the job went out; false
        // ends the program once printed.
        m_nCmdShow = CmdShow::Hide;
        m_nExitCode = PrintDocumentFile(info) ? 0 : 1;
        return false;
    case CCommandLineInfo::FileDDE:
        m_nCmdShow = CmdShow::Hide;
        return true;
    case CCommandLineInfo::AppUnregister: {
        const bool removed = Unregister();
        m_nExitCode = removed ? 0 : 1;
        // The result box is shown only when not started embedded; the exit code is set either way.
        if (!info.m_bRunEmbedded)
            AfxMessageBox(AfxLoadString(removed ? afx::AFX_IDS_UNREG_DONE : afx::AFX_IDS_UNREG_FAILURE), ui::Buttons::Ok, ui::Icon::Information);
        return false;
    }
    case CCommandLineInfo::FileNothing:
        return true;
    }
    return true;
}

bool CWinApp::PrintDocumentFile(const CCommandLineInfo& request)
{
    // Opened without the print-only list, so this path never closes the document after printing.
    CDocument* document = OpenDocument(request.m_strFileName);
    return document && PrintDocument(*document, request);
}

bool CWinApp::PrintDocument(CDocument& document, const CCommandLineInfo& request)
{
    // A document without a view has nothing to send the print command to.
    if (document.GetViews().empty())
        return false;
    // The print command reads the request here and must set the flag; reset first, an earlier
    // print's true cannot count.
    m_pCmdInfo = &request;
    m_bLastPrintDelivered = false;
    // Straight to the document's view: a hidden main frame may have no active child.
    const bool printed = RouteCommand(*document.GetViews().front(), afx::ID_FILE_PRINT_DIRECT) && m_bLastPrintDelivered;
    m_pCmdInfo = nullptr;
    return printed;
}

CDocument* CWinApp::FindOpenDocument(const QString& pathName) const
{
    const QString absolute = QFileInfo(pathName).absoluteFilePath();
    for (const std::unique_ptr<CMultiDocTemplate>& docTemplate : m_templates) {
        for (const std::unique_ptr<CDocument>& document : docTemplate->GetDocuments()) {
            // An exact match of absolute paths: the same file spelt in another letter case or
            // through a link is not found.
            if (document->GetPathName() == absolute)
                return document.get();
        }
    }
    return nullptr;
}

bool CWinApp::OnShellRequest(const CCommandLineInfo& request)
{
    // Anything other than a print is treated as an open, even a request whose command is neither.
    if (request.m_nShellCommand != CCommandLineInfo::FilePrint && request.m_nShellCommand != CCommandLineInfo::FilePrintTo) {
        if (m_pMainWnd) {
            m_pMainWnd->show();
            m_pMainWnd->raise();
            m_pMainWnd->activateWindow();
        }
        return OpenDocumentFile(request.m_strFileName) != nullptr;
    }
    // A document the user had open stays, with whatever changes it holds; so does one that a
    // later start hands over for viewing while it prints.
    const bool openBefore = FindOpenDocument(request.m_strFileName) != nullptr;
    CDocument* document = OpenDocument(request.m_strFileName);
    // Only a document that was not open before joins the print-only list.
    if (document && !openBefore)
        m_printOnlyDocuments.push_back(document);
    const bool printed = document && PrintDocument(*document, request);
    // erase reports whether the document was still listed; a later OpenDocumentFile during
    // printing takes it off, so it stays open then.
    if (document && std::erase(m_printOnlyDocuments, document) > 0)
        document->OnCloseDocument();
    // A program the shell started only to print has nothing left to do.
    if (m_pMainWnd && !m_pMainWnd->isVisible())
        QCoreApplication::exit(printed ? 0 : 1);
    return printed;
}
