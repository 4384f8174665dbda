#include "forms_viewer/CZoViewerSvrDoc.h"

#include "forms_viewer/CZoViewerSvrSrvrItem.h"
#include "forms_viewer/FormsLibrary.h"
#include "forms_viewer/Resources.h"
#include "forms_viewer/framework/CDocObjectServer.h"
#include "forms_viewer/framework/CWinApp.h"
#include "forms_viewer/framework/CommandIds.h"
#include "platform/fs/HostNames.h"
#include "platform/text/Ansi.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstring>

namespace {

// Documents imported from rich text or printed-report text, which are never overwritten with
// form data.
bool isImported(const QString& pathName)
{
    const QString lower = pathName.toLower();
    return lower.endsWith(QLatin1String(".rtf")) || lower.endsWith(QLatin1String(".out"));
}

// Documents saved only under a name the user chooses: imports, and files opened through a link
// because Qt cannot name them (a save by name would miss them).
bool savesUnderANewName(const QString& pathName)
{
    return isImported(pathName) || fs::isLinkToUnnameableFile(pathName);
}

QString personalFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// A failure's text, then the forms library's reason (the file and what went wrong) on a line
// of its own.
QString withReason(const QString& failure, UfForm form)
{
    return failure + u'\n' + QFile::decodeName(formsLibrary().ufGetLastError(form));
}

}  // namespace

