/*
 * Implements a document's command handlers and its save and close logic. The constructor binds
 * Close, Save and Save As. Saving goes from DoFileSave to DoSave to OnSaveDocument, asking the
 * application for a name when needed. Closing goes from SaveModified to OnCloseDocument, which
 * destroys the frames and hands the document to its template for deletion. Title changes reach
 * each view's frame and the main window.
 */
#include "forms_viewer/framework/CDocument.h"

#include "forms_viewer/framework/CMultiDocTemplate.h"
#include "forms_viewer/framework/CView.h"
#include "forms_viewer/framework/CWinApp.h"
#include "forms_viewer/framework/CommandIds.h"
#include "forms_viewer/framework/Frames.h"
#include "platform/error/RuntimeError.h"
#include "platform/fs/Files.h"

#include <QFileInfo>
#include <algorithm>

CDocument::CDocument()
{
    OnCommand(afx::ID_FILE_CLOSE, [this] { OnFileClose(); });
    OnCommand(afx::ID_FILE_SAVE, [this] { OnFileSave(); });
    OnCommand(afx::ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
}

void CDocument::OnCloseDocument()
{
    // Copied: each frame's view leaves the list as it goes.
    const std::vector<CView*> views = m_viewList;
    for (CView* view : views) {
        if (CMDIChildWnd* frame = view->GetParentFrame())
            frame->DestroyFrame();
    }
    // The template deletes the document here, so nothing may touch a member after this call.
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);  // deletes this document
}

bool CDocument::SaveModified()
{
    if (!IsModified())
        return true;
    // A document with no path is named by its title, such as a template's document name with a
    // count.
    const QString name = m_strPathName.isEmpty() ? m_strTitle : m_strPathName;
    // Yes returns whether the save succeeded, No lets the document close unsaved, and Cancel keeps
    // it open.
    switch (AfxMessageBox(AfxFormatString1(afx::AFX_IDP_ASK_TO_SAVE, name), ui::Buttons::YesNoCancel, ui::Icon::Exclamation)) {
    case ui::Button::Cancel: return false;
    case ui::Button::Yes: return DoFileSave();
    default: return true;
    }
}

bool CDocument::CanCloseFrame(CMDIChildWnd* frame)
{
    // Only the last frame of a document asks.
    for (CView* view : m_viewList) {
        if (view->GetParentFrame() != frame)
            return true;
    }
    return SaveModified();
}

bool CDocument::DoSave(const QString& pathName, bool replace)
{
    QString newName = pathName;
    if (newName.isEmpty()) {
        newName = m_strPathName;
        // Only a first Save with no path proposes the title plus the template's filter extension,
        // for example "Form1" and ".zdm" giving "Form1.zdm"; the dialog may change newName.
        if (replace && newName.isEmpty() && m_pDocTemplate)
            newName = m_strTitle + m_pDocTemplate->GetDocString(CMultiDocTemplate::filterExt);
        if (!AfxGetApp()->DoPromptFileName(newName, replace, m_pDocTemplate))
            return false;
    }
    if (!OnSaveDocument(newName))
        return false;
    // A save with replace false keeps the document's path and title as they were.
    if (replace)
        SetPathName(newName);
    return true;
}

bool CDocument::DoFileSave()
{
    bool readOnly = false;
    try {
        // A read-only file goes through the name dialog, so it is saved under another name.
        readOnly = !m_strPathName.isEmpty() && fs::fileExists(m_strPathName)
                   && (fs::attributes(m_strPathName) & fs::attr::ReadOnly) != 0;
    } catch (const rt::RuntimeError&) {
        readOnly = false;  // gone meanwhile: saved afresh under its name
    }
    if (m_strPathName.isEmpty() || readOnly)
        return DoSave({});
    return DoSave(m_strPathName);
}

void CDocument::OnFileSave()
{
    DoFileSave();
}

void CDocument::OnFileSaveAs()
{
    DoSave({});
}

void CDocument::OnFileClose()
{
    if (SaveModified())
        OnCloseDocument();
}

void CDocument::SetPathName(const QString& pathName, bool addToRecentFiles)
{
    // Stored as an absolute path, so it compares equal to the absolute paths OpenDocumentFile is
    // given.
    m_strPathName = QFileInfo(pathName).absoluteFilePath();
    SetTitle(QFileInfo(m_strPathName).fileName());
    if (addToRecentFiles && AfxGetApp())
        AfxGetApp()->AddToRecentFileList(m_strPathName);
}

void CDocument::SetTitle(const QString& title)
{
    m_strTitle = title;
    // Every view's frame shows the new title.
    for (CView* view : m_viewList) {
        if (CMDIChildWnd* frame = view->GetParentFrame())
            frame->setWindowTitle(title);
    }
    if (AfxGetApp() && AfxGetApp()->m_pMainWnd)
        AfxGetApp()->m_pMainWnd->OnUpdateFrameTitle();
}

void CDocument::AddView(CView* view)
{
    m_viewList.push_back(view);
}

void CDocument::RemoveView(CView* view)
{
    m_viewList.erase(std::remove(m_viewList.begin(), m_viewList.end(), view), m_viewList.end());
}
