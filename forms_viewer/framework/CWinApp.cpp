#include "forms_viewer/framework/CWinApp.h"

#include "forms_viewer/framework/CDocument.h"
#include "forms_viewer/framework/CMultiDocTemplate.h"
#include "forms_viewer/framework/CommandIds.h"
#include "forms_viewer/framework/Frames.h"
#include "forms_viewer/framework/RecentFileList.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
CWinApp* theApp = nullptr;
}  // namespace

CWinApp* AfxGetApp()
{
    return theApp;
}

ui::Button AfxMessageBox(const QString& text, ui::Buttons buttons, ui::Icon icon)
{
    ui::MessageBoxSpec box;
    box.title = theApp ? theApp->m_pszAppName : QString();
    box.text = text;
    box.buttons = buttons;
    box.icon = icon;
    return ui::messageBox(box);
}

QString AfxFormatString1(unsigned stringId, const QString& value)
{
    QString format;
    if (stringId == afx::AFX_IDP_ASK_TO_SAVE)
        format = QStringLiteral("Save changes to %1?");
    const qsizetype at = format.indexOf(QLatin1String("%1"));
    return at < 0 ? format : format.replace(at, 2, value);
}

CWinApp::CWinApp(QString appName) : m_pszAppName(std::move(appName))
{
    theApp = this;
    OnCommand(afx::ID_FILE_OPEN, [this] { OnFileOpen(); });
    for (int i = 0; i < 16; ++i) {
        OnCommand(afx::ID_FILE_MRU_FILE1 + unsigned(i), [this, i] { OnOpenRecentFile(i); });
        OnUpdateCommandUI(afx::ID_FILE_MRU_FILE1 + unsigned(i), [this, i](CCmdUI& update) {
            update.Enable(m_pRecentFileList && i < m_pRecentFileList->GetSize());
        });
    }
}

CWinApp::~CWinApp()
{
    if (theApp == this)
        theApp = nullptr;
}

void CWinApp::LoadStdProfileSettings(int maxRecentFiles)
{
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
    if (m_templates.empty())
        return nullptr;
    CDocument* document = m_templates.front()->OpenDocumentFile(QFileInfo(pathName).absoluteFilePath());
    if (m_pMainWnd)
        m_pMainWnd->RebuildMenu();
    return document;
}

void CWinApp::AddToRecentFileList(const QString& pathName)
{
    if (!m_pRecentFileList)
        return;
    m_pRecentFileList->Add(pathName);
    if (m_pMainWnd)
        m_pMainWnd->RebuildMenu();
}

bool CWinApp::DoPromptFileName(QString& name, bool save, CMultiDocTemplate* docTemplate)
{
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
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (docTemplate)
            dialog.setDefaultSuffix(docTemplate->GetDocString(CMultiDocTemplate::filterExt).mid(1));
    }
    if (!name.isEmpty())
        dialog.selectFile(name);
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
        for (const std::unique_ptr<CDocument>& document : docTemplate->GetDocuments()) {
            if (!document->SaveModified())
                return false;
        }
    }
    return true;
}

void CWinApp::CloseAllDocuments()
{
    for (const std::unique_ptr<CMultiDocTemplate>& docTemplate : m_templates) {
        while (!docTemplate->GetDocuments().empty())
            docTemplate->GetDocuments().front()->OnCloseDocument();
    }
}

void CWinApp::OnFileOpen()
{
    QString name;
    if (DoPromptFileName(name, false, m_templates.empty() ? nullptr : m_templates.front().get()))
        OpenDocumentFile(name);
}

void CWinApp::OnOpenRecentFile(int index)
{
    if (m_pRecentFileList && index < m_pRecentFileList->GetSize())
        OpenDocumentFile((*m_pRecentFileList)[index]);
}