CZoViewerSvrDoc::CZoViewerSvrDoc()
{
    OnCommand(afx::ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    OnCommand(afx::ID_FILE_SAVE, [this] { OnFileSave(); });
    OnOleCommand(OLECMDID_SAVEAS, afx::ID_FILE_SAVE_AS);
}

bool CZoViewerSvrDoc::OnNewDocument()
{
    return true;
}

bool CZoViewerSvrDoc::OnOpenDocument(const QString& pathName)
{
    FormsLibrary& library = formsLibrary();
    if (!m_strDataURL.isEmpty())
        library.ufSetDataURL(m_hForm, m_strDataURL.constData());
    // Directory and name at the last separator; a file in the root folder has the directory "/".
    const qsizetype slash = pathName.lastIndexOf(u'/');
    const QByteArray directory = slash < 0 ? QByteArray() : QFile::encodeName(slash == 0 ? QStringLiteral("/") : pathName.left(slash));
    const QByteArray name = QFile::encodeName(slash < 0 ? pathName : pathName.mid(slash + 1));
    FormOpenInfo info;
    std::memset(&info, 0, sizeof info);
    info.directory = directory.constData();
    info.fileName = name.constData();
    if (library.ufOpenForm(m_hForm, 0, &info) == -1) {
        AfxMessageBox(withReason(res::errorOpeningForm(), m_hForm));
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CZoViewerSvrDoc::OnSaveDocument(const QString& pathName)
{
    FormsLibrary& library = formsLibrary();
    library.ufValidate(m_hForm);
    if (library.ufSaveForm(m_hForm, QFile::encodeName(pathName).constData()) == -1) {
        AfxMessageBox(withReason(res::errorSavingForm(), m_hForm));
        return false;
    }
    m_bRemember = true;
    SetModifiedFlag(false);
    return true;
}

void CZoViewerSvrDoc::OnFileSave()
{
    if (m_strPathName.isEmpty() || savesUnderANewName(m_strPathName))
        OnFileSaveAs();
    else
        OnSaveDocument(m_strPathName);
}

void CZoViewerSvrDoc::OnFileSaveAs()
{
    SaveAs();
}

bool CZoViewerSvrDoc::SaveAs()
{
    const QString before = m_strPathName;
    if (isImported(before)) {
        m_strPathName = before.left(before.size() - 3) + QLatin1String("zdm");
    } else if (fs::isLinkToUnnameableFile(before)) {
        // Beside the file, under its name as Qt decodes it.
        m_strPathName = QFileInfo(before).symLinkTarget();
    } else if (!m_strDataURL.isEmpty() && qstrnicmp(m_strDataURL.constData(), "FILE:", 5) != 0 && !m_bSaveAsFolderSet
               && m_strPathName.contains(u'/')) {
        m_strPathName = personalFolder() + u'/' + m_strPathName.mid(m_strPathName.lastIndexOf(u'/') + 1);
        m_bSaveAsFolderSet = true;
    }
    if (DoSave({}))
        return true;
    // A proposal that was not saved to must not become the target of a later plain save.
    m_strPathName = before;
    return false;
}

bool CZoViewerSvrDoc::DoFileSave()
{
    // The framework's own saves (closing a window, ending the program) follow the same rule as
    // Save: an imported document goes to a form file of its own.
    if (savesUnderANewName(m_strPathName))
        return SaveAs();
    return COleServerDoc::DoFileSave();
}

void CZoViewerSvrDoc::TakeModifiedFromForm()
{
    std::uint16_t modified = 0;
    formsLibrary().ufGetModified(m_hForm, &modified);
    if (modified == 1)
        SetModifiedFlag(true);
}

bool CZoViewerSvrDoc::IsModified()
{
    formsLibrary().ufValidate(m_hForm);
    TakeModifiedFromForm();
    return m_bModified;
}

bool CZoViewerSvrDoc::SaveModified()
{
    TakeModifiedFromForm();
    if (!IsModified())
        return true;
    return COleServerDoc::SaveModified();
}

bool CZoViewerSvrDoc::CanCloseFrame(CMDIChildWnd*)
{
    TakeModifiedFromForm();
    if (!IsModified())
        return true;
    switch (AfxMessageBox(AfxFormatString1(afx::AFX_IDP_ASK_TO_SAVE, m_strPathName), ui::Buttons::YesNoCancel)) {
    case ui::Button::Cancel: return false;
    case ui::Button::Yes: return DoFileSave();
    default: return true;
    }
}

void CZoViewerSvrDoc::OnClose(std::uint32_t)
{
    // A host's request to close leaves the document open.
}

HRESULT CZoViewerSvrDoc::OnExecOleCmd(const QUuid*, std::uint32_t id, std::uint32_t, void*, void*)
{
    if (id != OLECMDID_SAVEAS)
        return E_NOTIMPL;
    OnFileSaveAs();
    return m_bModified ? E_ABORT : S_OK;
}

COleServerItem* CZoViewerSvrDoc::OnGetEmbeddedItem()
{
    return new CZoViewerSvrSrvrItem(this);
}

std::unique_ptr<CDocObjectServer> CZoViewerSvrDoc::GetDocObjectServer(IOleInPlaceSite* site)
{
    return std::make_unique<CDocObjectServer>(this, site);
}

HRESULT CZoViewerSvrDoc::XPersistMoniker::GetClassID(QUuid* classId)
{
    const QUuid factory = document_.GetFactoryClassId();
    if (classId)
        *classId = factory;
    return factory.isNull() ? E_FAIL : S_OK;
}

HRESULT CZoViewerSvrDoc::XPersistMoniker::IsDirty()
{
    return S_OK;
}

HRESULT CZoViewerSvrDoc::XPersistMoniker::Load(bool fullyAvailable, IMoniker* moniker, IBindCtx*, std::uint32_t)
{
    if (!moniker)
        return E_FAIL;
    if (!fullyAvailable)
        return S_FALSE;
    QString displayName;
    if (moniker->GetDisplayName(nullptr, nullptr, &displayName) < 0)
        displayName.clear();
    document_.m_strDataURL = text::toAnsi(displayName);
    // The URL is kept for the document's next open; the load itself happens there.
    return E_FAIL;
}

HRESULT CZoViewerSvrDoc::XPersistMoniker::Save(IMoniker*, IBindCtx*, bool)
{
    return S_OK;
}

HRESULT CZoViewerSvrDoc::XPersistMoniker::SaveCompleted(IMoniker*, IBindCtx*)
{
    return S_OK;
}

HRESULT CZoViewerSvrDoc::XPersistMoniker::GetCurMoniker(IMoniker** moniker)
{
    if (moniker)
        *moniker = nullptr;
    return S_OK;
}
